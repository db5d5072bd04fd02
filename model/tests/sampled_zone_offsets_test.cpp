#include "model/sampled_zone_offsets.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/civil.hpp"
#include "model/tzif.hpp"

namespace zenmora::model {
namespace {

std::int64_t yearStartSeconds(int year) {
    return (engine::jdnOfCivil(engine::CivilDate{year, 1, 1}) - engine::kJdnOfUnixEpoch) * 86400;
}

std::vector<std::int64_t> listedTransitions(const std::string& zone) {
    std::ifstream file("/usr/share/zoneinfo/" + zone, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const auto rules = tzif::parse(bytes.str());
    return rules ? rules->transitions : std::vector<std::int64_t>{};
}

// The table must answer exactly what its source answers: at every change the tz database lists
// (a second before and at it), and every quarter of an hour (and a second before) through years
// of the range's ends, of changes of a whole day (Kiritimati skipped 31 December 1994), of odd
// offsets (Kathmandu's +05:45 from 1986, St John's −03:30), of the southern summer, and of changes
// and back a few days apart (Freetown 1939, Gaza's Ramadan pauses of the 2050s).
TEST(SampledZoneOffsets, AnswerAsTheirSourceDoes) {
    struct Case {
        const char* zone;
        std::vector<int> years;
    };
    const Case cases[] = {
        {"Europe/Kyiv", {807, 1919, 1990, 2025, 3199}},
        {"Pacific/Kiritimati", {807, 1994, 1995, 3199}},
        {"Asia/Kathmandu", {1920, 1986, 2025}},
        {"America/St_Johns", {1935, 1988, 2025, 3199}},
        {"Australia/Sydney", {1917, 2025, 3199}},
        {"Africa/Freetown", {1939}},
        {"Asia/Gaza", {2025, 2054}},
        {"UTC", {807, 3199}},
    };
    const std::shared_ptr<const ZoneOffsets> source = systemZoneOffsets();
    for (const auto& c : cases) {
        SampledZoneOffsets sampled(source);
        const auto check = [&](std::int64_t second) {
            const std::int64_t ms = second * 1000 + 500;
            ASSERT_EQ(sampled.utcOffsetSeconds(c.zone, ms), source->utcOffsetSeconds(c.zone, ms))
                << c.zone << " at " << engine::isoTimestampOf(ms);
        };
        for (const std::int64_t change : listedTransitions(c.zone)) {
            check(change - 1);
            check(change);
        }
        for (const int year : c.years) {
            for (std::int64_t second = yearStartSeconds(year); second < yearStartSeconds(year + 1); second += 900) {
                check(second - 1);
                check(second);
            }
        }
    }
}

TEST(SampledZoneOffsets, AskTheSourceAboutEachDayOnce) {
    SampledZoneOffsets sampled(systemZoneOffsets());
    const std::int64_t start = yearStartSeconds(2025);
    // Every ten minutes of a year with two changes of the clocks: a question for each day's start,
    // and a bisection of the two days with a change.
    for (std::int64_t second = start; second < yearStartSeconds(2026); second += 600)
        ASSERT_TRUE(sampled.utcOffsetSeconds("Europe/Kyiv", second * 1000).has_value());
    const std::size_t firstPass = sampled.sourceQuestions();
    EXPECT_LE(firstPass, 1u + 366u + 2u * 17u);
    for (std::int64_t second = start; second < yearStartSeconds(2026); second += 7)
        (void)sampled.utcOffsetSeconds("Europe/Kyiv", second * 1000);
    EXPECT_EQ(sampled.sourceQuestions(), firstPass);
}

TEST(SampledZoneOffsets, KnowNoZoneTheirSourceDoesNot) {
    SampledZoneOffsets sampled(systemZoneOffsets());
    for (const char* zone : {"Mars/Olympus", "", "../../etc/passwd", "Europe/kyiv"}) {
        EXPECT_EQ(sampled.utcOffsetSeconds(zone, 0), std::nullopt) << zone;
        const std::size_t asked = sampled.sourceQuestions();
        EXPECT_EQ(sampled.utcOffsetSeconds(zone, 1'700'000'000'000), std::nullopt) << zone;
        EXPECT_EQ(sampled.sourceQuestions(), asked) << zone;
    }
}

}  // namespace
}  // namespace zenmora::model
