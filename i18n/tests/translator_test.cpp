// The translator's rules, over the fixture catalogs (tests/fixtures/catalogs): they hold the
// cases the shipped catalogs lack, such as a plural entry only the reference has.
#include "i18n/translator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace zenmora::i18n {
namespace {

TEST(PluralCategory, FollowsTheShapeOfTheLanguage) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* code;
        std::vector<double> numbers;
        const char* category;
    };
    // The Slavic rule ignores the sign and looks at the last two digits before the last one: 21 is
    // "one", but 11, 111 and 1011 are "many", and -22 is "few". Fractions, infinity and NaN have
    // no last digit and become "other". French takes "one" for anything below 2 in size, so 1.5
    // and -1.9 qualify, while English gives 1.5 "other".
    const Case cases[] = {
        {"uk", {1, 21, 101, -1}, "one"},
        {"uk", {2, 3, 4, 22, 104}, "few"},
        {"uk", {0, 5, 11, 12, 14, 15, 20, 111, 112}, "many"},
        {"uk", {1.5, infinity, nan}, "other"},
        {"ru", {21, 1001}, "one"},
        {"ru", {-22}, "few"},
        {"ru", {1011, 1000000}, "many"},
        {"fr", {0, 1, 1.5, -1.9}, "one"},
        {"fr", {2, 100}, "other"},
        {"en", {1, -1}, "one"},
        {"en", {0, 2, 1.5, 21}, "other"},
        {"de", {1}, "one"},
        {"es", {11, 0}, "other"},
    };
    for (const auto& c : cases) {
        for (const double n : c.numbers) EXPECT_EQ(pluralCategory(c.code, n), c.category) << c.code << " " << n;
    }
    EXPECT_THROW(pluralCategory("pt", 1), std::invalid_argument);
}

// The forms are listed as one, few, many, other, and only `other` is set in all three sets. A
// missing "many" tries "few" before "other"; other gaps, and category names without a form of
// their own such as "zero", go straight to "other".
TEST(PluralForms, MissingFormsFallBack) {
    const PluralForms full{"one", "few", "many", "other"};
    const PluralForms noMany{"one", "few", std::nullopt, "other"};
    const PluralForms otherOnly{std::nullopt, std::nullopt, std::nullopt, "other"};
    EXPECT_EQ(selectPluralForm(full, "many"), "many");
    EXPECT_EQ(selectPluralForm(noMany, "many"), "few");
    EXPECT_EQ(selectPluralForm(otherOnly, "many"), "other");
    EXPECT_EQ(selectPluralForm(otherOnly, "one"), "other");
    EXPECT_EQ(selectPluralForm(noMany, "other"), "other");
    EXPECT_EQ(selectPluralForm(full, "zero"), "other");
}

TEST(Plural, ReferenceFormsAreChosenByTheReferenceRule) {
    // English lacks fixture.slavicOnly: the Ukrainian forms come with the Ukrainian rule, so 3
    // is "few", not the English "other".
    const auto en = makeTranslator("en");
    struct Case {
        double n;
        const char* text;
    };
    // 21 tells the rules apart as well: it is "one" in Ukrainian but "other" in English. The
    // fraction 1.5 takes the Ukrainian `other` form, whose text here equals the `few` form.
    const Case cases[] = {{1, "1 слово"}, {3, "3 слова"}, {5, "5 слів"}, {21, "21 слово"}, {1.5, "1.5 слова"}};
    for (const auto& c : cases) EXPECT_EQ(en.plural("fixture.slavicOnly", c.n), c.text) << c.n;
}

TEST(Plural, ManyBorrowsFewWhereTheCatalogLeftItOut) {
    const auto ru = makeTranslator("ru");
    // 5 is "many" in Russian, which this entry lacks, so it gets the `few` text. The fraction 2.5
    // takes `other`, whose text differs, so a fallback that skipped `few` would give "5 строк" and
    // fail.
    EXPECT_EQ(ru.plural("fixture.noMany", 5), "5 строки");
    EXPECT_EQ(ru.plural("fixture.noMany", 2), "2 строки");
    EXPECT_EQ(ru.plural("fixture.noMany", 21), "21 строка");
    EXPECT_EQ(ru.plural("fixture.noMany", 2.5), "2.5 строк");
}

