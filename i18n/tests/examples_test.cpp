// The worked examples of the catalogs and the formatting operations. They hold for the shipped
// catalogs and for the test fixtures alike (the fixtures carry the same texts), so this file is
// built into both test binaries, each under its own suite name.
#include <gtest/gtest.h>

#include <string>

#include "i18n/format.hpp"
#include "i18n/translator.hpp"
#include "i18n/tray_title.hpp"
#include "model/observances.hpp"

#ifndef ZM_EXAMPLES
// The default suite name, used when the build does not define another for the binary.
#define ZM_EXAMPLES Examples
#endif

namespace zenmora::i18n {
namespace {

// The Ukrainian rows cover the three plural forms as well as the fixed words. 21 takes the
// singular "день" and 22 takes "дні" like 3, while 5, 11 and 25 take "днів"; 11 shows that a final
// 1 is not enough for the singular.
TEST(ZM_EXAMPLES, CountdownTexts) {
    struct Case {
        const char* code;
        std::int64_t days;
        const char* text;
    };
    const Case cases[] = {
        {"uk", 0, "сьогодні"},    {"uk", 1, "завтра"},        {"uk", 2, "післязавтра"}, {"uk", 3, "за 3 дні"},
        {"uk", 5, "за 5 днів"},   {"uk", 11, "за 11 днів"},   {"uk", 21, "за 21 день"}, {"uk", 22, "за 22 дні"},
        {"uk", 25, "за 25 днів"}, {"en", 0, "today"},         {"en", 1, "tomorrow"},    {"en", 2, "in 2 days"},
        {"en", 5, "in 5 days"},   {"es", 2, "pasado mañana"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countdownText(makeTranslator(c.code), c.days), c.text) << c.code << " " << c.days;
    }
    // countdownText answers 1 with "tomorrow", so the singular form of the number 1 can be reached
    // only by calling plural directly.
    EXPECT_EQ(makeTranslator("uk").plural("countdown.inDays", 1), "за 1 день");
    EXPECT_EQ(makeTranslator("en").plural("countdown.inDays", 1), "in 1 day");
}

// has looks at the language's own catalog, while t goes on to the reference. countdownText relies
// on that difference to choose between the fixed word and the counted phrase.
TEST(ZM_EXAMPLES, DayAfterTomorrowIsOwnedByAllButEnglish) {
    for (const auto code : {"uk", "es", "de", "fr", "ru"}) {
        EXPECT_TRUE(makeTranslator(code).has("countdown.dayAfter")) << code;
    }
    const auto en = makeTranslator("en");
    EXPECT_FALSE(en.has("countdown.dayAfter"));
    EXPECT_EQ(en.t("countdown.dayAfter"), "післязавтра") << "t still finds the reference's text";
}

TEST(ZM_EXAMPLES, PluralKeyReadWithoutNumberKeepsItsPlaceholder) {
    // Without a number there is nothing to choose a form by, so the `other` text comes back with
    // {n} unfilled. For 3 the plural call gives a different noun form, "позначки".
    EXPECT_EQ(makeTranslator("uk").t("app.reportsHeld"), "Збережено {n} позначок.");
    EXPECT_EQ(makeTranslator("en").t("app.reportsHeld"), "{n} flags saved.");
    EXPECT_EQ(makeTranslator("uk").plural("app.reportsHeld", 3), "Збережено 3 позначки.");
    EXPECT_EQ(makeTranslator("en").t("app.draftCoverage", {{"percent", 97}}), "97% translated.");
}

TEST(ZM_EXAMPLES, DatesInEveryLanguage) {
    struct Case {
        const char* code;
        const char* iso;
        DateOptions options;
        const char* text;
    };
    // The fields are in declaration order, shortMonth and then year, so {false, true} is a full
    // month name with the year. The empty braces in the table mean neither.
    const DateOptions withYear{false, true};
    const DateOptions abbreviated{true, false};
    const Case cases[] = {
        {"uk", "2025-03-05", withYear, "5 березня 2025"},     {"en", "2025-03-05", withYear, "5 March 2025"},
        {"es", "2025-03-05", withYear, "5 de marzo de 2025"}, {"de", "2025-03-05", withYear, "5. März 2025"},
        {"fr", "2025-03-05", withYear, "5 mars 2025"},        {"ru", "2025-03-05", withYear, "5 марта 2025"},
        {"uk", "2025-03-05", abbreviated, "5 бер"},           {"en", "2025-03-05", abbreviated, "5 Mar"},
        {"de", "2025-03-05", abbreviated, "5. Mär"},          {"de", "2025-01-09", {}, "9. Januar"},
        {"de", "2025-01-09", abbreviated, "9. Jan"},          {"uk", "2025-01-09", {}, "9 січня"},
        {"uk", "2025-01-09", abbreviated, "9 січ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDate(makeTranslator(c.code), c.iso, c.options), c.text) << c.code << " " << c.iso;
    }
    // The date case of a month, never the capitalised heading form.
    EXPECT_EQ(monthForDate(makeTranslator("uk"), 3), "березня");
    // English does not decline its months, so the date case must be the same word as the
    // nominative.
    EXPECT_EQ(monthForDate(makeTranslator("en"), 3), monthNominative(makeTranslator("en"), 3));
}

TEST(ZM_EXAMPLES, YearLabels) {
    struct Case {
        const char* code;
        model::YearAttributes year;
        bool number;
        const char* text;
    };
    // The three years lose one part at a time: both names, the animal alone, then neither. The
    // last two check that a missing part leaves no stray space, down to a bare "year".
    const model::YearAttributes woodSnake{"Wood", "Snake", 2152};
    const model::YearAttributes snakeOnly{std::nullopt, "Snake", 2152};
    const model::YearAttributes bare{std::nullopt, std::nullopt, 2152};
    const Case cases[] = {
        {"uk", woodSnake, true, "рік Дерева Змії · 2152"},
        {"en", woodSnake, true, "Wood Snake year · 2152"},
        {"es", woodSnake, true, "año del Serpiente de Madera · 2152"},
        {"de", woodSnake, true, "Holz-Schlange-Jahr · 2152"},
        {"uk", snakeOnly, false, "рік Змії"},
        {"en", snakeOnly, false, "Snake year"},
        {"uk", bare, false, "рік"},
        {"en", bare, false, "year"},
        // Every element is a noun in the genitive, so it agrees with every animal.
        {"uk", {"Fire", "Sheep", 2154}, false, "рік Вогню Вівці"},
        {"uk", {"Fire", "Monkey", 2155}, false, "рік Вогню Мавпи"},
        {"uk", {"Fire", "Horse", 2153}, false, "рік Вогню Коня"},
    };
    for (const auto& c : cases) {
        // The one value in braces sets YearLabelOptions::number. Rows with false still carry a
        // year number, which must stay out of the label.
        EXPECT_EQ(yearLabel(makeTranslator(c.code), c.year, {c.number}), c.text) << c.code;
    }
}

TEST(ZM_EXAMPLES, EclipseLabels) {
    // The fields are body, kind and peak, in that order. Swapping the first two would make
    // eclipseLabel throw, since "lunar" is not a kind.
    const model::EclipseRecord totalLunar{"lunar", "total", "2025-03-14T06:58:43.000Z"};
    struct Case {
        const char* code;
        const char* text;
    };
    // The rows differ in word order as well as in words: Spanish puts the body before the kind,
    // and the German label has no separate word for eclipse.
    const Case cases[] = {
        {"en", "total lunar eclipse"},
        {"uk", "повне місячне затемнення"},
        {"es", "eclipse lunar total"},
        {"de", "totale Mondfinsternis"},
    };
    for (const auto& c : cases) EXPECT_EQ(eclipseLabel(makeTranslator(c.code), totalLunar), c.text) << c.code;
    // The 43 seconds of the peak are dropped, leaving 06:58.
    EXPECT_EQ(eclipsePeakText(makeTranslator("en"), totalLunar),
              "Peak at 06:58 GMT. The tradition holds that on eclipse days the results of actions are multiplied "
              "beyond measure.");
    // The German kind ends in a hyphen, so the space of the pattern has to go. The totale row
    // above keeps its space because its kind has no hyphen.
    EXPECT_EQ(eclipseLabel(makeTranslator("de"), {"lunar", "penumbral", "2025-09-07T18:11:00.000Z"}),
              "Halbschatten-Mondfinsternis");
}

// Takes samples from each small vocabulary, including both ends of the weekday range (0 and 6) and
// of the lunar days (1 and 30), where an index off by one would show.
TEST(ZM_EXAMPLES, CalendarVocabulary) {
    const auto en = makeTranslator("en");
    const auto uk = makeTranslator("uk");
    const auto de = makeTranslator("de");
    EXPECT_EQ(tibetanWeekday(en, 0).latin, "Nyima");
    EXPECT_EQ(tibetanWeekday(en, 0).planet, "Sun");
    EXPECT_EQ(tibetanWeekday(uk, 0).latin, "Ньїма");
    EXPECT_EQ(tibetanWeekday(uk, 0).planet, "Сонце");
    EXPECT_EQ(tibetanWeekday(en, 6).latin, "Penpa");
    EXPECT_EQ(tibetanMonthOrdinal(en, 3), "month 3");
    EXPECT_EQ(tibetanMonthOrdinal(uk, 3), "3-й місяць");
    EXPECT_EQ(tibetanMonthOrdinal(de, 3), "3. Monat");
    EXPECT_EQ(tibetanMonthName(en, 1), "Dawa Dangpo");
    EXPECT_EQ(tibetanMonthName(uk, 8), "Дава Ґʼєпа");
    EXPECT_EQ(moonPhaseText(en, "first"), "first day after the new moon");
    EXPECT_EQ(moonPhaseText(uk, "full"), "повня");
    // The braces give the lunar day and whether it is favourable. The reading follows the day and
    // the verdict follows the flag, so the two are checked separately.
    EXPECT_EQ(haircutReading(en, {30, true}), "purification of negative actions and obscurations");
    EXPECT_EQ(haircutReading(uk, {1, false}), "коротке життя");
    EXPECT_EQ(haircutVerdict(en, {1, false}), "unfavourable");
    EXPECT_EQ(haircutVerdict(uk, {3, true}), "сприятливо");
}

TEST(ZM_EXAMPLES, ObservanceTexts) {
    const auto en = makeTranslator("en");
    // The first field is the key from which the text lookups are built; the second plays no part
    // in them.
    const model::Observance losar{"losar", "losar"};
    const model::Observance medicine{"medicine-buddha", "monthly"};
    EXPECT_EQ(observanceTitle(en, losar), "Losar — Tibetan New Year");
    EXPECT_EQ(observanceShortTitle(en, losar), "Losar");
    EXPECT_EQ(observanceNote(en, medicine), "A day of healing and protection");
    EXPECT_EQ(observanceShortTitle(en, medicine), "Medicine Buddha · Tara");
    EXPECT_EQ(observanceDetail(en, losar),
              "The first day of the first Tibetan month. The year takes its name from a pairing of element and "
              "animal that comes round once in sixty years.");
    // A monthly observance has no paragraph, and that must come back as an empty optional, not as
    // an empty text or an exception.
    EXPECT_EQ(observanceDetail(en, medicine), std::nullopt);
}

// Takes the observances from the same function the program uses, so the title tests depend on its
// rules for the date too. Fields not set here keep their defaults.
model::DayRecord dayOf(int tibetanMonth, int tibetanDay) {
    model::DayRecord record;
    record.tibetanMonth = tibetanMonth;
    record.tibetanDay = tibetanDay;
    record.observances = model::observancesOn(tibetanMonth, tibetanDay);
    return record;
}

TEST(ZM_EXAMPLES, MenuBarTitles) {
    struct Case {
        int month, day;
        const char* en;
        const char* uk;
    };
    // Covers the shapes a title can take here: the day with a festival's short name, with the word
    // for tsok, with a bare dot, and alone. "8 ·" must end at the dot with no space after it.
    const Case cases[] = {
        {1, 1, "1 · Losar", "1 · Лосар"},
        {1, 15, "15 · Chotrul", "15 · Чотрул"},
        {3, 10, "10 · tsok", "10 · цоґ"},
        {3, 8, "8 ·", "8 ·"},
        {3, 12, "12", "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trayTitle(dayOf(c.month, c.day), makeTranslator("en")), c.en) << c.month << "-" << c.day;
        EXPECT_EQ(trayTitle(dayOf(c.month, c.day), makeTranslator("uk")), c.uk) << c.month << "-" << c.day;
    }
}

}  // namespace
}  // namespace zenmora::i18n
