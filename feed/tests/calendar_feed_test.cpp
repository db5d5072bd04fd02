/*
 * Checks the feed at two levels: feedDays as a list of days with their observances, and
 * calendarFeed as finished text, read back through logicalLines and eventsOf. The two are tied
 * together by comparing the number of events or UIDs with the number of days. The dates are picked
 * where the calendar's rules meet: skipped and doubled days, a doubled month, the first and last
 * years covered.
 */
#include "feed/calendar_feed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/civil.hpp"
#include "feed/tests/feed_reading.hpp"

namespace zenmora::feed {
namespace {

using testing::eventsOf;
using testing::logicalLines;

// A fixed stamp keeps the output the same from run to run; it comes back as DTSTAMP
// 20250301T083000Z.
const std::int64_t kStamp = *engine::parseIsoTimestamp("2025-03-01T08:30:00Z");

// The fields are filled by position, so a change in the order of FeedOptions must be followed
// here. The false leaves eclipses out; the eclipse test turns them on itself.
FeedOptions options(std::string_view filter, int from, int to, std::string_view language = "en") {
    return {filter, from, to, language, false, kStamp};
}

// Joins the keys in the order they are stored, so a comparison fails on a wrong order as well as
// on a wrong set.
std::string keysOf(const FeedDay& day) {
    std::string keys;
    for (const auto& observance : day.observances) keys += (keys.empty() ? "" : " ") + std::string(observance.key);
    return keys;
}

TEST(FeedDays, OneEventPerDayWithThePassingObservancesInTheRecordsOrder) {
    struct Case {
        const char* filter;
        const char* date;
        const char* keys;  // empty: no event that day
    };
    const Case cases[] = {
        {"all", "2025-03-14", "chotrul full-moon"},
        {"festivals", "2025-03-14", "chotrul"},
        {"tsog", "2025-03-14", ""},
        {"all", "2025-02-28", "new-moon losar"},  // day 30 skipped: its new moon moves to Losar
        {"festivals", "2025-02-28", "losar"},
        {"all", "2024-02-09", "protectors new-moon"},
        {"tsog", "2025-03-09", "guru-rinpoche"},
        {"all", "2025-03-11", ""},
        {"all", "2025-04-16", ""},  // the second of a doubled day keeps no practice
        {"festivals", "2024-07-09", "chokhor"},  // the doubled sixth month: leap …
        {"festivals", "2024-08-08", "chokhor"},  // … and main month
        {"festivals", "1977-02-19", "losar"},  // a skipped first day moves Losar to both days of a doubled second
        {"festivals", "1977-02-20", "losar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.date);
        const auto date = *engine::parseIsoDate(c.date);
        // The range is the date's own civil year, so a day near New Year must be found without
        // help from the neighbouring year.
        const auto days = feedDays(c.filter, date.year, date.year);
        const auto found = std::find_if(days.begin(), days.end(),
                                        [&](const FeedDay& day) { return day.jdn == engine::jdnOfCivil(date); });
        // A day missing from the list reads as an empty string, which lets one comparison serve
        // both the days with an event and those without.
        EXPECT_EQ(found == days.end() ? "" : keysOf(*found), c.keys);
    }
}

TEST(FeedDays, FestivalsOfAYearAndTheEndsOfTheCalendar) {
    EXPECT_EQ(feedDays("festivals", 2025, 2025).size(), 5u);
    EXPECT_EQ(feedDays("festivals", 2024, 2024).size(), 6u);  // Chökhor in the leap and the main month
    // The first and last years accepted: 806 and 3200 are refused in the test below.
    for (const int year : {807, 3199}) {
        SCOPED_TRACE(year);
        const auto days = feedDays("all", year, year);
        // This must stop the test on failure, since front() and back() of an empty list are
        // undefined.
        ASSERT_GT(days.size(), 60u);
        EXPECT_GE(days.front().jdn, engine::jdnOfCivil({year, 1, 1}));
        EXPECT_LE(days.back().jdn, engine::jdnOfCivil({year, 12, 31}));
        // The whole document of those years, with the Tibetan dates of their events.
        const auto text = calendarFeed(options("all", year, year, "uk"));
        EXPECT_EQ(eventsOf(text).size(), days.size());
    }
}

TEST(FeedDays, RefusesWhatItCannotAnswer) {
    // "monthly" is a kind an observance can have, but not a filter a caller may ask for.
    EXPECT_THROW(feedDays("monthly", 2025, 2025), std::invalid_argument);
    EXPECT_THROW(feedDays("", 2025, 2025), std::invalid_argument);
    EXPECT_THROW(feedDays("all", 2026, 2025), std::invalid_argument);
    // A range that is partly outside the calendar is refused as a whole, not cut down to the years
    // that are covered.
    EXPECT_THROW(feedDays("all", 806, 807), std::out_of_range);
    EXPECT_THROW(feedDays("all", 3199, 3200), std::out_of_range);
    // Language codes are matched with their case: "en" is accepted, "EN" is not.
    EXPECT_THROW(calendarFeed(options("all", 2025, 2025, "EN")), std::invalid_argument);
}

TEST(CalendarFeed, DocumentShape) {
    const std::string text = calendarFeed(options("tsog", 2025, 2025));
    // rfind with position 0 can match at the start alone, so a result of 0 means the text has this
    // prefix.
    EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0), 0u);
    EXPECT_TRUE(text.ends_with("\r\nEND:VCALENDAR\r\n"));
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) {
        ASSERT_EQ(text[at - 1], '\r') << "every line ends in CRLF";
    }
    // The description line is 86 octets long and therefore folded, so a search in the raw text
    // would miss it.
    const auto lines = logicalLines(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "X-WR-CALNAME:Tibetan calendar — tsok days"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "X-WR-CALDESC:Practice days and festivals of the Tibetan calendar in the Phugpa system."),
              lines.end());
    // The 10th and the 25th of the months that meet 2025, from 2151-11-10 to 2152-11-10.
    EXPECT_EQ(eventsOf(text).size(), 25u);
}

