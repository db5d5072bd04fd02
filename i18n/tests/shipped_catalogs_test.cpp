// The shipped catalogs as built in: every language complete, the sizes the languages are meant
// to have, and the embedded tables faithful to the JSON files, order included.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "i18n/format.hpp"
#include "i18n/translator.hpp"

namespace zenmora::i18n {
namespace {

using Json = nlohmann::ordered_json;

// Reads the JSON source of one catalog from the directory set at build time. Parsing throws if the
// file cannot be read, which fails the calling test. Json is the ordered variant because the
// default one sorts its keys, and the order comparison below would then fail.
Json readCatalog(std::string_view code) {
    std::ifstream in(std::string(ZM_CATALOG_DIR) + "/" + std::string(code) + ".json");
    return Json::parse(in);
}

TEST(ShippedCatalogs, EveryLanguageIsComplete) {
    struct Case {
        const char* code;
        std::size_t keys, expected;
    };
    // The expected count is the reference's 445 keys less those a language is exempt from.
    // Ukrainian is exempt from countdown.dayAfter alone, giving 444; English is also exempt from
    // twelve genitive month names, giving 445 − 13 = 432. A catalog may carry an exempt key, so
    // the first number can exceed the second.
    const Case cases[] = {
        {"uk", 445, 444}, {"en", 432, 432}, {"es", 433, 432}, {"de", 433, 432}, {"fr", 433, 432}, {"ru", 445, 444},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(catalogKeys(c.code).size(), c.keys) << c.code;
        EXPECT_EQ(expectedKeys(c.code).size(), c.expected) << c.code;
        // Matching counts alone could hide a missing key offset by an extra one, so the list of
        // missing keys must be empty too.
        EXPECT_EQ(missingKeys(c.code), std::vector<std::string_view>{}) << c.code;
        EXPECT_EQ(completeness(c.code), 1.0) << c.code;
    }
    // Exempt means not demanded, not forbidden: the key is absent from the expected list although
    // the Ukrainian catalog has it.
    const auto ukExpected = expectedKeys("uk");
    EXPECT_EQ(std::count(ukExpected.begin(), ukExpected.end(), "countdown.dayAfter"), 0);
    EXPECT_TRUE(makeTranslator("uk").has("countdown.dayAfter"));
    for (const auto code : {"en", "es", "de", "fr"}) EXPECT_FALSE(makeTranslator(code).has("month.genitive.1")) << code;
}

TEST(ShippedCatalogs, TablesMatchTheFilesInOrderAndText) {
    for (const auto& language : languages) {
        const auto file = readCatalog(language.code);
        const auto t = makeTranslator(language.code);
        std::vector<std::string_view> fileKeys;
        for (const auto& [key, value] : file.items()) {
            // fileKeys holds views, so each must point at a key stored inside `file`, which stays
            // alive until the comparison after the loop.
            fileKeys.push_back(file.find(key).key());
            const bool plural = value.is_object();
            // For a plural entry, t() returns the `other` form. No parameters are passed, so
            // placeholders stay in the text and it can be compared with the file as written.
            EXPECT_EQ(t.t(key), plural ? value.at("other").get<std::string>() : value.get<std::string>())
                << language.code << " " << key;
            // A count of 1 selects the `one` form in every language here. plural() also fills {n},
            // so the text from the file needs the same filling before they are compared.
            if (plural && value.contains("one")) {
                EXPECT_EQ(t.plural(key, 1), fillPlaceholders(value.at("one").get<std::string>(), {{"n", 1}}))
                    << language.code << " " << key;
            }
        }
        // The loop starts from the file's keys and cannot notice a surplus or reordered entry in
        // the built-in table. Comparing the two vectors catches both.
        EXPECT_EQ(catalogKeys(language.code), fileKeys) << language.code;
        for (const auto key : {"countdown.inDays", "app.reportsHeld"}) {
            // The assertion protects the lookup below, which would throw on a missing key. It
            // leaves the whole test when it fails, so later languages go unchecked until it is
            // mended.
            ASSERT_TRUE(file.contains(key) && file.at(key).is_object()) << language.code << " " << key;
            const auto& forms = file.at(key);
            const bool slavic = language.pluralShape == "slavic";
            // Slavic languages need one, few, many and other. The rest need one and other; French
            // too has only these two, because its zero uses the `one` form.
            EXPECT_EQ(forms.size(), slavic ? 4u : 2u) << language.code << " " << key;
            EXPECT_TRUE(forms.contains("one")) << language.code << " " << key;
        }
    }
}

// Every key a formatting operation reads is in the reference catalog, so no view ever shows a
// key where a calendar word belongs.
TEST(ShippedCatalogs, FormattingFindsEveryTextItReads) {
    std::vector<std::string> keys{"date.dayMonth",        "date.dayMonthYear", "date.monthCase",
                                  "tibetanMonth.ordinal", "year.label",        "year.labelWithNumber",
                                  "eclipse.pattern",      "eclipse.peak",      "haircut.favourable",
                                  "haircut.unfavourable", "countdown.today",   "countdown.tomorrow",
                                  "countdown.dayAfter",   "countdown.inDays",  "tray.tsog"};
    for (int n = 1; n <= 12; ++n) {
        for (const auto prefix : {"month.nominative.", "month.genitive.", "month.short.", "tibetanMonth."}) {
            keys.push_back(prefix + std::to_string(n));
        }
    }
    for (int n = 0; n <= 6; ++n) {
        for (const auto prefix :
             {"weekday.long.", "weekday.short.", "weekday.initial.", "weekday.tibetan.", "planet."}) {
            keys.push_back(prefix + std::to_string(n));
        }
    }
    // These are the same days 1 to 30 that haircutReading accepts, so an accepted day always has a
    // text.
    for (int n = 1; n <= 30; ++n) keys.push_back("haircut." + std::to_string(n));
    for (const auto name : {"Wood", "Fire", "Earth", "Iron", "Water"}) keys.push_back(std::string("element.") + name);
    for (const auto name :
         {"Mouse", "Ox", "Tiger", "Rabbit", "Dragon", "Snake", "Horse", "Sheep", "Monkey", "Bird", "Dog", "Pig"}) {
        keys.push_back(std::string("animal.") + name);
    }
    for (const auto phase : {"new", "first", "waxing", "full", "waning"}) keys.push_back(std::string("moon.") + phase);
    for (const auto kind : {"total", "partial", "annular", "penumbral"})
        keys.push_back(std::string("eclipse.kind.") + kind);
    for (const auto body : {"solar", "lunar"}) keys.push_back(std::string("eclipse.body.") + body);
    // All eleven observances need a title and a note. The last five, the festivals, also need a
    // detail and a short name, which the next loop adds.
    for (const auto key : {"medicine-buddha", "guru-rinpoche", "full-moon", "dakini", "protectors", "new-moon", "losar",
                           "chotrul", "saga-dawa", "chokhor", "lhabab"}) {
        keys.push_back("observance." + std::string(key) + ".title");
        keys.push_back("observance." + std::string(key) + ".note");
    }
    for (const auto key : {"losar", "chotrul", "saga-dawa", "chokhor", "lhabab"}) {
        keys.push_back("observance." + std::string(key) + ".detail");
        keys.push_back("observance." + std::string(key) + ".short");
    }
    // referenceText returns an empty string for an unknown key, so this catches an absent entry as
    // well as one whose text is blank.
    for (const auto& key : keys) EXPECT_FALSE(referenceText(key).empty()) << key;
}

}  // namespace
}  // namespace zenmora::i18n
