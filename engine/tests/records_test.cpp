/*
 * Checks the conversion between civil days and Tibetan dates in both directions, then the month
 * and year objects built on it. The cases cluster where the reckoning is irregular: skipped and
 * doubled days, doubled months, the turn of the year and the two ends of the covered range. Civil
 * dates are given as ISO text and turned into Julian Day Numbers, and results are compared mainly
 * through their text forms. The last tests add a UTC offset, which decides the civil day an
 * instant falls on.
 */
#include "engine/records.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/civil.hpp"

namespace zenmora::engine {
namespace {

// The text must be a date that parseIsoDate accepts, because the result is dereferenced without a
// check.
std::int64_t jdn(const char* iso) { return jdnOfCivil(*parseIsoDate(iso)); }

TEST(CivilToTibetan, ExamplesOfTheReckoning) {
    // isPreviousSkipped marks the day after a gap. isDoubledDay is set on both days that share a
    // number, isLeapDay only on the first of them.
    struct Case {
        const char* civil;
        const char* tibetan;
        bool isPreviousSkipped;
        bool isDoubledDay;
        bool isLeapDay;
    };
    // The leap half comes before the main half, for days and months alike: 15 April 2025 is
    // 18-leap and 16 April 18-main, while leap month 6 opens on 6 July 2024 and the main one on 5
    // August.
    const Case cases[] = {
        {"2024-02-10", "2151-1-1", false, false, false},       // Losar 2151
        {"2025-02-28", "2152-1-1", true, false, false},        // Losar 2152 after a skipped day 30
        {"2026-02-18", "2153-1-1", false, false, false},       // Losar 2153
        {"2025-02-27", "2151-12-29", false, false, false},
        {"2025-04-02", "2152-2-4", false, false, false},
        {"2025-04-03", "2152-2-6", true, false, false},        // day 5 skipped
        {"2025-04-15", "2152-2-18-leap", false, true, true},   // day 18 doubled
        {"2025-04-16", "2152-2-18-main", false, true, false},
        {"2019-02-05", "2146-1-leap-1", false, false, false},  // 2019 doubles month 1
        {"2019-03-07", "2146-1-main-1", false, false, false},
        {"2024-07-06", "2151-6-leap-1", false, false, false},
        {"2024-08-05", "2151-6-main-1", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.civil);
        const TibetanDate date = tibetanDateOfCivilDay(jdn(c.civil));
        EXPECT_EQ(date.toString(), c.tibetan);
        EXPECT_EQ(date.isPreviousSkipped, c.isPreviousSkipped);
        EXPECT_EQ(date.isDoubledDay, c.isDoubledDay);
        EXPECT_EQ(date.isLeapDay, c.isLeapDay);
        // These days were reached from a civil day, so each has one of its own. The skipped flag
        // appears in the other direction, in the next test.
        EXPECT_FALSE(date.isSkippedDay);
        EXPECT_EQ(date.westernDateStr(), c.civil);
    }
}

TEST(TibetanToCivil, DatesFromTheirFields) {
    struct Case {
        int year, month;
        bool leapMonth;
        int day;
        bool leapDay;
        const char* civil;
        bool skipped;
        const char* text;
    };
    // Day 5 has no civil day, so it shares 2 April with day 4, and day 6 follows on 3 April. A
    // leap flag that fits nothing also leaves no suffix in the text, so a caller may set it
    // without knowing whether the day or month is doubled.
    const Case cases[] = {
        {2152, 2, false, 5, false, "2025-04-02", true, "2152-2-5"},  // skipped: the day before's civil day
        {2152, 2, false, 18, true, "2025-04-15", false, "2152-2-18-leap"},
        {2152, 2, false, 18, false, "2025-04-16", false, "2152-2-18-main"},
        {2152, 2, false, 6, true, "2025-04-03", false, "2152-2-6"},  // leap-day flag ignored
        {2152, 1, true, 1, false, "2025-02-28", false, "2152-1-1"},  // leap-month flag ignored
        {2151, 6, true, 1, false, "2024-07-06", false, "2151-6-leap-1"},
        {2151, 6, false, 1, false, "2024-08-05", false, "2151-6-main-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TibetanDate date = describeTibetanDate(c.year, c.month, c.leapMonth, c.day, c.leapDay);
        EXPECT_EQ(date.westernDateStr(), c.civil);
        EXPECT_EQ(date.isSkippedDay, c.skipped);
        EXPECT_EQ(date.toString(), c.text);
    }
}

TEST(TibetanToCivil, RefusesFieldsOutOfRange) {
    EXPECT_THROW(describeTibetanDate(2152, 13, false, 1), std::invalid_argument);
    EXPECT_THROW(describeTibetanDate(2152, 0, false, 1), std::invalid_argument);
    EXPECT_THROW(describeTibetanDate(2152, 1, false, 31), std::invalid_argument);
    EXPECT_THROW(describeTibetanDate(2152, 1, false, 0), std::invalid_argument);
    // One year beyond each end of the held range. The limits are the engine's own constants, so
    // these two checks move with them.
    EXPECT_THROW(describeTibetanDate(kFirstTibetanYearHeld - 1, 1, false, 1), std::invalid_argument);
    EXPECT_THROW(describeTibetanDate(kLastTibetanYearHeld + 1, 1, false, 1), std::invalid_argument);
    // Bad Tibetan fields raise invalid_argument, but a civil day outside the range raises
    // out_of_range. The four dates sit on both sides of each edge: 0807-01-01 and 3199-12-31 are
    // the outermost days accepted.
    EXPECT_THROW(tibetanDateOfCivilDay(jdn("0806-12-31")), std::out_of_range);
    EXPECT_THROW(tibetanDateOfCivilDay(jdn("3200-01-01")), std::out_of_range);
    EXPECT_NO_THROW(tibetanDateOfCivilDay(jdn("0807-01-01")));
    EXPECT_NO_THROW(tibetanDateOfCivilDay(jdn("3199-12-31")));
}

TEST(Months, BoundsAndDays) {
    const TibetanMonth month = TibetanMonth::make(2152, 2);
    EXPECT_EQ(month.startDateStr(), "2025-03-30");
    EXPECT_EQ(month.endDateStr(), "2025-04-27");
    EXPECT_EQ(month.toString(), "2152-2");
    const auto days = month.getDays();
    // Thirty day numbers, less the skipped 5 and 28, plus the second 18, make 29 civil days, which
    // matches 30 March to 27 April.
    ASSERT_EQ(days.size(), 29u);
    int eighteens = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_NE(days[i].date, 5);
        EXPECT_NE(days[i].date, 28);
        if (days[i].date == 18) ++eighteens;
        // Civil days run on without a gap even where the Tibetan numbers jump or repeat, so the
        // index is the offset from firstDay, not the day number less one.
        EXPECT_EQ(days[i].westernDate, month.firstDay + static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(eighteens, 2);

    const TibetanMonth leap = TibetanMonth::make(2151, 6, true);
    const TibetanMonth main = TibetanMonth::make(2151, 6, false);
    EXPECT_EQ(leap.toString(), "2151-6-leap");
    EXPECT_EQ(main.toString(), "2151-6-main");
    EXPECT_EQ(leap.startDateStr(), "2024-07-06");
    // The leap month ends the day before the main one begins, so the two halves neither overlap
    // nor leave a gap.
    EXPECT_EQ(leap.endDateStr(), "2024-08-04");
    EXPECT_EQ(main.startDateStr(), "2024-08-05");
    EXPECT_EQ(main.endDateStr(), "2024-09-02");

    // A leap flag on a month that is not doubled makes the same month, without a suffix.
    const TibetanMonth notDoubled = TibetanMonth::make(2152, 2, true);
    EXPECT_EQ(notDoubled.toString(), "2152-2");
    EXPECT_EQ(notDoubled.firstDay, month.firstDay);
    EXPECT_EQ(notDoubled.lastDay, month.lastDay);

    EXPECT_EQ(TibetanMonth::ofCivilDay(jdn("2024-07-20")).toString(), "2151-6-leap");
    // The first day already belongs to its month, so looking it up returns that same day as the
    // start.
    EXPECT_EQ(TibetanMonth::ofCivilDay(jdn("2019-02-05")).startDateStr(), "2019-02-05");
}

TEST(Years, SignsAndRabjung) {
    struct Case {
        int westernYear, cycle, year;
        const char *element, *animal, *gender;
    };
    // Cycle 1, year 1 is 1027 and a cycle has 60 years. For 2025, 2025 - 1027 = 998 = 16 * 60 +
    // 38, which gives cycle 17, year 39. The rows for 1987 and 2046 are the first and last years
    // of cycle 17.
    const Case cases[] = {
        {2025, 17, 39, "Wood", "Snake", "Female"}, {1987, 17, 1, "Fire", "Rabbit", "Female"},
        {1027, 1, 1, "Fire", "Rabbit", "Female"},  {2024, 17, 38, "Wood", "Dragon", "Male"},
        {2026, 17, 40, "Fire", "Horse", "Male"},   {2046, 17, 60, "Fire", "Tiger", "Male"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.westernYear);
        const TibetanYear y = TibetanYear::fromWesternYear(c.westernYear);
        EXPECT_EQ(y.rabjungCycle, c.cycle);
        EXPECT_EQ(y.rabjungYear, c.year);
        EXPECT_EQ(y.tibYearNum, c.westernYear + 127);
        EXPECT_EQ(y.element, c.element);
        EXPECT_EQ(y.animal, c.animal);
        EXPECT_EQ(y.gender, c.gender);
        // The way back: 1026 + 16 * 60 + 39 = 2025.
        const TibetanYear back = TibetanYear::fromRabjung(c.cycle, c.year);
        EXPECT_EQ(back.westernYear, c.westernYear);
        EXPECT_EQ(TibetanYear::fromTibetanYear(c.westernYear + 127).rabjungYear, c.year);
    }
    const TibetanYear y2025 = TibetanYear::fromWesternYear(2025);
    EXPECT_EQ(y2025.toString(), "2152");
    EXPECT_EQ(y2025.toRabjungString(), "The 39. year of the 17. rabjung cycle");
}

TEST(Years, RabjungPairOutOfRangeIsRefused) {
    // The last two pairs have a valid year, so they are refused for a cycle below 1, with the same
    // message.
    const std::pair<int, int> refused[] = {{17, 0}, {17, 61}, {0, 1}, {-1, 5}};
    for (const auto& [cycle, year] : refused) {
        // Written out instead of using EXPECT_THROW because the message is compared too; changing
        // its wording fails this test.
        try {
            TibetanYear::fromRabjung(cycle, year);
            ADD_FAILURE() << cycle << "/" << year << " was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Year number must be between 1 and 60");
        }
    }
}

TEST(Years, MonthsOfAYear) {
    const auto months2151 = TibetanYear::fromTibetanYear(2151).getMonths();
    ASSERT_EQ(months2151.size(), 13u);
    // The list puts the main month before the leap one, although the leap month comes first in
    // time, so it must not be read as sorted by date.
    EXPECT_EQ(months2151[5].toString(), "2151-6-main");
    EXPECT_EQ(months2151[6].toString(), "2151-6-leap");
    EXPECT_EQ(TibetanYear::fromTibetanYear(2152).getMonths().size(), 12u);
}

TEST(Texts, DateTextsAndTimestamps) {
    EXPECT_EQ(tibetanDateOfText("2025-02-28", 0)->toString(), "2152-1-1");
    // 23:30 UTC on 27 February is already 28 February in Kyiv (UTC+2).
    EXPECT_EQ(tibetanDateOfText("2025-02-27T23:30:00Z", 7200)->westernDateStr(), "2025-02-28");
    EXPECT_EQ(tibetanDateOfText("2025-02-27T23:30:00Z", 0)->westernDateStr(), "2025-02-27");
    EXPECT_FALSE(tibetanDateOfText("28.02.2025", 0).has_value());
    // A date before the covered range gives an empty result here, where tibetanDateOfCivilDay
    // throws out_of_range.
    EXPECT_FALSE(tibetanDateOfText("0100-01-01", 0).has_value());
}

TEST(Dates, OfTheCurrentInstant) {
    // 2025-02-27T23:30Z: still the 27th in UTC, already Losar in Kyiv.
    const std::int64_t instant = *parseIsoTimestamp("2025-02-27T23:30:00Z");
    // Offsets are in seconds. With 7200 the local time is 01:30 on the 28th, so day, month and
    // year all turn over together.
    EXPECT_EQ(tibetanDateOfInstant(instant, 0).toString(), "2151-12-29");
    EXPECT_EQ(tibetanDateOfInstant(instant, 7200).toString(), "2152-1-1");
    EXPECT_EQ(TibetanMonth::ofInstant(instant, 7200).toString(), "2152-1");
    EXPECT_EQ(TibetanYear::ofInstant(instant, 0).tibYearNum, 2151);
    EXPECT_EQ(TibetanYear::ofInstant(instant, 7200).tibYearNum, 2152);
}

TEST(Dates, WeekdayAndYearOfADate) {
    const TibetanDate losar = tibetanDateOfCivilDay(jdn("2025-02-28"));
    // Weekdays count from Sunday as 0.
    EXPECT_EQ(losar.day(), 5);  // Friday
    EXPECT_EQ(losar.yearObj().animal, "Snake");
    EXPECT_EQ(losar.monthObj.yearObj().tibYearNum, 2152);
}

}  // namespace
}  // namespace zenmora::engine
