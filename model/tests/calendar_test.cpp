/*
 * Checks the calendar model against tables of expected values and against the engine's own
 * conversion: day records built from day facts, moon light, date arithmetic, dates and times of
 * day in a zone, the next change of date, and lists of days. Tests that depend on today or on the
 * configured zone run on a fixture which sets the clock and zone shared by the model and resets
 * them afterwards. The other tests hand over the dates and zones they need as arguments. Most
 * tables are walked row by row, while two tests sweep long ranges and check rules between
 * neighbouring days or windows.
 */
#include "model/calendar.hpp"

#include <gtest/gtest.h>

#include "model/tests/observance_keys.hpp"

#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "model/json.hpp"

namespace zenmora::model {
namespace {

using testing::keysOf;

// Fixes the configured zone and the clock for one test, and puts both back afterwards.
class FixedToday : public ::testing::Test {
protected:
    // Every test on this fixture starts on 2025-02-28, the Losar that opens 2152. A test that
    // needs another moment or zone calls fix again, and the later call replaces the earlier one.
    void SetUp() override { fix("2025-02-28T10:00:00Z", "UTC"); }
    void TearDown() override {
        setClock({});
        // The zone goes back to this fixed name, not to whatever was set before the test, so a
        // test that relies on another zone has to set it itself.
        setTimeZone("Europe/Kyiv");
    }
    // The instant must be a timestamp that parses, because the result is dereferenced unchecked.
    // The lambda keeps its own copy of the milliseconds, so the clock stands still and stays valid
    // after this function returns.
    static void fix(const char* instant, const char* zone) {
        const std::int64_t ms = *engine::parseIsoTimestamp(instant);
        setClock([ms] { return ms; });
        setTimeZone(zone);
    }
};

TEST(DayRecords, ExamplesOfTheCalendar) {
    struct Case {
        const char* iso;
        int tibetanDay, tibetanMonth, tibetanYear;
        // The lunar day that has no civil day of its own, or nullopt when none was skipped. On
        // 2025-02-28 it is 30: the day before was day 29 and this one is already day 1.
        std::optional<int> absorbed;
        bool repeated;
        const char* observances;
    };
    // Observances of an absorbed day move to the civil day that absorbs it: 2024-02-09 is day 30
    // but also carries the protectors of the missing 29. In 1977 day 1 is absorbed and day 2
    // repeated, so losar falls on day 2, and both civil days report the absorbed 1.
    const Case cases[] = {
        {"2025-02-28", 1, 1, 2152, 30, false, "new-moon losar"},
        {"2025-04-03", 6, 2, 2152, 5, false, ""},
        {"2025-04-15", 18, 2, 2152, std::nullopt, false, ""},
        {"2025-04-16", 18, 2, 2152, std::nullopt, true, ""},
        {"2024-02-09", 30, 12, 2150, 29, false, "protectors new-moon"},
        {"2024-07-09", 4, 6, 2151, std::nullopt, false, "chokhor"},  // leap month 6
        {"2024-08-08", 4, 6, 2151, std::nullopt, false, "chokhor"},  // main month 6
        {"1977-02-19", 2, 1, 2104, 1, false, "losar"},
        {"1977-02-20", 2, 1, 2104, 1, true, "losar"},
        {"2025-03-14", 15, 1, 2152, std::nullopt, false, "chotrul full-moon"},
        {"2025-02-27", 29, 12, 2151, std::nullopt, false, "protectors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        // The second date plays the part of today. It matches no row, so isToday must come out
        // false for each record.
        const DayRecord record = dayRecord(dayFacts(c.iso, "2000-01-01"));
        EXPECT_EQ(record.iso, c.iso);
        EXPECT_EQ(record.tibetanDay, c.tibetanDay);
        EXPECT_EQ(record.tibetanMonth, c.tibetanMonth);
        EXPECT_EQ(record.tibetanYear, c.tibetanYear);
        EXPECT_EQ(record.absorbedDay, c.absorbed);
        EXPECT_EQ(record.isRepeatedDay, c.repeated);
        EXPECT_EQ(keysOf(record.observances), c.observances);
        EXPECT_FALSE(record.isToday);
    }
}

TEST(DayRecords, LosarOf2152InFull) {
    const DayRecord losar = dayRecord(dayFacts("2025-02-28", "2025-02-28"));
    EXPECT_EQ(losar.westernDay, 28);
    EXPECT_EQ(losar.westernMonth, 2);
    // Weekdays count from Monday as 1, so 5 is a Friday.
    EXPECT_EQ(losar.weekday, 5);
    // The comparison needs its small tolerance: the JSON test prints this record's illumination as
    // 0.06666666666666665, while 1.0 / 15 prints as 0.06666666666666667.
    EXPECT_DOUBLE_EQ(losar.illumination, 1.0 / 15.0);
    EXPECT_TRUE(losar.waxing);
    EXPECT_TRUE(losar.isToday);
    EXPECT_EQ(moonPhase(losar.tibetanDay), "first");
    // The order of observances matters: the monthly one comes before losar.
    EXPECT_EQ(losar.observances.front().kind, "monthly");
    EXPECT_EQ(losar.observances.back().kind, "losar");
    EXPECT_EQ(losar.haircut, (HaircutAdvice{1, false}));
    EXPECT_FALSE(losar.eclipse.has_value());
}

// The repeated and absorbed days come from the conversion's own flags; they must say exactly what
// converting the day before would say.
TEST(DayRecords, RepeatedAndAbsorbedDaysAgreeWithTheDayBefore1900To2100) {
    // Julian day numbers make the day before simply jdn - 1, across month and year ends alike. The
    // sweep covers 73,414 days, and the ASSERT macros stop it at the first disagreement instead of
    // reporting thousands.
    for (std::int64_t jdn = engine::jdnOfCivil({1900, 1, 1}); jdn <= engine::jdnOfCivil({2100, 12, 31}); ++jdn) {
        const DayFacts facts = dayFacts(engine::isoOfJdn(jdn), "");
        const engine::TibetanDate before = engine::tibetanDateOfCivilDay(jdn - 1);
        ASSERT_EQ(facts.isRepeatedDay, before.date == facts.tibetanDay) << facts.iso;
        // Lunar months are numbered to 30, so the day expected before day 1 is 30 of the month
        // before.
        const int expectedBefore = facts.tibetanDay == 1 ? 30 : facts.tibetanDay - 1;
        // This branch has to come first, because a repeated day can also carry an absorbed day, as
        // 1977-02-20 does. The day before it is then day 2 again, which still differs from the
        // expected 1.
        if (facts.absorbedDay) {
            ASSERT_EQ(*facts.absorbedDay, expectedBefore) << facts.iso;
            ASSERT_NE(before.date, expectedBefore) << facts.iso << ": the absorbed day has a civil day";
        } else if (!facts.isRepeatedDay) {
            // With nothing absorbed or repeated, the numbers must run on without a gap. Repeated
            // days are left out here because the first assertion in the loop has already settled
            // them.
            ASSERT_EQ(before.date, expectedBefore) << facts.iso;
        }
    }
}

TEST(MoonLight, IlluminationAndPhase) {
    struct Case {
        int day;
        double illumination;
        bool waxing;
        const char* phase;
    };
    // Light grows by a fifteenth a day up to day 15 and then shrinks the same way: day 8 gives
    // 8/15, and day 22 gives (30 - 22)/15, again 8/15. Day 15 still counts as waxing, and day 30
    // is dark.
    const Case cases[] = {
        {1, 1.0 / 15, true, "first"},   {8, 8.0 / 15, true, "waxing"},  {14, 14.0 / 15, true, "waxing"},
        {15, 1.0, true, "full"},        {16, 14.0 / 15, false, "waning"}, {22, 8.0 / 15, false, "waning"},
        {29, 1.0 / 15, false, "waning"}, {30, 0.0, false, "new"},
    };
    for (const auto& c : cases) {
        const MoonLight light = moonLight(c.day);
        EXPECT_NEAR(light.illumination, c.illumination, 1e-15) << c.day;
        EXPECT_EQ(light.waxing, c.waxing) << c.day;
        EXPECT_EQ(moonPhase(c.day), c.phase) << c.day;
    }
}

TEST(Dates, AddDaysAcrossBoundaries) {
    struct Case {
        const char* from;
        std::int64_t n;
        const char* to;
    };
    // The leap rules show in the results: 2000 has a 29 February, so 366 days lead from 2000-02-28
    // to 2001-02-28, while 1900 has none and its 28 February is followed by 1 March.
    const Case cases[] = {
        {"2025-01-31", 1, "2025-02-01"},  {"2025-03-01", -1, "2025-02-28"}, {"2024-03-01", -1, "2024-02-29"},
        {"2024-02-28", 1, "2024-02-29"},  {"2024-12-31", 1, "2025-01-01"},  {"2025-01-01", -1, "2024-12-31"},
        {"2025-03-10", -7, "2025-03-03"}, {"2025-02-28", 0, "2025-02-28"},  {"2000-02-28", 366, "2001-02-28"},
        {"1900-02-28", 1, "1900-03-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(addDays(c.from, c.n), c.to) << c.from << " + " << c.n;
    // A well-formed date that does not exist is refused with the same exception as text that is no
    // date at all; it is not rolled over into March.
    EXPECT_THROW(addDays("2025-02-30", 1), std::invalid_argument);
    EXPECT_THROW(addDays("tomorrow", 1), std::invalid_argument);
}

TEST_F(FixedToday, ZonesAtTheEdgesOfTheWorld) {
    struct Case {
        const char* instant;
        const char* zone;
        const char* iso;
    };
    // Most rows come in pairs, one minute before local midnight and midnight itself, so an offset
    // wrong by even a minute or a missed summer time change puts one of the two on the wrong date.
    const Case cases[] = {
        {"2025-02-28T10:00:00Z", "Pacific/Kiritimati", "2025-03-01"},  // +14:00
        {"2025-02-28T10:00:00Z", "Pacific/Pago_Pago", "2025-02-27"},   // -11:00
        {"2025-02-28T18:14:00Z", "Asia/Kathmandu", "2025-02-28"},      // +05:45: 23:59 local
        {"2025-02-28T18:15:00Z", "Asia/Kathmandu", "2025-03-01"},
        {"2025-01-15T03:29:00Z", "America/St_Johns", "2025-01-14"},    // -03:30: 23:59 local
        {"2025-01-15T03:30:00Z", "America/St_Johns", "2025-01-15"},
        {"2025-07-15T02:29:00Z", "America/St_Johns", "2025-07-14"},    // -02:30 in summer
        {"2025-07-15T02:30:00Z", "America/St_Johns", "2025-07-15"},
        // Kyiv: EET, EEST from the last Sunday of March 03:00 to the last Sunday of October 04:00.
        {"2025-03-29T21:59:00Z", "Europe/Kyiv", "2025-03-29"},
        {"2025-03-29T22:00:00Z", "Europe/Kyiv", "2025-03-30"},
        {"2025-03-30T20:59:00Z", "Europe/Kyiv", "2025-03-30"},          // 23:59 EEST
        {"2025-03-30T21:00:00Z", "Europe/Kyiv", "2025-03-31"},
        {"2025-10-26T21:59:00Z", "Europe/Kyiv", "2025-10-26"},          // 23:59 EET again
        {"2025-10-26T22:00:00Z", "Europe/Kyiv", "2025-10-27"},
        // Beyond the last listed transition the zone's rule still applies.
        {"2100-07-01T20:59:00Z", "Europe/Kyiv", "2100-07-01"},
        {"2100-07-01T21:00:00Z", "Europe/Kyiv", "2100-07-02"},
        {"2100-01-01T21:59:00Z", "Europe/Kyiv", "2100-01-01"},
        {"2100-01-01T22:00:00Z", "Europe/Kyiv", "2100-01-02"},
        {"2100-01-15T12:59:00Z", "Australia/Sydney", "2100-01-15"},     // +11:00 in the southern summer
        {"2100-01-15T13:00:00Z", "Australia/Sydney", "2100-01-16"},
        {"2100-07-15T13:59:00Z", "Australia/Sydney", "2100-07-15"},     // +10:00 in winter
        {"2025-02-28T23:30:00Z", "No/Such_Zone", "2025-02-28"},         // unknown: UTC
        {"2025-02-28T23:30:00Z", "../../etc/passwd", "2025-02-28"},
    };
    for (const auto& c : cases) {
        fix(c.instant, c.zone);
        EXPECT_EQ(isoInZone(*engine::parseIsoTimestamp(c.instant), c.zone), c.iso) << c.instant << " " << c.zone;
        // The same answer must come by both routes: from an instant and zone passed in, and from
        // the configured clock and zone, which is why fix runs first for each row.
        EXPECT_EQ(todayIso(), c.iso) << c.instant << " " << c.zone;
    }
}

// For literals known to parse: the optional is dereferenced without a check.
std::int64_t instantOf(const char* text) { return *engine::parseIsoTimestamp(text); }

TEST_F(FixedToday, NextDateChangeIsTheNextLocalMidnightOrTheJumpOfTheDate) {
    struct Case {
        const char* instant;
        const char* zone;
        const char* next;
    };
    // In Kyiv 2025-03-30 begins at 22:00Z and ends at 21:00Z the next evening, 23 hours later,
    // because the offset grows from two hours to three in between. The change need not be a
    // midnight either: at Juneau's jump the local time is 15:33:32 before and after, and only the
    // date moves. The row starting at 3199-12-31T22:00:00Z is already in 3200 by local time and
    // still gets an answer.
    const Case cases[] = {
        {"2025-02-28T10:00:00Z", "UTC", "2025-03-01T00:00:00Z"},
        {"2025-03-01T00:00:00Z", "UTC", "2025-03-02T00:00:00Z"},  // strictly after
        // Kyiv: the spring and autumn changes at 03:00 and 04:00 only make the day shorter or longer.
        {"2025-03-29T12:00:00Z", "Europe/Kyiv", "2025-03-29T22:00:00Z"},
        {"2025-03-30T00:30:00Z", "Europe/Kyiv", "2025-03-30T21:00:00Z"},
        {"2025-10-26T00:30:00Z", "Europe/Kyiv", "2025-10-26T22:00:00Z"},
        // Sao Paulo changed its clocks at midnight: 00:00 -03 became 01:00 -02, and in February
        // 00:00 -02 went back to 23:00 -03 of the day before, which lasted 25 hours.
        {"2018-11-03T12:00:00Z", "America/Sao_Paulo", "2018-11-04T03:00:00Z"},
        {"2018-11-04T03:00:00Z", "America/Sao_Paulo", "2018-11-05T02:00:00Z"},
        {"2019-02-16T12:00:00Z", "America/Sao_Paulo", "2019-02-17T03:00:00Z"},
        {"2019-02-17T02:00:00Z", "America/Sao_Paulo", "2019-02-17T03:00:00Z"},  // inside the repeated hour
        // Across the date line: Apia skipped 2011-12-30, Kiritimati 1994-12-31.
        {"2011-12-29T12:00:00Z", "Pacific/Apia", "2011-12-30T10:00:00Z"},
        {"2011-12-30T10:00:00Z", "Pacific/Apia", "2011-12-31T10:00:00Z"},
        {"1994-12-30T12:00:00Z", "Pacific/Kiritimati", "1994-12-31T10:00:00Z"},
        // Juneau in 1867: from local time +15:02:19 to -8:57:41, so the 19th went back to the 18th.
        {"1867-10-19T00:00:00Z", "America/Juneau", "1867-10-19T00:31:13Z"},
        {"1867-10-19T00:31:13Z", "America/Juneau", "1867-10-19T08:57:41Z"},
        // Both ends of the range: Kyiv's mean time of 807 (+02:02:04), and its rule of 3199.
        {"0807-01-01T12:00:00Z", "Europe/Kyiv", "0807-01-01T21:57:56Z"},
        {"0806-12-31T21:57:56Z", "Europe/Kyiv", "0807-01-01T21:57:56Z"},
        {"3199-12-31T12:00:00Z", "Europe/Kyiv", "3199-12-31T22:00:00Z"},
        {"3199-12-31T22:00:00Z", "Europe/Kyiv", "3200-01-01T22:00:00Z"},
        {"2025-02-28T23:30:00Z", "No/Such_Zone", "2025-03-01T00:00:00Z"},  // unknown: UTC
    };
    for (const auto& c : cases) {
        fix(c.instant, c.zone);
        EXPECT_EQ(nextDateChange(instantOf(c.instant), c.zone), instantOf(c.next)) << c.instant << " " << c.zone;
        // Without a zone argument the configured one applies, so this must agree with the line
        // above.
        EXPECT_EQ(nextDateChange(instantOf(c.instant)), instantOf(c.next)) << c.instant << " " << c.zone;
        // Exact to the millisecond: the same from the millisecond before the change.
        EXPECT_EQ(nextDateChange(instantOf(c.next) - 1, c.zone), instantOf(c.next)) << c.instant << " " << c.zone;
    }
}

// Walks from one change to the next through whole years and checks each window: one date
// throughout (every quarter of an hour and its last millisecond), another at its end, and the same
// end asked from inside it.
TEST(NextDateChange, WindowsHoldOneDateAndEndWhereItChanges) {
    struct Case {
        const char* zone;
        int year;
    };
    const Case cases[] = {
        {"Europe/Kyiv", 807},       {"Europe/Kyiv", 2025},        {"Europe/Kyiv", 3199},
        {"Pacific/Apia", 2011},     {"Pacific/Kiritimati", 1994}, {"America/Sao_Paulo", 2018},
        {"Australia/Lord_Howe", 2025}, {"Asia/Kathmandu", 1986},  {"America/St_Johns", 3199},
    };
    // Fifteen minutes in milliseconds, which gives about 35,000 samples for each zone and year.
    constexpr std::int64_t kQuarterHour = 900'000;
    for (const auto& c : cases) {
        // Days since 1970 times the length of a day give UTC midnight of 1 January, negative for
        // years before 1970. Local time usually differs, so the first window as a rule starts in
        // the middle of a local day.
        const std::int64_t start = (engine::jdnOfCivil(c.year, 1, 1) - engine::kJdnOfUnixEpoch) * engine::kMillisecondsPerDay;
        const std::int64_t end = (engine::jdnOfCivil(c.year + 1, 1, 1) - engine::kJdnOfUnixEpoch) * engine::kMillisecondsPerDay;
        int windows = 0;
        for (std::int64_t from = start; from < end; ++windows) {
            const std::int64_t next = nextDateChange(from, c.zone);
            // This also keeps the loop moving: from takes the value of next at the end of each
            // pass, and without progress the walk would not finish.
            ASSERT_GT(next, from) << c.zone;
            const IsoDate date = isoInZone(from, c.zone);
            for (std::int64_t t = from; t < next; t += kQuarterHour) {
                ASSERT_EQ(isoInZone(t, c.zone), date) << c.zone << " " << t;
            }
            ASSERT_EQ(isoInZone(next - 1, c.zone), date) << c.zone << " " << next;
            // Only a difference is asked for, not a later date, since a zone that crosses the date
            // line can go back a day.
            ASSERT_NE(isoInZone(next, c.zone), date) << c.zone << " " << next;
            ASSERT_EQ(nextDateChange(from + (next - from) / 2, c.zone), next) << c.zone << " " << from;
            from = next;
        }
        // The count is not exactly the length of the year. Kyiv in 2025 gives 366: its 365 dates
        // and the first two hours of 2026 local time, which lie before the end in UTC. The bounds
        // also leave room for a skipped date.
        EXPECT_GE(windows, 364) << c.zone << " " << c.year;
        EXPECT_LE(windows, 367) << c.zone << " " << c.year;
    }
}

TEST_F(FixedToday, LocalTimeOfDayFollowsTheConfiguredZone) {
    struct Case {
        const char* instant;
        const char* zone;
        const char* time;
    };
    // Instants before 1970 are negative, so the time of day must be counted from the start of the
    // day: one minute before the epoch is -60,000 ms and has to read 23:59.
    const Case cases[] = {
        {"2025-03-13T18:00:00Z", "Europe/Kyiv", "20:00"},        // EET, +02:00
        {"2025-03-13T17:59:59Z", "Europe/Kyiv", "19:59"},        // seconds never round up
        {"2025-07-13T17:00:00Z", "Europe/Kyiv", "20:00"},        // EEST, +03:00
        {"2025-02-28T18:14:00Z", "Asia/Kathmandu", "23:59"},     // +05:45
        {"2025-02-28T18:15:00Z", "Asia/Kathmandu", "00:00"},
        {"2025-01-15T03:29:00Z", "America/St_Johns", "23:59"},   // -03:30
        {"2025-02-28T10:00:00Z", "Pacific/Kiritimati", "00:00"}, // +14:00
        {"1969-12-31T23:59:00Z", "UTC", "23:59"},                // before 1970
        {"0807-01-01T07:05:00Z", "UTC", "07:05"},
        {"3199-12-31T23:30:00Z", "No/Such_Zone", "23:30"},       // unknown: UTC
    };
    for (const auto& c : cases) {
        // The clock stays at one moment for all rows because the instant is passed in; only the
        // configured zone matters here.
        fix("2025-02-28T10:00:00Z", c.zone);
        EXPECT_EQ(localTimeOfDay(*engine::parseIsoTimestamp(c.instant)), c.time) << c.instant << " " << c.zone;
    }
}

TEST_F(FixedToday, ListsOfDays) {
    EXPECT_EQ(monthDays(2024, 2).size(), 29u);
    EXPECT_EQ(monthDays(2025, 2).size(), 28u);
    const auto february = monthDays(2025, 2);
    EXPECT_EQ(february.front().iso, "2025-02-01");
    EXPECT_EQ(february.back().iso, "2025-02-28");
    EXPECT_TRUE(february.back().isToday);
    EXPECT_THROW(monthDays(2025, 13), std::invalid_argument);

    // Weeks run from Monday to Sunday, so a Sunday closes the week that began six days earlier
    // instead of opening a new one.
    const auto fromSunday = weekDays("2025-03-02");  // a Sunday
    ASSERT_EQ(fromSunday.size(), 7u);
    EXPECT_EQ(fromSunday.front().iso, "2025-02-24");
    EXPECT_EQ(fromSunday.back().iso, "2025-03-02");
    EXPECT_EQ(fromSunday.front().weekday, 1);
    EXPECT_EQ(weekDays("2025-03-03").front().iso, "2025-03-03");  // a Monday

    // One list per month; together the twelve must hold each day of the leap year.
    const auto year = yearDays(2024);
    ASSERT_EQ(year.size(), 12u);
    std::size_t days = 0;
    for (const auto& month : year) days += month.size();
    EXPECT_EQ(days, 366u);
}

TEST_F(FixedToday, UpcomingPracticeDays) {
    // Today is Losar 2152 (2025-02-28), which has observances itself.
    const auto upcoming = upcomingDays(5, 70);
    ASSERT_EQ(upcoming.size(), 5u);
    const char* expected[] = {"2025-02-28", "2025-03-07", "2025-03-09", "2025-03-14", "2025-03-24"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(upcoming[i].iso, expected[i]) << i;
    EXPECT_TRUE(upcoming.front().isToday);
    EXPECT_TRUE(upcomingDays(5, 0).empty());
    EXPECT_TRUE(upcomingDays(0, 70).empty());
    EXPECT_EQ(upcomingDays(80, 400).size(), 80u);
    EXPECT_EQ(upcomingDays(3, 1).size(), 1u);

    const DayRecord today = todayRecord();
    EXPECT_EQ(today.iso, "2025-02-28");
    EXPECT_TRUE(today.isToday);
    EXPECT_EQ(dayRecordOf("2025-03-01").isToday, false);
}

TEST_F(FixedToday, ListsStopAtTheEndsOfTheRange) {
    fix("3199-12-20T12:00:00Z", "UTC");
    // A week that reaches past the last covered day is cut short, not refused, as long as the date
    // asked for is itself covered.
    const auto lastWeek = weekDays("3199-12-28");  // Monday 3199-12-27 to Friday 3199-12-31
    ASSERT_EQ(lastWeek.size(), 5u);
    EXPECT_EQ(lastWeek.front().iso, "3199-12-27");
    EXPECT_EQ(lastWeek.back().iso, "3199-12-31");
    const auto firstWeek = weekDays("0807-01-07");  // 0807-01-01 is a Monday
    ASSERT_EQ(firstWeek.size(), 7u);
    EXPECT_EQ(firstWeek.front().iso, "0807-01-01");
    // Years below 1000 keep their leading zero, which also lets ISO dates be compared as text, as
    // is done further down.
    EXPECT_EQ(weekDays("1000-01-01").front().iso, "0999-12-30");

    // The window reaches far past the year 3199, yet only twelve days are left from 20 December
    // on. The search must end there quietly instead of throwing.
    const auto coming = upcomingDays(1000, 1000000);
    ASSERT_FALSE(coming.empty());
    EXPECT_LE(coming.back().iso, "3199-12-31");
    EXPECT_GE(coming.back().iso, "3199-12-20");
    EXPECT_EQ(monthDays(3199, 12).back().iso, "3199-12-31");
    EXPECT_EQ(monthDays(807, 1).front().iso, "0807-01-01");

    // These are real dates outside the covered years, hence out_of_range; a date that does not
    // exist gives invalid_argument.
    EXPECT_THROW(weekDays("3200-01-01"), std::out_of_range);
    EXPECT_THROW(weekDays("0806-12-31"), std::out_of_range);
    EXPECT_EQ(dayRecordOf("0807-01-01").iso, "0807-01-01");
    EXPECT_EQ(addDays("0807-01-02", -1), "0807-01-01");

    fix("3199-12-31T12:00:00Z", "UTC");
    // Only the last covered day remains, so there is one result if it has observances and none
    // otherwise.
    EXPECT_LE(upcomingDays(5, 70).size(), 1u);
}

TEST(YearLabels, ChangeAtLosar) {
    // The label follows the Tibetan year, not 1 January: 2025-02-27 still belongs to 2151, and the
    // next day opens 2152.
    EXPECT_EQ(yearAttributesOf("2025-02-27"), (YearAttributes{"Wood", "Dragon", 2151}));
    EXPECT_EQ(yearAttributesOf("2025-02-28"), (YearAttributes{"Wood", "Snake", 2152}));
    EXPECT_EQ(yearAttributesOf("2026-02-18"), (YearAttributes{"Fire", "Horse", 2153}));
}

TEST(DayRecords, BadDatesAreRefused) {
    EXPECT_THROW(dayFacts("2025-02-29", ""), std::invalid_argument);
    EXPECT_THROW(dayFacts("", ""), std::invalid_argument);
    EXPECT_THROW(weekDays("2025-13-01"), std::invalid_argument);
    // The date itself is valid but lies before 0807, so the exception differs from the ones above.
    EXPECT_THROW(dayFacts("0806-06-01", ""), std::out_of_range);
}

}  // namespace
}  // namespace zenmora::model