TEST(Plural, ParamsFillAndMayOverrideN) {
    const auto en = makeTranslator("en");
    // The count argument alone picks the form; a parameter named n only replaces the number shown.
    // With 5 the plural form is used, and with 1 the singular, whatever word is inserted.
    EXPECT_EQ(en.plural("countdown.inDays", 5, {{"n", "five"}}), "in five days");
    EXPECT_EQ(en.plural("countdown.inDays", 1, {{"n", "one"}}), "in one day");
    // A plain text counts as a plural entry with only `other`, and still gets {n}.
    EXPECT_EQ(en.plural("tibetanMonth.ordinal", 3), "month 3");
    EXPECT_EQ(en.plural("tray.tsog", 1), "tsok");
    EXPECT_EQ(en.plural("no.such.key", 4), "no.such.key");
}

TEST(Translate, UnknownKeysShowThemselves) {
    const auto uk = makeTranslator("uk");
    EXPECT_EQ(uk.t("no.such.key"), "no.such.key");
    EXPECT_EQ(uk.t("no.such.{n}", {{"n", 1}}), "no.such.{n}") << "an unknown key is returned unfilled";
    // The empty string is treated like any other unknown key and returns itself.
    EXPECT_EQ(uk.t(""), "");
    // t() hides a missing key behind the key's own name, so callers that must tell the difference
    // use has() or optionalText(). referenceText() signals it with an empty string instead.
    EXPECT_FALSE(uk.has("no.such.key"));
    EXPECT_EQ(optionalText(uk, "no.such.key"), std::nullopt);
    EXPECT_EQ(referenceText("no.such.key"), "");
}

TEST(Translate, OwnCatalogThenReference) {
    const auto en = makeTranslator("en");
    EXPECT_TRUE(en.has("tray.tsog"));
    // has() looks only in the language's own catalog, while optionalText() and t() go on to the
    // reference. A false result therefore does not mean that no text will be found.
    EXPECT_FALSE(en.has("observance.saga-dawa.short"));
    EXPECT_EQ(optionalText(en, "observance.saga-dawa.short"), "Саґа Дава");
    EXPECT_EQ(en.t("moon.heading"), "Місяць");
    EXPECT_EQ(referenceText("countdown.inDays"), "за {n} днів") << "the `other` form, unfilled";
    EXPECT_EQ(referenceText("tray.tsog"), "цоґ");
    EXPECT_EQ(en.locale(), "en");
    EXPECT_EQ(en.language().english, "English");
}

