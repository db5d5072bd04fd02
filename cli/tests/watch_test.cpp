// The watch over a fixed clock: each sleep jumps the clock to the instant asked for, so days pass
// in microseconds.
#include "cli/watch.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "cli/feed_text.hpp"
#include "engine/civil.hpp"
#include "i18n/translator.hpp"

namespace zenmora::cli {
namespace {

std::int64_t at(const char* timestamp) { return *engine::parseIsoTimestamp(timestamp); }

struct Event {
    Wake wake;
    std::int64_t nowMs;      // the clock after the wake
    std::string zone = {};   // the zone from then on; empty: unchanged
};

class FixedClock final : public WatchHost {
public:
    FixedClock(const char* start, std::string startZone, std::size_t linesWanted)
        : now{at(start)}, currentZone{std::move(startZone)}, wanted{linesWanted} {}

    std::int64_t now;
    std::string currentZone;
    std::size_t wanted;                // the reader goes away after this many lines
    std::deque<Event> interruptions;   // wakes that come before the instant asked for
    std::vector<std::int64_t> sleeps;  // the instants asked for
    std::vector<std::string> lines;

    std::int64_t nowMs() override { return now; }
    std::string zone() override { return currentZone; }
    Wake sleepUntil(std::int64_t instantMs) override {
        sleeps.push_back(instantMs);
        if (sleeps.size() > 20) return Wake::outputClosed;  // a watch that never ends its sleeps
        if (!interruptions.empty()) {
            const Event event = interruptions.front();
            interruptions.pop_front();
            now = event.nowMs;
            if (!event.zone.empty()) currentZone = event.zone;
            return event.wake;
        }
        now = instantMs;
        return Wake::atInstant;
    }
    bool writeLine(const std::string& line) override {
        lines.push_back(line);
        return lines.size() < wanted;
    }
};

void watchTitles(FixedClock& clock, const char* format = "text") {
    const auto en = i18n::makeTranslator("en");
    watchLines(clock, [&](const std::string& today) { return titleLine(today, format, en); });
}

TEST(Watch, NewLineAtEachLocalMidnight) {
    // 23:59 in Kyiv (UTC+2): the 13th is the 14th lunar day, Chotrul follows at midnight.
    FixedClock clock("2025-03-13T21:59:00Z", "Europe/Kyiv", 3);
    watchTitles(clock);
    EXPECT_EQ(clock.lines, (std::vector<std::string>{"14", "15 · Chotrul", "16"}));
    EXPECT_EQ(clock.sleeps, (std::vector<std::int64_t>{at("2025-03-13T22:00:00Z"), at("2025-03-14T22:00:00Z")}));
}

TEST(Watch, MidnightsFollowTheZonesClockChanges) {
    struct Case {
        const char* zone;
        const char* start;
        std::vector<const char*> midnights;
    };
    const Case cases[] = {
        // Kyiv moves to summer time at 03:00 on 30 March: that day lasts 23 hours.
        {"Europe/Kyiv", "2025-03-29T12:00:00Z", {"2025-03-29T22:00:00Z", "2025-03-30T21:00:00Z"}},
        // Santiago skips from 24:00 to 01:00 on 6 September: the 7th begins at its 01:00.
        {"America/Santiago", "2025-09-06T12:00:00Z", {"2025-09-07T04:00:00Z", "2025-09-08T03:00:00Z"}},
        // Kiritimati, UTC+14: the first of the zones to start a day.
        {"Pacific/Kiritimati", "2025-03-13T00:00:00Z", {"2025-03-13T10:00:00Z", "2025-03-14T10:00:00Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        FixedClock clock(c.start, c.zone, c.midnights.size() + 1);
        watchTitles(clock);
        ASSERT_EQ(clock.sleeps.size(), c.midnights.size());
        for (std::size_t i = 0; i < c.midnights.size(); ++i) EXPECT_EQ(clock.sleeps[i], at(c.midnights[i])) << i;
    }
}

TEST(Watch, ANewZoneGivesANewLineAtOnceAndItsOwnMidnight) {
    // Noon of the 13th in Kyiv; the system moves to Kiritimati, where it is already the 14th, and
    // the next line waits for Kiritimati's midnight, 10:00 UTC.
    FixedClock clock("2025-03-13T10:00:00Z", "Europe/Kyiv", 3);
    clock.interruptions.push_back({Wake::zoneChanged, at("2025-03-13T10:00:05Z"), "Pacific/Kiritimati"});
    watchTitles(clock);
    EXPECT_EQ(clock.lines, (std::vector<std::string>{"14", "15 · Chotrul", "16"}));
    EXPECT_EQ(clock.sleeps, (std::vector<std::int64_t>{at("2025-03-13T22:00:00Z"), at("2025-03-14T10:00:00Z")}));
}

TEST(Watch, AWakeThatChangesNothingWritesNothing) {
    FixedClock clock("2025-03-13T10:00:00Z", "Europe/Kyiv", 2);
    clock.interruptions.push_back({Wake::clockChanged, at("2025-03-13T10:00:01Z")});     // set by a second
    clock.interruptions.push_back({Wake::zoneChanged, at("2025-03-13T10:00:02Z")});      // a file beside it
    clock.interruptions.push_back({Wake::atInstant, at("2025-03-13T21:59:59.998Z")});    // a moment early
    clock.interruptions.push_back({Wake::clockChanged, at("2025-03-14T10:00:00Z")});     // set a day ahead
    watchTitles(clock);
    EXPECT_EQ(clock.lines, (std::vector<std::string>{"14", "15 · Chotrul"}));
    EXPECT_EQ(clock.sleeps.size(), 4u);
    EXPECT_EQ(clock.sleeps[2], at("2025-03-13T22:00:00Z"));
    EXPECT_EQ(clock.sleeps[3], at("2025-03-13T22:00:00Z")) << "the early wake sleeps again to the same midnight";
}

TEST(Watch, EndsWhenTheReaderIsGone) {
    FixedClock clock("2025-03-13T10:00:00Z", "UTC", 100);
    clock.interruptions.push_back({Wake::outputClosed, at("2025-03-13T11:00:00Z")});
    watchTitles(clock, "waybar");
    ASSERT_EQ(clock.lines.size(), 1u);
    EXPECT_EQ(clock.lines[0].rfind(R"({"text":"14","tooltip":"13 March 2025 · Thursday\n)", 0), 0u) << clock.lines[0];
}

}  // namespace
}  // namespace zenmora::cli