TEST(CalendarFeed, AnEventCarriesTitlesNotesAndTheTibetanDate) {
    const auto events = eventsOf(calendarFeed(options("all", 2025, 2025)));
    const auto chotrul = std::find_if(events.begin(), events.end(),
                                      [](const auto& e) { return e.at("DTSTART;VALUE=DATE") == "20250314"; });
    ASSERT_NE(chotrul, events.end());
    // The whole map is compared, so an extra property fails the test just as a missing one does.
    // DTEND is exclusive in iCalendar, which is why an event of 14 March ends on the 15th. In the
    // description, \\n is a backslash and an n, the escaped form of a line end.
    const testing::Properties expected{
        {"UID", "20250314-chotrul+full-moon@zenmora"},
        {"DTSTAMP", "20250301T083000Z"},
        {"DTSTART;VALUE=DATE", "20250314"},
        {"DTEND;VALUE=DATE", "20250315"},
        {"SUMMARY", "Chotrul Düchen · Full Moon — Buddha Amitābha"},
        {"DESCRIPTION",
         "Chotrul Düchen: The festival of miracles\\nFull Moon — Buddha Amitābha: The month's highest merit\\n"
         "Tibetan date: \u0F21\u0F25 15 · Dawa Dangpo (month 1) · Wood Snake year · 2152"},
        {"CATEGORIES", "Festival"},
        {"TRANSP", "TRANSPARENT"},
    };
    EXPECT_EQ(*chotrul, expected);

    const auto losar = std::find_if(events.begin(), events.end(),
                                    [](const auto& e) { return e.at("UID") == "20250228-new-moon+losar@zenmora"; });
    ASSERT_NE(losar, events.end());
    // A comma of a note is escaped; the moved practice says why it stands on this day.
    EXPECT_EQ(losar->at("DESCRIPTION"),
              "New Moon — Buddha Śākyamuni: Purification\\, Vajrasattva and sojong\\n"
              "Losar — Tibetan New Year: The lunar year begins\\n"
              "day 30 is missing this month — its practice moves here\\n"
              "Tibetan date: \u0F21 1 · Dawa Dangpo (month 1) · Wood Snake year · 2152");
}

TEST(CalendarFeed, UidsDependOnDatesAndKeysOnly) {
    auto uids = [](const std::string& text) {
        std::set<std::string> found;
        for (const auto& event : eventsOf(text)) found.insert(event.at("UID"));
        return found;
    };
    const auto english = uids(calendarFeed(options("all", 2025, 2026, "en")));
    // A set drops repeats, so two events with the same UID would leave it smaller than the number
    // of days.
    EXPECT_EQ(english.size(), feedDays("all", 2025, 2026).size()) << "one UID per event";
    FeedOptions later = options("all", 2025, 2026, "ru");
    // The LL is needed: 86,400,000 × 400 is 34,560,000,000, more than a 32-bit int holds. This run
    // changes the stamp and the language together; the next one changes the language alone.
    later.stampMs = kStamp + 86400000LL * 400;
    EXPECT_EQ(uids(calendarFeed(later)), english);
    EXPECT_EQ(uids(calendarFeed(options("all", 2025, 2026, "uk"))), english);
}

TEST(CalendarFeed, EclipsesAreTimedEventsAtTheirPeakInUtc) {
    FeedOptions withEclipses = options("festivals", 2024, 2024);
    withEclipses.eclipses = true;
    const auto events = eventsOf(calendarFeed(withEclipses));
    std::vector<testing::Properties> eclipses;
    for (const auto& event : events) {
        // An all-day event is stored under "DTSTART;VALUE=DATE", so the bare name picks out the
        // timed events.
        if (event.contains("DTSTART")) eclipses.push_back(event);
    }
    ASSERT_EQ(eclipses.size(), 4u) << "2024: two lunar, two solar";
    const auto april = std::find_if(eclipses.begin(), eclipses.end(),
                                    [](const auto& e) { return e.at("UID") == "20240408-solar-eclipse@zenmora"; });
    ASSERT_NE(april, eclipses.end());
    // Compared to the minute; the seconds of the computed peak are left open.
    EXPECT_EQ(april->at("DTSTART").rfind("20240408T1817", 0), 0u) << april->at("DTSTART");
    EXPECT_EQ(april->at("SUMMARY"), "\u25CD total solar eclipse");
    EXPECT_EQ(april->at("DESCRIPTION").rfind("Peak at 18:17 GMT.", 0), 0u);
    // Turning eclipses on adds four events and leaves the number of the others as it was.
    EXPECT_EQ(eventsOf(calendarFeed(options("festivals", 2024, 2024))).size(), events.size() - 4);
}

}  // namespace
}  // namespace zenmora::feed
