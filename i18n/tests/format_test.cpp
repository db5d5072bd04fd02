// Formatting over the fixture catalogs: the fallbacks, the Tibetan script and digits, calendar
// arithmetic of dates, and the refusal of bad input.
#include "i18n/format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>

namespace zenmora::i18n {
namespace {

// Encodes each code point to UTF-8 by hand, so the tables below can list Tibetan text as code
// points instead of glyphs. A code point takes one, two or three bytes; there is no four-byte
// branch, so callers must stay at or below U+FFFF. For example, 0x0F20 becomes E0 (0x0F20 >> 12 is
// 0), BC (0x80 | 0x3C) and A0 (0x80 | 0x20).
std::string utf8(std::initializer_list<char32_t> codePoints) {
    std::string out;
    for (const char32_t c : codePoints) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST(TibetanNumerals, EachDigitBecomesItsTibetanDigit) {
    struct Case {
        std::int64_t number;
        std::string text;
    };
    // Each decimal digit d maps to U+0F20 + d, most significant first, so 2152 gives 0F22 0F21
    // 0F25 0F22. Zero must still yield one digit, not an empty string. 9876543210 covers all ten
    // digits and does not fit in 32 bits, so narrowing the argument would show here.
    const Case cases[] = {
        {0, utf8({0x0F20})},
        {1, utf8({0x0F21})},
        {7, utf8({0x0F27})},
        {10, utf8({0x0F21, 0x0F20})},
        {30, utf8({0x0F23, 0x0F20})},
        {2152, utf8({0x0F22, 0x0F21, 0x0F25, 0x0F22})},
        {9876543210, utf8({0x0F29, 0x0F28, 0x0F27, 0x0F26, 0x0F25, 0x0F24, 0x0F23, 0x0F22, 0x0F21, 0x0F20})},
    };
    for (const auto& c : cases) EXPECT_EQ(tibetanNumerals(c.number), c.text) << c.number;
    EXPECT_THROW(tibetanNumerals(-1), std::out_of_range);
    // The smallest 64-bit value has no positive counterpart, so the sign has to be rejected before
    // any negation, which would overflow.
    EXPECT_THROW(tibetanNumerals(std::numeric_limits<std::int64_t>::min()), std::out_of_range);
}

TEST(TibetanScript, WeekdayNamesByCodePoint) {
    struct Case {
        int weekday;
        std::string full, shortForm;
    };
    // Weekdays run from 0, Sunday, to 6. The short form is not a fixed cut of the full name:
    // weekdays 2 and 5 keep the second syllable, the others the first. Weekday 3's short form also
    // ends without the closing mark 0x0F0D that the other short forms carry, so appending that
    // mark by rule would break it.
    const Case cases[] = {
        {0, utf8({0x0F49, 0x0F72, 0x0F0B, 0x0F58, 0x0F0D}), utf8({0x0F49, 0x0F72, 0x0F0D})},
        {1, utf8({0x0F5F, 0x0FB3, 0x0F0B, 0x0F56, 0x0F0D}), utf8({0x0F5F, 0x0FB3, 0x0F0D})},
        {2, utf8({0x0F58, 0x0F72, 0x0F42, 0x0F0B, 0x0F51, 0x0F58, 0x0F62, 0x0F0D}),
         utf8({0x0F51, 0x0F58, 0x0F62, 0x0F0D})},
        {3, utf8({0x0F63, 0x0FB7, 0x0F42, 0x0F0B, 0x0F54, 0x0F0D}), utf8({0x0F63, 0x0FB7, 0x0F42})},
        {4, utf8({0x0F55, 0x0F74, 0x0F62, 0x0F0B, 0x0F56, 0x0F74, 0x0F0D}), utf8({0x0F55, 0x0F74, 0x0F62, 0x0F0D})},
        {5, utf8({0x0F54, 0x0F0B, 0x0F66, 0x0F44, 0x0F66, 0x0F0D}), utf8({0x0F66, 0x0F44, 0x0F66, 0x0F0D})},
        {6, utf8({0x0F66, 0x0FA4, 0x0F7A, 0x0F53, 0x0F0B, 0x0F54, 0x0F0D}),
         utf8({0x0F66, 0x0FA4, 0x0F7A, 0x0F53, 0x0F0D})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tibetanWeekdayScript(c.weekday).full, c.full) << c.weekday;
        EXPECT_EQ(tibetanWeekdayScript(c.weekday).shortForm, c.shortForm) << c.weekday;
    }
    EXPECT_THROW(tibetanWeekdayScript(7), std::out_of_range);
    EXPECT_THROW(tibetanWeekdayScript(-1), std::out_of_range);
}

TEST(DaysBetween, CountsCalendarDays) {
    struct Case {
        const char* from;
        const char* to;
        std::int64_t days;
    };
    // The result is `to` minus `from`, so it is negative when the dates run backwards. The first
    // rows span clock changes: local midnights around a spring change are 47 hours apart, and
    // dividing that by 24 would truncate to 1 instead of 2. The others pin leap years: 1900 has no
    // 29 February, while 9195 is 25 × 365 + 7 leap days + 63 days into 2025.
    const Case cases[] = {
        {"2025-03-29", "2025-03-31", 2},  // the March change to summer time in Europe
        {"2025-03-08", "2025-03-10", 2},  // and in North America
        {"2025-10-25", "2025-10-27", 2},  // back to winter time
        {"2024-12-31", "2025-01-01", 1}, {"2025-03-05", "2025-03-05", 0}, {"2025-03-31", "2025-03-29", -2},
        {"2024-02-28", "2024-03-01", 2}, {"2023-02-28", "2023-03-01", 1}, {"2000-01-01", "2025-03-05", 9195},
        {"1900-02-28", "1900-03-01", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(daysBetween(c.from, c.to), c.days) << c.from << " → " << c.to;
}

TEST(Format, RefusesMalformedDates) {
    const auto uk = makeTranslator("uk");
    // The list mixes wrong shapes, such as missing zero padding or a leading space, with
    // well-shaped dates that do not exist, such as 30 February. Each goes through formatDate and
    // both argument positions of daysBetween, so checking only one side there would fail.
    for (const auto iso : {"2025-3-5", "2025-02-30", "2025-13-01", "2025-00-10", "", "20250305", "2025-03-05T00:00",
                           "2025/03/05", " 2025-03-05", "2023-02-29"}) {
        EXPECT_THROW(formatDate(uk, iso), std::invalid_argument) << iso;
        EXPECT_THROW(daysBetween(iso, "2025-03-05"), std::invalid_argument) << iso;
        EXPECT_THROW(daysBetween("2025-03-05", iso), std::invalid_argument) << iso;
    }
    // The counterpart of 2023-02-29 above: the same day is accepted in a leap year, so the check
    // must depend on the year.
    EXPECT_NO_THROW(formatDate(uk, "2024-02-29"));
    // With these options the year follows the month, which the default options leave out, as "9
    // January" shows further down.
    EXPECT_EQ(formatDate(uk, "2025-01-31", {false, true}), "31 січня 2025");
}

TEST(Format, RefusesNumbersOutOfRange) {
    const auto en = makeTranslator("en");
    // Months count from 1 to 12, but weekdays below count from 0 to 6, so 0 is refused here and
    // accepted there.
    for (const int month : {0, 13, -1}) {
        EXPECT_THROW(monthNominative(en, month), std::out_of_range) << month;
        EXPECT_THROW(monthShort(en, month), std::out_of_range) << month;
        EXPECT_THROW(monthForDate(en, month), std::out_of_range) << month;
        EXPECT_THROW(tibetanMonthName(en, month), std::out_of_range) << month;
        EXPECT_THROW(tibetanMonthOrdinal(en, month), std::out_of_range) << month;
    }
    for (const int weekday : {-1, 7}) {
        EXPECT_THROW(weekdayLong(en, weekday), std::out_of_range) << weekday;
        EXPECT_THROW(weekdayShort(en, weekday), std::out_of_range) << weekday;
        EXPECT_THROW(weekdayInitial(en, weekday), std::out_of_range) << weekday;
        EXPECT_THROW(tibetanWeekday(en, weekday), std::out_of_range) << weekday;
    }
    // Lunar days run from 1 to 30, and the values just outside are refused whatever the flag
    // beside them says. A countdown starts at 0, so a day already past is an error rather than a
    // text.
    EXPECT_THROW(haircutReading(en, {0, true}), std::out_of_range);
    EXPECT_THROW(haircutReading(en, {31, true}), std::out_of_range);
    EXPECT_THROW(countdownText(en, -1), std::out_of_range);
    // EXPECT_THROW cannot look at the message, hence the explicit catch. The loop above already
    // requires 13 to throw; this block pins the wording, which must name both the range and the
    // offending value.
    try {
        monthNominative(en, 13);
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Month must be between 1 and 12, got 13");
    }
}

TEST(Format, RefusesNamesOutsideTheirSets) {
    const auto en = makeTranslator("en");
    // Each call spoils one field and keeps the others valid, so the exception can be traced to
    // that field. The lower-case "wood" shows that names are matched by exact case.
    EXPECT_THROW(yearLabel(en, {"Plastic", "Snake", 2152}), std::invalid_argument);
    EXPECT_THROW(yearLabel(en, {"Wood", "Cat", 2152}), std::invalid_argument);
    EXPECT_THROW(yearLabel(en, {"wood", "Snake", 2152}), std::invalid_argument);
    EXPECT_THROW(moonPhaseText(en, "gibbous"), std::invalid_argument);
    EXPECT_THROW(eclipseLabel(en, {"lunar", "hybrid", "2025-03-14T06:58:43.000Z"}), std::invalid_argument);
    EXPECT_THROW(eclipseLabel(en, {"martian", "total", "2025-03-14T06:58:43.000Z"}), std::invalid_argument);
    // A peak needs a full UTC timestamp with T and a final Z. An offset such as +02:00 is refused
    // rather than converted, and hour 25 fails although its shape is plausible.
    for (const auto peak :
         {"", "06:58", "2025-03-14T06:58:43.000+02:00", "2025-03-14 06:58:43Z", "2025-03-14T25:00Z"}) {
        EXPECT_THROW(eclipsePeakText(en, {"lunar", "total", peak}), std::invalid_argument) << peak;
    }
    // The 17 characters compared are exactly "Peak at 18:45 GMT"; whatever follows them is left
    // open. This timestamp has no milliseconds, so the fraction is optional.
    EXPECT_EQ(eclipsePeakText(en, {"solar", "annular", "2024-10-02T18:45:00Z"}).substr(0, 17), "Peak at 18:45 GMT");
}

TEST(Format, FallbacksOfNamesAndCases) {
    const auto en = makeTranslator("en");
    const auto uk = makeTranslator("uk");
    const auto ru = makeTranslator("ru");
    // No catalog names month 12 here: the ordinal stands in.
    EXPECT_EQ(tibetanMonthName(en, 12), "month 12");
    EXPECT_EQ(tibetanMonthName(uk, 12), "12-й місяць");
    // A language that wants the genitive but lacks a name borrows the reference's.
    EXPECT_EQ(monthForDate(ru, 3), "марта");
    EXPECT_EQ(monthForDate(ru, 1), "січня");
    // The day loses its leading zero: 09 is printed as 9.
    EXPECT_EQ(formatDate(en, "2025-01-09"), "9 January");
    EXPECT_EQ(weekdayLong(en, 0), "Sunday");
    EXPECT_EQ(weekdayShort(en, 0), "Sun");
    EXPECT_EQ(weekdayInitial(uk, 0), "Н");
    // Spaces a missing element or animal leaves behind are squeezed out.
    EXPECT_EQ(yearLabel(en, {"Wood", std::nullopt, 2152}, {true}), "Wood year · 2152");
    EXPECT_EQ(yearLabel(uk, {std::nullopt, std::nullopt, 2152}, {true}), "рік · 2152");
    // Without the {true} option the year number is dropped, even though 2153 is supplied.
    EXPECT_EQ(yearLabel(uk, {"Fire", "Horse", 2153}), "рік Вогню Коня");
}

}  // namespace
}  // namespace zenmora::i18n
