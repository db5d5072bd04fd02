/*
 * Pins the lunar arithmetic to known numbers, from the lookup tables and equations up to civil
 * days, month counts and time zones. One date is followed through each intermediate quantity, so a
 * failure points to the step that went wrong. Other tests take the awkward cases: skipped and
 * doubled days, leap months, table wraparound and local midnight. Month counts are also converted
 * there and back over the whole range of years.
 */
#include "engine/arithmetic.hpp"

#include <gtest/gtest.h>

#include "engine/civil.hpp"

namespace zenmora::engine {
namespace {

// Losar 2025 worked through every step of the reckoning.
TEST(TrueDate, Losar2025WorkedThrough) {
    const std::int64_t n = trueMonthCount(2152, 1, false);
    EXPECT_EQ(n, 15077);
    EXPECT_NEAR(meanDate(1, n), 2460735.490011, 1e-6);
    EXPECT_NEAR(moonAnomaly(1, n), 1081.372449, 1e-6);
    // The anomaly times 28 is 30278.428571, which is entry 10 of the moon table after whole turns:
    // 19 + (15 - 19) × 0.428571 = 17.285714.
    EXPECT_NEAR(moonEquation(1, n), 17.285714, 1e-6);
    EXPECT_NEAR(meanSun(1, n), 1219.838516, 1e-6);
    EXPECT_NEAR(sunAnomaly(1, n), 1219.588516, 1e-6);
    // The anomaly times 12 is 14635.0622, entry 7 of the sun table: -6 + (-10 + 6) × 0.0622 gives
    // about -6.2488.
    EXPECT_NEAR(sunEquation(1, n), -6.248756, 1e-6);
    // The moon equation is added and the sun equation subtracted, both in sixtieths of a day:
    // 0.490011 + 0.288095 + 0.104146 = 0.882252. The civil day is the whole part.
    EXPECT_NEAR(trueDate(1, n), 2460735.882252, 1e-6);
    EXPECT_EQ(civilDayOf(1, n), 2460735);
    EXPECT_EQ(isoOfJdn(civilDayOf(1, n)), "2025-02-28");
    EXPECT_EQ(monthOfCount(n), (MonthOfCount{2152, 1, false}));
}

TEST(TrueDate, SkippedAndDoubledDays) {
    struct Case {
        int day;
        std::int64_t monthCount;
        double trueDate;
        const char* civil;
    };
    const Case cases[] = {
        {29, 15076, 2460734.007035, "2025-02-27"},  // day 30 of 2151-12 is skipped:
        {30, 15076, 2460734.953283, "2025-02-27"},  // both end on the same civil day
        {4, 15078, 2460768.022770, "2025-04-02"},   // day 5 of 2152-2 is skipped
        {5, 15078, 2460768.924328, "2025-04-02"},
        {17, 15078, 2460780.982449, "2025-04-14"},  // day 18 ends two civil days later:
        {18, 15078, 2460782.050674, "2025-04-16"},  // it is doubled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_NEAR(trueDate(c.day, c.monthCount), c.trueDate, 1e-6);
        EXPECT_EQ(isoOfJdn(civilDayOf(c.day, c.monthCount)), c.civil);
        // The overload taking a single count must agree with the one taking day and month: day 18
        // of 15078 is count 452358.
        EXPECT_EQ(civilDayOf(30 * c.monthCount + c.day), civilDayOf(c.day, c.monthCount));
    }
}

TEST(Tables, FullTablesFromTheirQuarters) {
    const int moon[28] = {0,  5,  10,  15,  19,  22,  24,  25,  24,  22,  19,  15,  10,  5,
                          0, -5, -10, -15, -19, -22, -24, -25, -24, -22, -19, -15, -10, -5};
    const int sun[12] = {0, 6, 10, 11, 10, 6, 0, -6, -10, -11, -10, -6};
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(moonTable(i), moon[i]) << i;
        // A thousand whole periods further on, the index must wrap to the same entry.
        EXPECT_EQ(moonTable(i + 28 * 1000), moon[i]) << i;
        EXPECT_EQ(interpolateMoonTable(i), moon[i]) << "integer argument gives the entry itself";
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(sunTable(i), sun[i]) << i;
        EXPECT_EQ(interpolateSunTable(12.0 * 5 + i), sun[i]) << i;
    }
    // Past the last entry the interpolation wraps to entry 0.
    EXPECT_DOUBLE_EQ(interpolateMoonTable(27.5), -2.5);
    // Halfway between the last entry, -6, and entry 0, which is 0.
    EXPECT_DOUBLE_EQ(interpolateSunTable(11.5), -3.0);
    EXPECT_NEAR(interpolateMoonTable(30278.428571), 19 + (15 - 19) * 0.428571, 1e-9);
}

TEST(LeapMonths, DoubledMonthsOfKnownYears) {
    struct Case {
        int westernYear;
        int doubledMonth;  // 0: none
    };
    // Successive doubled months here lie 32 or 33 months apart, as from 2024-6 to 2027-2.
    const Case cases[] = {{2019, 1}, {2020, 0}, {2021, 9}, {2022, 0}, {2023, 0},
                          {2024, 6}, {2025, 0}, {2026, 0}, {2027, 2}, {2029, 11}};
    for (const auto& c : cases) {
        for (int month = 1; month <= 12; ++month) {
            // A doubledMonth of 0 equals no month from 1 to 12, so for those years all twelve must
            // come out as not doubled.
            EXPECT_EQ(monthIsDoubled(c.westernYear + 127, month), month == c.doubledMonth)
                << c.westernYear << " month " << month;
        }
    }
    // Before the epoch nothing is doubled.
    for (int month = 1; month <= 12; ++month) EXPECT_FALSE(monthIsDoubled(800 + 127, month));
}

TEST(MonthCounts, LeapMonthComesFirst) {
    // The four counts are consecutive: the leap month 6 takes 15069 and pushes its main month to
    // 15070.
    EXPECT_EQ(trueMonthCount(2151, 5, false), 15068);
    EXPECT_EQ(trueMonthCount(2151, 6, true), 15069);
    EXPECT_EQ(trueMonthCount(2151, 6, false), 15070);
    EXPECT_EQ(trueMonthCount(2151, 7, false), 15071);
    // A leap flag on a month that is not doubled changes nothing.
    EXPECT_EQ(trueMonthCount(2151, 7, true), 15071);
    EXPECT_EQ(trueMonthCount(933, 3, false), 1);

    EXPECT_EQ(monthOfCount(15069), (MonthOfCount{2151, 6, true}));
    EXPECT_EQ(monthOfCount(15070), (MonthOfCount{2151, 6, false}));
}

TEST(MonthCounts, MonthOfCountInvertsTrueMonthCount) {
    for (int year = 934; year <= 3327; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const bool doubled = monthIsDoubled(year, month);
            for (bool leap : {false, true}) {
                // On an ordinary month the leap flag yields the main month's count, which converts
                // back with the flag off, so the comparison would fail.
                if (leap && !doubled) continue;
                const std::int64_t n = trueMonthCount(year, month, leap);
                ASSERT_EQ(monthOfCount(n), (MonthOfCount{year, month, leap})) << year << "-" << month;
            }
        }
    }
}

