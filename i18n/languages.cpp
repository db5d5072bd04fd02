/*
 * Matches language codes and system tags against the fixed table of built-in languages. A stored
 * choice must match exactly, while preference tags are first reduced to their lower-case primary
 * part; when nothing matches, the reference language is the answer. The codes returned are views
 * of constant data, so they outlive the strings passed in.
 */
#include "i18n/languages.hpp"

#include <stdexcept>

namespace zenmora::i18n {

namespace {

std::string supportedList() {
    std::string text;
    for (const auto& language : languages) text += (text.empty() ? "" : ", ") + std::string(language.code);
    return text;
}

// "EN_us" becomes "en". The table's own code is returned, because a view of the local string would
// dangle.
std::optional<std::string_view> primarySubtagCode(std::string_view tag) {
    std::string primary;
    for (const char c : tag) {
        if (c == '-' || c == '_') break;
        primary += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const auto& language : languages) {
        if (language.code == primary) return language.code;
    }
    return std::nullopt;
}

}  // namespace

bool isSupportedLocale(std::string_view value) {
    for (const auto& language : languages) {
        if (language.code == value) return true;
    }
    return false;
}

const Language& languageOf(std::string_view code) {
    for (const auto& language : languages) {
        if (language.code == code) return language;
    }
    throw std::invalid_argument("unsupported language code \"" + std::string(code) + "\"; the supported codes are " +
                                supportedList());
}

std::string_view localeFromPreferences(std::string_view tag) {
    return primarySubtagCode(tag).value_or(referenceLocale);
}

std::string_view localeFromPreferences(const std::vector<std::string>& tags) {
    for (const auto& tag : tags) {
        if (const auto code = primarySubtagCode(tag)) return *code;
    }
    return referenceLocale;
}

std::string_view localeFromPreferences() { return referenceLocale; }

std::string_view initialLocale(const std::optional<std::string>& stored, const std::vector<std::string>& preferred) {
    // An unsupported stored code is ignored without an error, and the check keeps languageOf from
    // throwing.
    if (stored && isSupportedLocale(*stored)) return languageOf(*stored).code;
    return localeFromPreferences(preferred);
}

}  // namespace zenmora::i18n
