/*
 * Looks up message texts in the built-in catalog tables and fills in their placeholders. A key is
 * first turned into its position in the reference catalog; that position selects a slot of the
 * language's table, which leads to the language's own entry or, when negative, sends the lookup
 * back to the reference entry. The text found, or the plural form chosen by number, then passes
 * through fillPlaceholders. The completeness functions compare the same slots with the reference
 * keys. Everything reads constant tables, so no state is shared between calls.
 */
#include "i18n/translator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "i18n/catalog_data.hpp"

namespace zenmora::i18n {

namespace {

using detail::CatalogTable;
using detail::Entry;

const CatalogTable& referenceTable() { return detail::catalogTables().front(); }

// The code must match exactly; callers pass the code from languageOf, which has already rejected
// unsupported ones.
const CatalogTable& tableOf(std::string_view code) {
    for (const auto& table : detail::catalogTables()) {
        if (table.code == code) return table;
    }
    // A supported code always has a table: the build embeds one catalog per language.
    throw std::logic_error("no built-in catalog for \"" + std::string(code) + "\"");
}

// Position of the key in the reference catalog, by binary search over its sorted order.
std::optional<std::size_t> referenceIndex(std::string_view key) {
    // The order lists entry positions sorted by key. The generator sorted them with std::string's
    // <, which agrees with the string_view < used here; another comparison would make the search
    // miss keys.
    const auto order = detail::referenceKeyOrder();
    const auto entries = referenceTable().entries;
    const auto it = std::lower_bound(order.begin(), order.end(), key,
                                     [&](std::uint32_t index, std::string_view k) { return entries[index].key < k; });
    // The search stops at the first key not less than the wanted one, so an unknown key lands on a
    // neighbour or at the end.
    if (it == order.end() || entries[*it].key != key) return std::nullopt;
    return *it;
}

// Slots run parallel to the reference entries: slots[2] == 5 means the third reference key is
// entry 5 of this table, and -1 means the table lacks it.
const Entry* ownEntry(const CatalogTable& table, std::size_t referenceIndex) {
    const auto slot = table.slots[referenceIndex];
    return slot < 0 ? nullptr : &table.entries[static_cast<std::size_t>(slot)];
}

struct Found {
    const Entry* entry = nullptr;
    bool fromReference = false;
};

// The language's own entry, else the reference's, else nothing.
Found lookupEntry(const CatalogTable& own, std::string_view key) {
    const auto index = referenceIndex(key);
    if (!index) return {};
    if (const auto* entry = ownEntry(own, *index)) return {entry, &own == &referenceTable()};
    // The reference table has a slot for each of its own keys, so a known key gets an entry here.
    return {ownEntry(referenceTable(), *index), true};
}

// The generator writes an absent form as a default string_view, whose data is null, and an empty
// text as a literal of length 0. Testing for emptiness instead would confuse the two.
std::optional<std::string_view> presentForm(std::string_view form) {
    if (form.data() == nullptr) return std::nullopt;
    return form;
}

// Must accept the same characters as the generator's placeholder scan, or names checked at build
// time would not be filled here.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Plural rules by shape; any unknown shape reads as "one-other".
std::string_view categoryForShape(std::string_view shape, double n) {
    const double a = std::fabs(n);
    if (shape == "slavic") {
        // Fractions, infinities and NaN leave here, so the remainders below see whole numbers
        // only.
        if (!std::isfinite(a) || std::floor(a) != a) return "other";
        const double mod100 = std::fmod(a, 100.0);
        const double mod10 = std::fmod(a, 10.0);
        // Tested before the last digit: 12 and 112 are "many" although they end in 2, while 22
        // goes on to "few".
        if (mod100 >= 11 && mod100 <= 14) return "many";
        if (mod10 == 1) return "one";
        if (mod10 >= 2 && mod10 <= 4) return "few";
        return "many";
    }
    // The sign is already dropped, so 0, 1.5 and -1 are "one" and 2 is "other".
    if (shape == "zero-one-other") return a < 2 ? "one" : "other";
    return a == 1 ? "one" : "other";
}

std::vector<std::string_view> keysWithout(const std::vector<std::string_view>& exempt) {
    std::vector<std::string_view> keys;
    for (const auto& entry : referenceTable().entries) {
        if (std::find(exempt.begin(), exempt.end(), entry.key) == exempt.end()) keys.push_back(entry.key);
    }
    return keys;
}

constexpr std::string_view kGenitiveMonths[] = {
    "month.genitive.1", "month.genitive.2",  "month.genitive.3",  "month.genitive.4",
    "month.genitive.5", "month.genitive.6",  "month.genitive.7",  "month.genitive.8",
    "month.genitive.9", "month.genitive.10", "month.genitive.11", "month.genitive.12",
};

}  // namespace

std::string plainDecimal(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
    // Negative zero compares equal to 0 and so loses its sign.
    if (number == 0) return "0";
    // Whole numbers, by far the most common (counts, days, years), need no digit search.
    if (std::fabs(number) < 9007199254740992.0 && std::floor(number) == number) {
        // Below 2^53 the conversion to a 64-bit integer is exact.
        return std::to_string(static_cast<std::int64_t>(number));
    }
    // The fewest significant digits that read back as the same double, taken from %e and then
    // laid out without an exponent.
    char buf[40];
    // Seventeen significant digits identify any double, so the loop ends with a faithful text; 0.1
    // already stops at one digit.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, number);
        if (std::strtod(buf, nullptr) == number) break;
    }
    const std::string scientific(buf);
    // 1234.5 arrives as 1.2345e+03: the digits become 12345, the exponent 3 and pointAt 4, giving
    // 1234.5.
    const auto e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.') digits += scientific[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const int pointAt = exponent + 1;  // digits before the decimal point
    std::string text = negative ? "-" : "";
    // 0.05 is 5e-02, so pointAt is -1 and one zero goes between the point and the 5.
    if (pointAt <= 0) {
        text += "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        text += digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        text += digits.substr(0, static_cast<std::size_t>(pointAt)) + "." +
                digits.substr(static_cast<std::size_t>(pointAt));
    }
    return text;
}

