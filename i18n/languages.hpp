// The built-in languages and how a window picks one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenmora::i18n {

struct Language {
    std::string_view code;         // two letters; the key of the table and of the catalogs
    std::string_view bcp47;        // full tag with region, carried for other front ends
    std::string_view native;       // the language's name in itself (the language selector)
    std::string_view english;      // the language's name in English (exported reports)
    std::string_view pluralShape;  // "slavic", "one-other" or "zero-one-other"
    bool declinesMonths = false;   // the catalog carries genitive month names
    bool draft = false;            // not yet reviewed: the settings invite reports
};

// In the order of the language selector.
inline constexpr std::array<Language, 6> languages{{
    {"uk", "uk-UA", "Українська", "Ukrainian", "slavic", true, false},
    {"en", "en-GB", "English", "English", "one-other", false, true},
    {"es", "es-ES", "Español", "Spanish", "one-other", false, true},
    {"de", "de-DE", "Deutsch", "German", "one-other", false, true},
    {"fr", "fr-FR", "Français", "French", "zero-one-other", false, true},
    {"ru", "ru-RU", "Русский", "Russian", "slavic", true, true},
}};

// Its catalog defines the keys; every other catalog falls back to it key by key.
inline constexpr std::string_view referenceLocale = "uk";

// Exact comparison: "UK" or "uk-UA" is not a supported code.
bool isSupportedLocale(std::string_view value);

// The language record of a supported code; throws std::invalid_argument naming the six codes.
const Language& languageOf(std::string_view code);

// The first tag whose primary subtag (lower-cased, cut at the first "-" or "_") is a supported
// code; "uk" when none is.
std::string_view localeFromPreferences(std::string_view tag);
std::string_view localeFromPreferences(const std::vector<std::string>& tags);
std::string_view localeFromPreferences();

// The language a window starts in: the stored choice when it is a supported code, otherwise the
// first supported one of the system's preferred languages (most preferred first).
std::string_view initialLocale(const std::optional<std::string>& stored, const std::vector<std::string>& preferred);

}  // namespace zenmora::i18n
