#include "model/eclipse_calendar.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/civil.hpp"
#include "model/calendar.hpp"

namespace zenmora::model {
namespace {

TEST(EclipseCalendar, KindsAreNormalised) {
    const std::pair<const char*, const char*> cases[] = {
        {"total", "total"},     {"TOTAL", "total"},     {"Annular", "annular"}, {"penumbral", "penumbral"},
        {"partial", "partial"}, {"hybrid", "partial"},  {"", "partial"},        {"totally", "partial"},
    };
    for (const auto& [kind, expected] : cases) EXPECT_EQ(normalizeEclipseKind(kind), expected) << kind;
}

// Each phase is searched from its lunation alone, and lunations far from a node are passed over;
// the tables must still hold exactly the eclipses the search phase by phase held, with the same
// kinds on the same local dates and peaks within a second.
TEST(EclipseCalendar, TablesAtBothEndsAndInTheMiddleMatchThePhaseByPhaseSearch) {
    struct Filed {
        const char* zone;
        int year;
        const char* iso;
        const char* body;
        const char* kind;
        const char* peak;
    };
    const Filed filed[] = {
#include "model/tests/data/eclipse_sample.inc"
    };
    std::map<std::pair<std::string, int>, std::vector<const Filed*>> byTable;
    for (const Filed& f : filed) byTable[{f.zone, f.year}].push_back(&f);
    for (const auto& [key, expected] : byTable) {
        const auto& [zone, year] = key;
        const EclipseTable table = eclipseTableFor(year, zone);
        std::vector<std::pair<std::string, EclipseRecord>> inYear;
        for (const auto& [iso, record] : table) {
            if (engine::parseIsoDate(iso)->year == year) inYear.emplace_back(iso, record);
        }
        ASSERT_EQ(inYear.size(), expected.size()) << year << " in " << zone;
        for (std::size_t i = 0; i < inYear.size(); ++i) {
            const auto& [iso, record] = inYear[i];
            const Filed& f = *expected[i];
            EXPECT_EQ(iso, f.iso) << zone;
            EXPECT_EQ(record.body, f.body) << f.iso << " in " << zone;
            EXPECT_EQ(record.kind, f.kind) << f.iso << " in " << zone;
            const auto peak = engine::parseIsoTimestamp(record.peak);
            ASSERT_TRUE(peak) << record.peak;
            EXPECT_LE(std::llabs(*peak - *engine::parseIsoTimestamp(f.peak)), 1000) << record.peak << " for " << f.peak;
        }
    }
}

TEST(EclipseCalendar, TablesOfAYearAsTheViewsSeeThem) {
    const EclipseTable table = eclipseTableFor(2024, "UTC");
    // The window runs from December 2023 to January 2025; the year's own days hold these four.
    struct Case {
        const char* iso;
        const char* body;
        const char* kind;
        const char* peakMinute;
    };
    const Case cases[] = {
        {"2024-03-25", "lunar", "penumbral", "2024-03-25T07:12"},
        {"2024-04-08", "solar", "total", "2024-04-08T18:17"},
        {"2024-09-18", "lunar", "partial", "2024-09-18T02:44"},
        {"2024-10-02", "solar", "annular", "2024-10-02T18:44"},
    };
    int inYear = 0;
    for (const auto& [iso, record] : table) inYear += iso.rfind("2024-", 0) == 0;
    EXPECT_EQ(inYear, 4);
    for (const auto& c : cases) {
        const auto it = table.find(c.iso);
        ASSERT_NE(it, table.end()) << c.iso;
        EXPECT_EQ(it->second.body, c.body) << c.iso;
        EXPECT_EQ(it->second.kind, c.kind) << c.iso;
        EXPECT_EQ(it->second.peak.substr(0, 16), c.peakMinute) << c.iso;
        EXPECT_EQ(it->second.peak.size(), 24u) << it->second.peak;
    }
}

// The penumbral eclipse of 2027-02-20 peaks at 23:12 UTC: already the 21st east of Greenwich.
TEST(EclipseCalendar, NearMidnightThePeaksLocalDateCounts) {
    EXPECT_EQ(eclipseOn("2027-02-20", "UTC")->kind, "penumbral");
    EXPECT_FALSE(eclipseOn("2027-02-21", "UTC").has_value());
    EXPECT_EQ(eclipseOn("2027-02-21", "Europe/Kyiv")->body, "lunar");
    EXPECT_FALSE(eclipseOn("2027-02-20", "Europe/Kyiv").has_value());
    // The total lunar eclipse of 2028-12-31 (about 16:52 UTC) is New Year's Day at UTC+14; the
    // table of 2029 reaches back to December 2028 to find it.
    const auto newYear = eclipseOn("2029-01-01", "Pacific/Kiritimati");
    ASSERT_TRUE(newYear.has_value());
    EXPECT_EQ(newYear->kind, "total");
    EXPECT_EQ(newYear->peak.substr(0, 10), "2028-12-31");
}

TEST(EclipseCalendar, OneTablePerYearAndZone) {
    const std::size_t before = cachedEclipseTables();
    eclipseOn("2031-03-01", "Asia/Tokyo");
    eclipseOn("2031-11-14", "Asia/Tokyo");
    EXPECT_EQ(cachedEclipseTables(), before + 1);
    eclipseOn("2031-11-14", "America/New_York");
    EXPECT_EQ(cachedEclipseTables(), before + 2);
    eclipseOn("2032-01-01", "Asia/Tokyo");
    EXPECT_EQ(cachedEclipseTables(), before + 3);
    EXPECT_THROW(eclipseOn("2031-02-30", "Asia/Tokyo"), std::invalid_argument);
}

TEST(EclipseCalendar, DayRecordsCarryTheirEclipse) {
    setTimeZone("UTC");
    const DayRecord eclipseDay = dayRecordOf("2024-04-08");
    ASSERT_TRUE(eclipseDay.eclipse.has_value());
    EXPECT_EQ(eclipseDay.eclipse->body, "solar");
    EXPECT_EQ(eclipseDay.eclipse->kind, "total");
    EXPECT_FALSE(dayRecordOf("2024-04-09").eclipse.has_value());
    setTimeZone("Europe/Kyiv");
}

}  // namespace
}  // namespace zenmora::model