TEST(LunarDays, PreviousDayAndCounts) {
    EXPECT_EQ(previousLunarDay(5, 100), (LunarDay{4, 100}));
    EXPECT_EQ(previousLunarDay(1, 100), (LunarDay{30, 99}));
    // Days run from 1 to 30, so a multiple of 30 is day 30 of its month and not day 0 of the next.
    EXPECT_EQ(lunarDayOfCount(30 * 100 + 30), (LunarDay{30, 100}));
    EXPECT_EQ(lunarDayOfCount(30 * 100 + 1), (LunarDay{1, 100}));
}

TEST(LocalDates, JulianDayOfAnInstantInAnyZone) {
    // Every instant of local 2000-01-01 has JDN 2451545 whatever the zone.
    const std::int32_t offsets[] = {0, 3600, -3600, 14 * 3600, -11 * 3600, 5 * 3600 + 2700, -(3 * 3600 + 1800)};
    const std::int64_t midnightUtc = (2451545 - kJdnOfUnixEpoch) * kMillisecondsPerDay;
    for (const std::int32_t offset : offsets) {
        SCOPED_TRACE(offset);
        // East of Greenwich local midnight comes earlier in UTC, hence the subtraction: at offset
        // 3600 it is 23:00 UTC of the day before.
        const std::int64_t localMidnight = midnightUtc - offset * 1000LL;
        EXPECT_EQ(julianDayOfDate(localMidnight, offset), 2451545);
        EXPECT_EQ(julianDayOfDate(localMidnight + kMillisecondsPerDay - 1, offset), 2451545);
        // One millisecond before local midnight still belongs to the previous day; with the two
        // checks above, this fixes both edges of the day.
        EXPECT_EQ(julianDayOfDate(localMidnight - 1, offset), 2451544);
        EXPECT_EQ(formatLocalDate(dateOfJulianDay(2451545, offset), offset), "2000-01-01");
        EXPECT_EQ(julianDayOfDate(dateOfJulianDay(2451545, offset), offset), 2451545);
    }
    EXPECT_EQ(dateOfJulianDay(2440588, 0), 43200000);  // noon of 1970-01-01
}

}  // namespace
}  // namespace zenmora::engine
