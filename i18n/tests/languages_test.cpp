/*
 * Checks the table of supported languages and the choice of a starting locale. Codes are matched
 * exactly when looked up directly, whereas preference tags are first reduced to a lower-case
 * primary tag. A start-up choice tries the stored code, then the preferences in order, and finally
 * the reference locale, so it always ends on a supported language in these cases.
 */
#include "i18n/languages.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zenmora::i18n {
namespace {

TEST(Languages, ReferenceLeadsTheSelector) {
    EXPECT_EQ(languages.front().code, referenceLocale);
    std::string codes;
    for (const auto& language : languages) codes += std::string(language.code) + " ";
    EXPECT_EQ(codes, "uk en es de fr ru ");
}

TEST(Languages, SupportedCodesAreExact) {
    for (const auto code : {"uk", "en", "es", "de", "fr", "ru"}) EXPECT_TRUE(isSupportedLocale(code)) << code;
    for (const auto code : {"UK", "uk-UA", "uk_UA", "", "pt", " en", "e"})
        EXPECT_FALSE(isSupportedLocale(code)) << code;
    EXPECT_EQ(languageOf("fr").pluralShape, "zero-one-other");
    EXPECT_THROW(languageOf("FR"), std::invalid_argument);
}

TEST(Languages, PreferencesPickTheFirstSupportedPrimaryTag) {
    using Tags = std::vector<std::string>;
    struct Case {
        Tags tags;
        const char* code;
    };
    // A tag is cut at the first "-" or "_" and lower-cased: "de_DE.UTF-8" gives "de". The
    // remainder must match a whole code, so "english" does not count as "en", and "-en" has an
    // empty primary tag and is skipped.
    const Case cases[] = {
        {{"en-US", "uk"}, "en"},
        {{"pt-BR"}, "uk"},
        {{"de_AT"}, "de"},
        {{"FR"}, "fr"},
        {{}, "uk"},
        {{"pt", "zh-Hans-CN", "ru-RU"}, "ru"},
        {{"de_DE.UTF-8"}, "de"},
        {{"", "-en", "es"}, "es"},
        {{"english"}, "uk"},
    };
    for (const auto& c : cases) EXPECT_EQ(localeFromPreferences(c.tags), c.code) << testing::PrintToString(c.tags);
    EXPECT_EQ(localeFromPreferences("de_AT"), "de");
    EXPECT_EQ(localeFromPreferences("pt-BR"), "uk");
    EXPECT_EQ(localeFromPreferences(), "uk");
}

TEST(Languages, StoredChoiceWinsWhenSupported) {
    using Tags = std::vector<std::string>;
    EXPECT_EQ(initialLocale(std::string("de"), Tags{"fr-FR"}), "de");
    // Stored codes get no case folding, unlike preference tags, so "DE" falls through to the
    // preferences.
    EXPECT_EQ(initialLocale(std::string("DE"), Tags{"fr-FR"}), "fr") << "an edited stored value is ignored";
    EXPECT_EQ(initialLocale(std::string("klingon"), Tags{}), "uk");
    EXPECT_EQ(initialLocale(std::nullopt, Tags{"es-MX", "en"}), "es");
    EXPECT_EQ(initialLocale(std::nullopt, Tags{}), "uk");
}

}  // namespace
}  // namespace zenmora::i18n