std::string fillPlaceholders(std::string_view text, const Params& params) {
    if (params.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            std::size_t end = i + 1;
            while (end < text.size() && isNameChar(text[end])) ++end;
            if (end > i + 1 && end < text.size() && text[end] == '}') {
                const auto name = text.substr(i + 1, end - i - 1);
                // Searching from the back makes the last of two equal names win, which plural
                // relies on.
                const auto param =
                    std::find_if(params.rbegin(), params.rend(), [&](const Param& p) { return p.name == name; });
                if (param != params.rend()) {
                    out += param->value;
                } else {
                    out.append(text.substr(i, end - i + 1));
                }
                // Resumes after the closing brace, so braces inside an inserted value are left
                // alone.
                i = end + 1;
                continue;
            }
        }
        // A brace that opens no placeholder is copied alone and the scan moves one character on,
        // so "{{n}" still has its {n} filled.
        out += text[i++];
    }
    return out;
}

std::string_view pluralCategory(std::string_view code, double n) {
    return categoryForShape(languageOf(code).pluralShape, n);
}

std::string_view selectPluralForm(const PluralForms& forms, std::string_view category) {
    if (category == "one" && forms.one) return *forms.one;
    if (category == "few" && forms.few) return *forms.few;
    if (category == "many") {
        if (forms.many) return *forms.many;
        if (forms.few) return *forms.few;
    }
    return forms.other;
}

std::string_view Translator::locale() const { return language_->code; }

std::string Translator::t(std::string_view key, const Params& params) const {
    const auto found = lookupEntry(*own_, key);
    if (!found.entry) return std::string(key);
    // For a plural key this is the `other` form, and its {n} stays unless params supplies it.
    return fillPlaceholders(found.entry->other, params);
}

std::string Translator::plural(std::string_view key, double n, const Params& params) const {
    const auto found = lookupEntry(*own_, key);
    if (!found.entry) return std::string(key);
    const Entry& entry = *found.entry;
    const PluralForms forms{presentForm(entry.one), presentForm(entry.few), presentForm(entry.many), entry.other};
    // The forms follow the grammar of the language they were written in, so a borrowed entry needs
    // the reference's rule.
    const auto shape = found.fromReference ? languageOf(referenceLocale).pluralShape : language_->pluralShape;
    Params record;
    record.reserve(params.size() + 1);
    // Placed first so that a caller's own n, found earlier from the back, overrides it.
    record.emplace_back("n", n);
    record.insert(record.end(), params.begin(), params.end());
    return fillPlaceholders(selectPluralForm(forms, categoryForShape(shape, n)), record);
}

bool Translator::has(std::string_view key) const {
    const auto index = referenceIndex(key);
    // Searching the reference keys is enough, since the build rejects a catalog key that the
    // reference lacks.
    return index && ownEntry(*own_, *index) != nullptr;
}

Translator makeTranslator(std::string_view code) {
    const Language& language = languageOf(code);
    // The translator keeps both addresses, so the language and the table must outlive it.
    return Translator(&language, &tableOf(language.code));
}

std::optional<std::string> optionalText(const Translator& translator, std::string_view key) {
    auto text = translator.t(key);
    // Relies on t handing back the key itself when no catalog has it.
    if (text == key) return std::nullopt;
    return text;
}

std::string referenceText(std::string_view key) {
    const auto index = referenceIndex(key);
    if (!index) return {};
    return std::string(referenceTable().entries[*index].other);
}

std::vector<std::string_view> exemptKeys(std::string_view code) {
    const Language& language = languageOf(code);
    std::vector<std::string_view> keys{"countdown.dayAfter"};
    if (!language.declinesMonths) keys.insert(keys.end(), std::begin(kGenitiveMonths), std::end(kGenitiveMonths));
    return keys;
}

std::vector<std::string_view> expectedKeys(std::string_view code) { return keysWithout(exemptKeys(code)); }

std::vector<std::string_view> missingKeys(std::string_view code) {
    const auto exempt = exemptKeys(code);
    const CatalogTable& own = tableOf(languageOf(code).code);
    const auto entries = referenceTable().entries;
    std::vector<std::string_view> missing;
    // One index serves both arrays because slots follow the reference order.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool isExempt = std::find(exempt.begin(), exempt.end(), entries[i].key) != exempt.end();
        if (!isExempt && own.slots[i] < 0) missing.push_back(entries[i].key);
    }
    return missing;
}

double completeness(std::string_view code) {
    const auto expected = expectedKeys(code).size();
    if (expected == 0) return 1.0;
    const auto missing = missingKeys(code).size();
    // Both lists leave out the same exempt keys, so missing never exceeds expected and the
    // unsigned subtraction cannot wrap; 10 missing of 200 gives 0.95.
    return static_cast<double>(expected - missing) / static_cast<double>(expected);
}

std::vector<std::string_view> catalogKeys(std::string_view code) {
    std::vector<std::string_view> keys;
    for (const auto& entry : tableOf(languageOf(code).code).entries) keys.push_back(entry.key);
    return keys;
}

}  // namespace zenmora::i18n
