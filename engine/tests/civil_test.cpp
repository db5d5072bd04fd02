/*
 * Pins the civil-date arithmetic to known values: Julian Day Numbers, weekdays, ISO dates and
 * timestamps, and division that rounds down. Fixed tables anchor the numbering, and a walk over
 * every day from 806 to 3200 shows that it has no gap between those anchors. Where a conversion
 * has an inverse, the tests mostly run both directions on the same values.
 */
#include "engine/civil.hpp"

#include <gtest/gtest.h>

namespace zenmora::engine {
namespace {

TEST(CivilDays, KnownJulianDayNumbers) {
    struct Case {
        CivilDate date;
        std::int64_t jdn;
        int weekday;
    };
    // Weekdays count from Sunday as 0, so Thursday 1970-01-01 is 4. Gregorian rules also apply
    // before 1582, which the 806 row depends on.
    const Case cases[] = {
        {{1970, 1, 1}, 2440588, 4},   {{2000, 1, 1}, 2451545, 6},  {{2000, 2, 29}, 2451604, 2},
        {{1900, 3, 1}, 2415080, 4},   {{1582, 10, 15}, 2299161, 5}, {{2025, 2, 28}, 2460735, 5},
        {{806, 3, 1}, 2015505, 3},    {{3200, 12, 31}, 2890201, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(isoOfCivil(c.date));
        EXPECT_EQ(jdnOfCivil(c.date), c.jdn);
        EXPECT_EQ(civilOfJdn(c.jdn), c.date);
        EXPECT_EQ(weekdayOfJdn(c.jdn), c.weekday);
    }
}

TEST(CivilDays, RoundTripEveryDayFrom806To3200) {
    // The start comes from the function under test, so this walk shows only that days follow one
    // another; the absolute numbers rest on the table above.
    std::int64_t jdn = jdnOfCivil({806, 1, 1});
    for (int year = 806; year <= 3200; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // jdn is not reset between months, so a wrong month length or leap rule breaks the
            // match at once. ASSERT stops at the first mismatch instead of reporting hundreds of
            // thousands.
            for (int day = 1; day <= daysInMonth(year, month); ++day, ++jdn) {
                const CivilDate date{year, month, day};
                ASSERT_EQ(jdnOfCivil(date), jdn) << isoOfCivil(date);
                ASSERT_EQ(civilOfJdn(jdn), date) << jdn;
            }
        }
    }
}

TEST(CivilDays, DayOverflowRollsIntoNeighbouringMonths) {
    // Days count on from day 1 of the given month, so day 0 is the last day of the month before,
    // and day -30 of January is 31 - 30 = 1 December.
    EXPECT_EQ(civilOfJdn(jdnOfCivil(2025, 3, 0)), (CivilDate{2025, 2, 28}));
    EXPECT_EQ(civilOfJdn(jdnOfCivil(2024, 3, 0)), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(civilOfJdn(jdnOfCivil(2024, 12, 32)), (CivilDate{2025, 1, 1}));
    EXPECT_EQ(civilOfJdn(jdnOfCivil(2025, 1, -30)), (CivilDate{2024, 12, 1}));
}

TEST(IsoDates, ParseAcceptsOnlyRealDates) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"2025-02-28", true},  {"2024-02-29", true},  {"2025-02-29", false}, {"2025-02-30", false},
        {"2025-13-01", false}, {"2025-00-10", false}, {"2025-04-31", false}, {"2025-4-01", false},
        {"25-04-01", false},   {"2025/04/01", false}, {"2025-04-01 ", false}, {"", false},
        {"+025-04-01", false}, {"2025-04-0a", false}, {"1900-02-29", false}, {"2000-02-29", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseIsoDate(c.text).has_value(), c.valid) << c.text;
    }
    EXPECT_EQ(parseIsoDate("0807-01-01"), (CivilDate{807, 1, 1}));
}

TEST(IsoDates, FormatWritesFourYearDigitsThatReadBack) {
    struct Case {
        CivilDate date;
        const char* text;
    };
    const Case cases[] = {
        {{2025, 2, 28}, "2025-02-28"}, {{807, 1, 5}, "0807-01-05"}, {{999, 12, 30}, "0999-12-30"},
        {{3199, 12, 31}, "3199-12-31"}, {{9, 3, 1}, "0009-03-01"},   {{0, 1, 1}, "0000-01-01"},
        {{-1, 12, 31}, "-0001-12-31"},  {{12345, 6, 7}, "12345-06-07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isoOfCivil(c.date), c.text);
        // Years -1 and 12345 need more than four characters, so only their written form is
        // checked.
        if (c.date.year >= 0 && c.date.year <= 9999) {
            EXPECT_EQ(parseIsoDate(c.text), c.date) << c.text;
        }
    }
    EXPECT_EQ(isoOfJdn(2460735), "2025-02-28");
}

TEST(IsoTimestamps, ParseAndFormat) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> instant;
    };
    // The offset is subtracted to reach UTC: 20:17 at +02:00 and 12:47 at -05:30 are both 18:17Z.
    // A text without a zone is refused, not taken as UTC.
    const Case cases[] = {
        {"1970-01-01T00:00:00.000Z", 0},
        {"1970-01-01T00:00Z", 0},
        {"2024-04-08T18:17:00Z", 1712600220000},
        {"2024-04-08T20:17:00+02:00", 1712600220000},
        {"2024-04-08T12:47:00.5-05:30", 1712600220500},
        {"1969-12-31T23:59:59.999Z", -1},
        {"2024-04-08T18:17:00", std::nullopt},
        {"2024-04-08T24:00:00Z", std::nullopt},
        {"2024-04-08T18:17:00+2:00", std::nullopt},
        {"2024-04-08", std::nullopt},
        {"2024-04-08T18:17:00.Z", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseIsoTimestamp(c.text), c.instant) << c.text;
    }
    EXPECT_EQ(isoTimestampOf(1712600220123), "2024-04-08T18:17:00.123Z");
    EXPECT_EQ(isoTimestampOf(-1), "1969-12-31T23:59:59.999Z");
}

TEST(IntegerHelpers, FloorDivisionAndAmod) {
    // Plain C++ division truncates towards zero and would give 0 here.
    EXPECT_EQ(floorDiv(-1, 30), -1);
    EXPECT_EQ(floorDiv(-30, 30), -1);
    EXPECT_EQ(floorDiv(29, 30), 0);
    EXPECT_EQ(floorMod(-1, 7), 6);
    // amod yields 1 to n where floorMod yields 0 to n - 1, so a multiple of n gives n itself.
    EXPECT_EQ(amod(12, 12), 12);
    EXPECT_EQ(amod(13, 12), 1);
    EXPECT_EQ(amod(0, 30), 30);
    EXPECT_EQ(amod(-1, 12), 11);
}

}  // namespace
}  // namespace zenmora::engine