// A placeholder is a name directly between braces, with no spaces. In "{{n}}" only the inner pair
// is a placeholder, so the outer braces remain and the result is "{5}". Empty, spaced, unclosed or
// unknown ones are copied unchanged.
TEST(FillPlaceholders, OnePassLeavingUnknownNamesVisible) {
    struct Case {
        const char* text;
        Params params;
        const char* filled;
    };
    // Numbers are written in plain decimal notation, never with an exponent: 1e21 is spelled out
    // and 1.25e-7 becomes 0.000000125. A whole double loses its fraction, so 2.0 gives "2". The
    // largest 64-bit integer must not pass through a double, which would round it to ...808
    // instead of ...807.
    const Case cases[] = {
        {"{{n}} {n} {name} { n} {} {n", {{"n", 5}}, "{5} 5 {name} { n} {} {n"},
        {"{a}{b}", {{"a", "{b}"}, {"b", "B"}}, "{b}B"},  // inserted text is not scanned again
        {"{a}", {{"a", 1}, {"a", 2}}, "2"},              // the later value wins
        {"{day} {month}", {}, "{day} {month}"},
        {"{x_1}/{X}", {{"x_1", "a"}, {"X", "b"}}, "a/b"},
        {"{n}", {{"n", 1.5}}, "1.5"},
        {"{n}", {{"n", 2.0}}, "2"},
        {"{n}", {{"n", 0.1}}, "0.1"},
        {"{n}", {{"n", -3}}, "-3"},
        {"{n}", {{"n", 1e21}}, "1000000000000000000000"},
        {"{n}", {{"n", 1.25e-7}}, "0.000000125"},
        {"{n}", {{"n", std::numeric_limits<std::int64_t>::max()}}, "9223372036854775807"},
        {"{n}", {{"n", std::string("text")}}, "text"},
        {"б{n}ж", {{"n", "і"}}, "біж"},
        {"", {{"n", 1}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fillPlaceholders(c.text, c.params), c.filled) << c.text;
    EXPECT_EQ(fillPlaceholders("{n}"), "{n}");
    // The same awkward text as in the first row, this time read from a catalog, so t() must fill
    // it by the same rules.
    EXPECT_EQ(makeTranslator("uk").t("fixture.scan", {{"n", 7}}), "{7} 7 {name} { n} {} {n");
}

TEST(MakeTranslator, RefusesUnsupportedCodes) {
    for (const auto code : {"", "UK", "uk-UA", "pt", "en "}) {
        try {
            makeTranslator(code);
            // Reached only if the code was accepted. Without it, a call that does not throw would
            // pass unnoticed.
            ADD_FAILURE() << "accepted \"" << code << "\"";
        } catch (const std::invalid_argument& error) {
            // The message must list the supported codes in the selector's order; the wording
            // around the list is free.
            EXPECT_NE(std::string(error.what()).find("uk, en, es, de, fr, ru"), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(missingKeys("xx"), std::invalid_argument);
    EXPECT_THROW(completeness("xx"), std::invalid_argument);
}

TEST(Completeness, CountsExpectedKeysOfTheLanguage) {
    using Keys = std::vector<std::string_view>;
    const auto ukKeys = catalogKeys("uk");
    const auto ukExpected = expectedKeys("uk");
    // One key fewer: countdown.dayAfter is exempt even for the reference language, which
    // nevertheless carries it.
    ASSERT_EQ(ukExpected.size(), ukKeys.size() - 1);
    Keys withoutDayAfter;
    for (const auto key : ukKeys) {
        if (key != "countdown.dayAfter") withoutDayAfter.push_back(key);
    }
    EXPECT_EQ(ukExpected, withoutDayAfter) << "the reference's own order, minus the exempt key it carries";
    EXPECT_EQ(catalogKeys("uk").front(), "month.nominative.1");
    EXPECT_EQ(catalogKeys("uk").back(), "fixture.scan");

    // English leaves out the exempt genitives and the day after tomorrow, and three others.
    EXPECT_EQ(missingKeys("en"), (Keys{"observance.saga-dawa.short", "moon.heading", "fixture.slavicOnly"}));
    // English has thirteen exempt keys, but only three of them occur in the fixture reference, so
    // only three are subtracted. The three missing keys listed above then leave N − 6 of N − 3
    // expected ones, where N is the reference's size.
    EXPECT_EQ(expectedKeys("en").size(), ukKeys.size() - 3);
    EXPECT_DOUBLE_EQ(completeness("en"), double(ukKeys.size() - 6) / double(ukKeys.size() - 3));
    // Russian declines months, so its genitives are expected.
    const auto ruMissing = missingKeys("ru");
    // Missing keys are reported in the reference's order, whose first key is this one.
    EXPECT_EQ(ruMissing.front(), "month.nominative.1");
    EXPECT_EQ(std::count(ruMissing.begin(), ruMissing.end(), "month.genitive.1"), 1);
    EXPECT_EQ(std::count(ruMissing.begin(), ruMissing.end(), "countdown.dayAfter"), 0);
    // Spanish has no genitive month names either, but it is exempt from them, so they are not
    // reported as missing.
    const auto esMissing = missingKeys("es");
    EXPECT_EQ(std::count(esMissing.begin(), esMissing.end(), "month.genitive.1"), 0);
    EXPECT_EQ(missingKeys("uk"), Keys{});
    EXPECT_EQ(completeness("uk"), 1.0);

    EXPECT_EQ(exemptKeys("uk"), Keys{"countdown.dayAfter"});
    const auto enExempt = exemptKeys("en");
    // The size is asserted first because the indexing below would otherwise run past a shorter
    // list. One key precedes the genitives, so here the index equals the month number.
    ASSERT_EQ(enExempt.size(), 13u);
    EXPECT_EQ(enExempt[1], "month.genitive.1");
    EXPECT_EQ(enExempt[12], "month.genitive.12");
}

}  // namespace
}  // namespace zenmora::i18n
