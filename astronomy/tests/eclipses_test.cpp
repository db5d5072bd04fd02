#include "astronomy/eclipses.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "astronomy/constants.hpp"
#include "astronomy/error.hpp"
#include "astronomy/search.hpp"
#include "support.hpp"

namespace zenmora::astronomy {
namespace {

using testing::minuteText;
using testing::utcMs;

struct Found {
    std::string body;
    std::string kind;
    std::string peak;  // minute, UTC

    friend bool operator==(const Found&, const Found&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Found& f) {
        return out << f.body << ' ' << f.kind << ' ' << f.peak;
    }
};

// The eclipses of a year as the eclipse calendar collects them: from 1 December before, while the
// peak lies before 1 February after.
std::vector<Found> eclipsesOfYear(int year) {
    const std::int64_t start = utcMs(year - 1, 12, 1);
    const std::int64_t end = utcMs(year + 1, 2, 1);
    std::vector<Found> found;
    LunarEclipseResult lunar = findLunarEclipse(start);
    for (int i = 0; i < 40 && lunar.peak.date < end; ++i) {
        found.push_back({"lunar", lunar.kind, minuteText(lunar.peak.date)});
        lunar = findNextLunarEclipse(lunar.peak);
    }
    SolarEclipseResult solar = findSolarEclipse(start);
    for (int i = 0; i < 40 && solar.peak.date < end; ++i) {
        found.push_back({"solar", solar.kind, minuteText(solar.peak.date)});
        solar = findNextSolarEclipse(solar.peak);
    }
    return found;
}

TEST(EclipseSearch, YearsAsTheCalendarCollectsThem) {
    struct Case {
        int year;
        std::vector<Found> eclipses;
    };
    const Case cases[] = {
        {2024,
         {{"lunar", "penumbral", "2024-03-25 07:12"},
          {"lunar", "partial", "2024-09-18 02:44"},
          {"solar", "total", "2024-04-08 18:17"},
          {"solar", "annular", "2024-10-02 18:44"}}},
        {2025,
         {{"lunar", "total", "2025-03-14 06:58"},
          {"lunar", "total", "2025-09-07 18:11"},
          {"solar", "partial", "2025-03-29 10:47"},
          {"solar", "partial", "2025-09-21 19:41"}}},
        {2026,
         {{"lunar", "total", "2026-03-03 11:33"},
          {"lunar", "partial", "2026-08-28 04:12"},
          {"solar", "annular", "2026-02-17 12:11"},
          {"solar", "total", "2026-08-12 17:45"}}},
        {2027,
         {{"lunar", "penumbral", "2027-02-20 23:12"},
          {"lunar", "penumbral", "2027-07-18 16:02"},
          {"lunar", "penumbral", "2027-08-17 07:13"},
          {"lunar", "partial", "2028-01-12 04:13"},
          {"solar", "annular", "2027-02-06 15:59"},
          {"solar", "total", "2027-08-02 10:06"},
          {"solar", "annular", "2028-01-26 15:07"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(eclipsesOfYear(c.year), c.eclipses);
    }
}

// Eclipses from the published catalogues (greatest eclipse in UT), across the two centuries and
// the ΔT pieces, including those whose kind is hardest to call: hybrid eclipses, total eclipses
// that barely are, and partial or penumbral ones at the edge of the shadow.
// A search bounded by the end of a span finds what the unbounded one finds, to the millisecond,
// and stops at the first full or new moon past the bound instead of going on to the next
// eclipse. The ends of the calendar's range are in the spans.
TEST(EclipseSearch, BoundedSearchFindsTheSameEclipses) {
    for (const int year : {807, 1000, 2024, 2027, 3199}) {
        SCOPED_TRACE(year);
        const AstroMoment start = momentFromInstant(utcMs(year - 1, 12, 1));
        const AstroMoment until = momentFromInstant(utcMs(year + 1, 2, 1));
        LunarEclipseResult lunar = findLunarEclipse(start);
        std::optional<LunarEclipseResult> bounded = findLunarEclipseBefore(start, until);
        for (; lunar.peak.date < until.date; lunar = findNextLunarEclipse(lunar.peak)) {
            ASSERT_TRUE(bounded);
            EXPECT_EQ(bounded->peak.date, lunar.peak.date);
            EXPECT_EQ(bounded->kind, lunar.kind);
            bounded = findNextLunarEclipseBefore(bounded->peak, until);
        }
        EXPECT_TRUE(!bounded || bounded->peak.date >= until.date);
        SolarEclipseResult solar = findSolarEclipse(start);
        std::optional<SolarEclipseResult> boundedSolar = findSolarEclipseBefore(start, until);
        for (; solar.peak.date < until.date; solar = findNextSolarEclipse(solar.peak)) {
            ASSERT_TRUE(boundedSolar);
            EXPECT_EQ(boundedSolar->peak.date, solar.peak.date);
            EXPECT_EQ(boundedSolar->kind, solar.kind);
            boundedSolar = findNextSolarEclipseBefore(boundedSolar->peak, until);
        }
        EXPECT_TRUE(!boundedSolar || boundedSolar->peak.date >= until.date);
    }
    // No lunar eclipse between the total one of 2025-03-14 and the next, of 2025-09-07.
    const AstroMoment march = momentFromInstant(utcMs(2025, 3, 20));
    EXPECT_FALSE(findLunarEclipseBefore(march, momentFromInstant(utcMs(2025, 8, 1))));
    EXPECT_TRUE(findLunarEclipseBefore(march, momentFromInstant(utcMs(2025, 9, 10))));
}

TEST(EclipseSearch, AgreesWithTheCataloguesWithinTwoMinutes) {
    struct Case {
        const char* body;
        std::int64_t peak;
        const char* kind;
    };
    const Case cases[] = {
        {"solar", utcMs(1900, 5, 28, 14, 53), "total"},
        {"solar", utcMs(1919, 5, 29, 13, 8, 34), "total"},       // Eddington's eclipse
        {"solar", utcMs(1912, 4, 17, 11, 34), "total"},          // hybrid
        {"solar", utcMs(1973, 6, 30, 11, 38), "total"},
        {"solar", utcMs(1986, 10, 3, 19, 5), "total"},           // hybrid, total by 0.2 km
        {"solar", utcMs(1991, 7, 11, 19, 6, 3), "total"},
        {"solar", utcMs(1999, 8, 11, 11, 3, 4), "total"},
        {"solar", utcMs(2005, 4, 8, 20, 35, 48), "total"},       // hybrid
        {"solar", utcMs(2006, 3, 29, 10, 11, 18), "total"},
        {"solar", utcMs(2009, 7, 22, 2, 35, 19), "total"},
        {"solar", utcMs(2010, 1, 15, 7, 6, 33), "annular"},
        {"solar", utcMs(2011, 7, 1, 8, 38), "partial"},          // magnitude 0.097
        {"solar", utcMs(2012, 5, 20, 23, 52, 47), "annular"},
        {"solar", utcMs(2013, 11, 3, 12, 46, 28), "total"},      // hybrid
        {"solar", utcMs(2017, 8, 21, 18, 25, 32), "total"},
        {"solar", utcMs(2020, 6, 21, 6, 40, 4), "annular"},
        {"solar", utcMs(2021, 12, 4, 7, 33, 28), "total"},
        {"solar", utcMs(2023, 10, 14, 17, 59, 29), "annular"},
        {"lunar", utcMs(1900, 6, 13, 3, 28), "partial"},         // umbral magnitude 0.001
        {"lunar", utcMs(1988, 3, 3, 16, 13), "partial"},         // umbral magnitude 0.003
        {"lunar", utcMs(2000, 1, 21, 4, 43, 34), "total"},
        {"lunar", utcMs(2008, 2, 21, 3, 26, 3), "total"},
        {"lunar", utcMs(2010, 12, 21, 8, 16, 57), "total"},
        {"lunar", utcMs(2013, 4, 25, 20, 7, 30), "partial"},     // umbral magnitude 0.015
        {"lunar", utcMs(2013, 5, 25, 4, 10), "penumbral"},       // penumbral magnitude 0.016
        {"lunar", utcMs(2014, 4, 15, 7, 45, 40), "total"},       // the tetrad of 2014–2015
        {"lunar", utcMs(2014, 10, 8, 10, 54, 36), "total"},
        {"lunar", utcMs(2015, 4, 4, 12, 0, 15), "total"},        // totality of under five minutes
        {"lunar", utcMs(2015, 9, 28, 2, 47, 24), "total"},
        {"lunar", utcMs(2017, 2, 11, 0, 43, 53), "penumbral"},
        {"lunar", utcMs(2018, 7, 27, 20, 21, 44), "total"},
        {"lunar", utcMs(2019, 7, 16, 21, 30, 44), "partial"},
        {"lunar", utcMs(2021, 11, 19, 9, 2, 55), "partial"},     // umbral magnitude 0.974
        {"lunar", utcMs(2022, 11, 8, 10, 59, 11), "total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + minuteText(c.peak));
        // Search from ten days before: the peak found must be this eclipse.
        const std::int64_t start = c.peak - 10 * 86400000LL;
        const bool lunar = std::string(c.body) == "lunar";
        std::string kind;
        std::int64_t peak = 0;
        if (lunar) {
            const LunarEclipseResult e = findLunarEclipse(start);
            kind = e.kind;
            peak = e.peak.date;
        } else {
            const SolarEclipseResult e = findSolarEclipse(start);
            kind = e.kind;
            peak = e.peak.date;
        }
        EXPECT_EQ(kind, c.kind);
        EXPECT_LE(std::llabs(peak - c.peak), 120000) << minuteText(peak);
    }
}

// Hybrid eclipses: at the peak the umbra reaches the ground where the shadow axis meets it.
TEST(EclipseSearch, HybridEclipsesAreTotal) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {utcMs(2023, 4, 1), "2023-04-20 04:16"},
        {utcMs(2031, 11, 1), "2031-11-14 21:06"},
    };
    for (const auto& [start, peak] : cases) {
        const SolarEclipseResult e = findSolarEclipse(start);
        EXPECT_EQ(minuteText(e.peak.date), peak);
        EXPECT_EQ(e.kind, "total") << peak;
    }
}

// The shadow axis passes beside the Earth: only the penumbra falls on it.
TEST(EclipseSearch, AxisMissingTheEarthIsPartial) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {utcMs(2025, 3, 20), "2025-03-29"},
        {utcMs(2025, 9, 12), "2025-09-21"},
        {utcMs(2022, 4, 21), "2022-04-30"},
        {utcMs(2022, 10, 16), "2022-10-25"},
    };
    for (const auto& [start, day] : cases) {
        const SolarEclipseResult e = findSolarEclipse(start);
        EXPECT_EQ(minuteText(e.peak.date).substr(0, 10), day);
        EXPECT_EQ(e.kind, "partial") << day;
        EXPECT_GT(moonShadowAt(e.peak).r, constants::kEarthEquatorialRadiusKm) << day;
    }
}

// Non-central eclipses of the catalogues: the axis passes just beside the Earth, but the umbra or
// antumbra still falls on it near the limb, so the day has a total or annular eclipse somewhere.
TEST(EclipseSearch, UmbraTouchingTheEarthBesideTheAxisGivesItsKind) {
    struct Case {
        std::int64_t start;
        const char* day;
        const char* kind;
    };
    const Case cases[] = {
        {utcMs(1928, 5, 10), "1928-05-19", "total"},
        {utcMs(1950, 3, 9), "1950-03-18", "annular"},
        {utcMs(1957, 4, 21), "1957-04-30", "annular"},
        {utcMs(1957, 10, 14), "1957-10-23", "total"},
        {utcMs(1967, 10, 24), "1967-11-02", "total"},
        {utcMs(2014, 4, 20), "2014-04-29", "annular"},
        {utcMs(2043, 3, 31), "2043-04-09", "total"},
        {utcMs(2043, 9, 24), "2043-10-03", "annular"},
    };
    for (const Case& c : cases) {
        const SolarEclipseResult e = findSolarEclipse(c.start);
        EXPECT_EQ(minuteText(e.peak.date).substr(0, 10), c.day);
        EXPECT_EQ(e.kind, c.kind) << c.day;
    }
}

TEST(EclipseSearch, StartingAnHourAfterAPeakFindsTheNextEclipse) {
    const LunarEclipseResult lunar = findLunarEclipse(utcMs(2025, 3, 1));
    ASSERT_EQ(minuteText(lunar.peak.date), "2025-03-14 06:58");
    const LunarEclipseResult nextLunar = findLunarEclipse(plusDays(lunar.peak, 1.0 / 24.0));
    EXPECT_EQ(minuteText(nextLunar.peak.date), "2025-09-07 18:11");
    EXPECT_EQ(minuteText(findNextLunarEclipse(lunar.peak).peak.date), "2025-09-07 18:11");

    const SolarEclipseResult solar = findSolarEclipse(utcMs(2024, 4, 1));
    ASSERT_EQ(minuteText(solar.peak.date), "2024-04-08 18:17");
    const SolarEclipseResult nextSolar = findSolarEclipse(plusDays(solar.peak, 1.0 / 24.0));
    EXPECT_EQ(minuteText(nextSolar.peak.date), "2024-10-02 18:44");
    EXPECT_EQ(nextSolar.kind, "annular");

    // A start given as an instant and as a moment are the same search.
    const SolarEclipseResult fromMoment = findSolarEclipse(momentFromInstant(utcMs(2024, 4, 1)));
    EXPECT_EQ(fromMoment.peak.date, solar.peak.date);
}

// Successive searches never go back in time, over two centuries of both bodies.
TEST(EclipseSearch, SuccessivePeaksIncrease) {
    const std::int64_t end = utcMs(2101, 1, 1);
    int lunarCount = 0;
    LunarEclipseResult lunar = findLunarEclipse(utcMs(1900, 1, 1));
    for (; lunar.peak.date < end; ++lunarCount) {
        const LunarEclipseResult next = findNextLunarEclipse(lunar.peak);
        ASSERT_GT(next.peak.date, lunar.peak.date + 25LL * 86400000);
        lunar = next;
    }
    int solarCount = 0;
    SolarEclipseResult solar = findSolarEclipse(utcMs(1900, 1, 1));
    for (; solar.peak.date < end; ++solarCount) {
        const SolarEclipseResult next = findNextSolarEclipse(solar.peak);
        ASSERT_GT(next.peak.date, solar.peak.date + 25LL * 86400000);
        solar = next;
    }
    // Some 2.3 of each a year.
    EXPECT_GT(lunarCount, 440);
    EXPECT_LT(lunarCount, 480);
    EXPECT_GT(solarCount, 440);
    EXPECT_LT(solarCount, 480);
}

TEST(Shadows, GeometryOfTheCones) {
    const AstroMoment t = momentFromUt(0.0);
    // Sun to body along x, 1 AU; the target 0.0025 AU further on and 1000 km to the side.
    const Vec3 direction{1.0, 0.0, 0.0};
    const Vec3 target{0.0025, 1000.0 / constants::kKmPerAu, 0.0};
    const ShadowGeometry s = shadowGeometry(6459.0, t, target, direction);
    EXPECT_DOUBLE_EQ(s.u, 0.0025);
    EXPECT_NEAR(s.r, 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(s.k, 695700.0 - 1.0025 * (695700.0 - 6459.0));
    EXPECT_DOUBLE_EQ(s.p, -695700.0 + 1.0025 * (695700.0 + 6459.0));
    EXPECT_EQ(s.time.date, t.date);
    EXPECT_EQ(s.direction.x, 1.0);
    EXPECT_EQ(s.target.y, target.y);
}

TEST(Shadows, PeaksAreTheLeastAxisDistance) {
    const ShadowGeometry lunar = earthShadowPeak(momentFromInstant(utcMs(2025, 3, 14, 6, 55)));
    const ShadowGeometry solar = moonShadowPeak(momentFromInstant(utcMs(2024, 4, 8, 18, 21)));
    for (double seconds : {-30.0, 30.0}) {
        EXPECT_GT(earthShadowAt(plusDays(lunar.time, seconds / 86400.0)).r, lunar.r);
        EXPECT_GT(moonShadowAt(plusDays(solar.time, seconds / 86400.0)).r, solar.r);
    }
    // The Moon deep in the umbra; the Moon's umbra falling short of the Earth's centre.
    EXPECT_LT(lunar.r + constants::kMoonEquatorialRadiusKm, lunar.k);
    EXPECT_LT(solar.r, constants::kEarthEquatorialRadiusKm);
}

TEST(Shadows, AxisPointOffTheAxisIsAnInternalError) {
    // A made-up shadow 40 AU from the Earth: at that scale the surface point cannot be placed on
    // the axis to 1e-9 km, and the kind is refused rather than guessed.
    const ShadowGeometry far =
        shadowGeometry(1737.4, momentFromUt(0.0), {-40.0, -3.0, -1.0}, {0.4, 0.03, 0.01});
    try {
        ADD_FAILURE() << "a kind for a point off the axis: " << solarEclipseKind(far);
    } catch (const AstronomyError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unexpected shadow distance from geoid intersection = ", 0), 0u)
            << e.what();
    }
}

TEST(EclipseSearch, TimesOutOfRangeAreErrors) {
    EXPECT_THROW(findLunarEclipse(std::numeric_limits<std::int64_t>::max()), AstronomyError);
    EXPECT_THROW(findSolarEclipse(std::numeric_limits<std::int64_t>::min()), AstronomyError);
}

// The searches walk lunations numbered from 2000: near the ends of the span they serve they still
// find an eclipse within the year, and beyond it they refuse the moment instead of walking
// lunations that lie far from it.
TEST(EclipseSearch, LunationsServeTenThousandYearsAroundTwoThousand) {
    constexpr double kDaysPerYear = 365.25;
    for (const double years : {-9990.0, 9990.0}) {
        const AstroMoment start = momentFromUt(years * kDaysPerYear);
        EXPECT_LT(findLunarEclipse(start).peak.ut - start.ut, kDaysPerYear) << years;
        EXPECT_LT(findSolarEclipse(start).peak.ut - start.ut, kDaysPerYear) << years;
    }
    for (const double years : {-10100.0, 10100.0}) {
        const AstroMoment start = momentFromUt(years * kDaysPerYear);
        EXPECT_THROW(findLunarEclipse(start), AstronomyError) << years;
        EXPECT_THROW(findSolarEclipse(start), AstronomyError) << years;
        EXPECT_THROW(lunarEclipseOfLunation(static_cast<std::int64_t>(years * 12.37)), AstronomyError) << years;
    }
}

struct AtPhase {
    std::string kind;
    std::int64_t peak = 0;   // ms
    std::int64_t phase = 0;  // ms

    friend bool operator==(const AtPhase&, const AtPhase&) = default;
    friend std::ostream& operator<<(std::ostream& out, const AtPhase& e) {
        return out << e.kind << " peak " << e.peak << " phase " << e.phase;
    }
};

template <typename Result>
AtPhase atPhase(const Result& e) {
    return {e.kind, e.peak.date, e.phase.date};
}

// The eclipses found lunation by lunation are those the search from a moment finds, to the
// millisecond: the lunations passed over without a search for their phase (far from a node, or
// surely beyond the latitude limit there) hold none. The spans lie at the ends of the calendar's
// range, around 2000, and at the ends of the span where the phase's estimate is held to a bound,
// and just beyond it, where every lunation near a node is searched.
TEST(EclipseSearch, LunationsHoldWhatTheSearchFinds) {
    constexpr std::int64_t kLunations = 60;
    for (const std::int64_t first : {-18560, -18530, -14770, -30, 14800, 18500, 18540}) {
        SCOPED_TRACE(first);
        const std::int64_t last = first + kLunations - 1;
        std::vector<AtPhase> lunarByLunation;
        std::vector<AtPhase> solarByLunation;
        for (std::int64_t k = first; k <= last; ++k) {
            if (const auto lunar = lunarEclipseOfLunation(k)) lunarByLunation.push_back(atPhase(*lunar));
            if (const auto solar = solarEclipseOfLunation(k)) solarByLunation.push_back(atPhase(*solar));
        }
        const AstroMoment start = plusDays(moonPhaseOfLunation(first, false), -1.0);
        std::vector<AtPhase> lunarSearched;
        const double lastFull = moonPhaseOfLunation(last, true).ut;
        for (LunarEclipseResult e = findLunarEclipse(start); e.phase.ut <= lastFull; e = findNextLunarEclipse(e.peak)) {
            lunarSearched.push_back(atPhase(e));
        }
        std::vector<AtPhase> solarSearched;
        const double lastNew = moonPhaseOfLunation(last, false).ut;
        for (SolarEclipseResult e = findSolarEclipse(start); e.phase.ut <= lastNew; e = findNextSolarEclipse(e.peak)) {
            solarSearched.push_back(atPhase(e));
        }
        EXPECT_GT(lunarByLunation.size(), 5u);
        EXPECT_EQ(lunarByLunation, lunarSearched);
        EXPECT_EQ(solarByLunation, solarSearched);
    }
}

}  // namespace
}  // namespace zenmora::astronomy
