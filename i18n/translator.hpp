// The translator: texts of catalog keys with placeholders, plural forms and the fallback to the
// reference catalog, and the completeness measures of each language.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/languages.hpp"

namespace zenmora::i18n {

namespace detail {
struct CatalogTable;
}

// Writes a number as the catalogs show it: plain decimal, no grouping, no exponent, the
// shortest digits that read back as the same number (5, 1.5, 0.1, -3).
std::string plainDecimal(double number);

// One placeholder value: a text, or a number written in plain decimal.
struct Param {
    Param(std::string paramName, std::string_view text) : name(std::move(paramName)), value(text) {}
    Param(std::string paramName, const char* text) : name(std::move(paramName)), value(text) {}
    Param(std::string paramName, const std::string& text) : name(std::move(paramName)), value(text) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Param(std::string paramName, T number)
        : name(std::move(paramName)), value(std::to_string(number)) {}
    Param(std::string paramName, double number) : name(std::move(paramName)), value(plainDecimal(number)) {}

    std::string name;
    std::string value;
};

// An ordered list of name → value; when a name appears twice the later value wins.
using Params = std::vector<Param>;

// Replaces every {name} whose name is in params by its value, in one pass from left to right
// (inserted values are not scanned again). A {name} without a value stays as it is, braces
// included, so a forgotten parameter shows instead of vanishing.
std::string fillPlaceholders(std::string_view text, const Params& params = {});

// "one", "few", "many" or "other" for the number n by the plural rule of the language.
// Throws std::invalid_argument for an unsupported code.
std::string_view pluralCategory(std::string_view code, double n);

struct PluralForms {
    std::optional<std::string_view> one;
    std::optional<std::string_view> few;
    std::optional<std::string_view> many;
    std::string_view other;
};

// The form of the category; a missing "many" borrows "few"; anything else missing is `other`.
std::string_view selectPluralForm(const PluralForms& forms, std::string_view category);

// Bound to one language; two pointers, so it is cheap to make and to copy, and every lookup
// reads the built-in tables in place.
class Translator {
public:
    std::string_view locale() const;
    const Language& language() const { return *language_; }

    // The text of the key, placeholders filled; the key itself when no catalog has it.
    std::string t(std::string_view key, const Params& params = {}) const;

    // The plural form for n (by the reference's rule when the text comes from the reference),
    // filled with {n} and then params; a param named n overrides the number.
    std::string plural(std::string_view key, double n, const Params& params = {}) const;

    // Whether this language's own catalog has the key; the reference fallback does not count.
    bool has(std::string_view key) const;

private:
    friend Translator makeTranslator(std::string_view code);
    Translator(const Language* language, const detail::CatalogTable* own) : language_(language), own_(own) {}

    const Language* language_;
    const detail::CatalogTable* own_;
};

// Throws std::invalid_argument naming the six codes when the code is not supported.
Translator makeTranslator(std::string_view code);

// The text of the key when some catalog has it (the translator's or the reference), else nothing.
std::optional<std::string> optionalText(const Translator& translator, std::string_view key);

// The reference catalog's text (the `other` form of plural forms), unfilled; empty when it has none.
std::string referenceText(std::string_view key);

// Keys a language may lack without counting as incomplete. The keys live as long as the program.
std::vector<std::string_view> exemptKeys(std::string_view code);

// The reference catalog's keys, in its order, without the language's exempt keys.
std::vector<std::string_view> expectedKeys(std::string_view code);

// The expected keys the language's own catalog lacks, in the same order.
std::vector<std::string_view> missingKeys(std::string_view code);

// The share of expected keys the language's own catalog has, 0 to 1 (1 with nothing expected).
double completeness(std::string_view code);

// The keys of the language's own catalog, in its file's order.
std::vector<std::string_view> catalogKeys(std::string_view code);

}  // namespace zenmora::i18n
