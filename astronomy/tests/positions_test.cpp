#include <gtest/gtest.h>

#include <cmath>

#include "astronomy/constants.hpp"
#include "astronomy/frames.hpp"
#include "astronomy/lunar_series.hpp"
#include "astronomy/moon.hpp"
#include "astronomy/sun.hpp"
#include "support.hpp"

namespace zenmora::astronomy {
namespace {

using testing::utcMs;

// Minutes before the total solar eclipse of 2024-04-08.
TEST(Moon, PositionBeforeTheEclipseOf2024) {
    const AstroMoment t = momentFromInstant(utcMs(2024, 4, 8, 18, 17));
    const MoonEcliptic moon = moonEclipticOfDate(t);
    EXPECT_NEAR(moon.lon * constants::kDegreesPerRadian, 19.36, 0.005);
    EXPECT_NEAR(moon.lat * constants::kDegreesPerRadian, 0.346, 0.0005);
    EXPECT_NEAR(moon.distanceAu * constants::kKmPerAu, 359792.0, 1.0);
    EXPECT_NEAR(moonEclipticLatitude(t), moon.lat * constants::kDegreesPerRadian, 1e-12);
    EXPECT_NEAR(moonSunLongitudeDifference(t), 359.957, 0.0005);

    const Vector3 vector = geocentricMoon(t);
    EXPECT_NEAR(length(vector), moon.distanceAu, 1e-15);
    EXPECT_EQ(vector.time.date, t.date);
}

TEST(Moon, SeriesHoldsThePublishedTerms) {
    ASSERT_EQ(kLunarMainTerms.size(), 104u);
    ASSERT_EQ(kLunarLatitudeTerms.size(), 10u);
    const LunarMainTerm& largest = kLunarMainTerms[7];
    EXPECT_EQ(largest.cL, 22639.500);
    EXPECT_EQ(largest.cP, 186.5398);
    EXPECT_EQ(largest.p, 1);
    EXPECT_EQ(kLunarLatitudeTerms[0].cN, -526.069);
    EXPECT_EQ(kLunarLatitudeTerms[0].s, -2);
    // The multipliers stay within the sizes of the argument tables: l ±4, l′ ±3, F ±4, D ±6.
    for (const LunarMainTerm& term : kLunarMainTerms) {
        EXPECT_LE(std::abs(term.p), 4);
        EXPECT_LE(std::abs(term.q), 3);
        EXPECT_LE(std::abs(term.r), 4);
        EXPECT_LE(std::abs(term.s), 6);
    }
}

// The ecliptic longitude difference names the phases; full and new moons of 2025 (UTC, from the
// published phase tables) sit where it crosses 180 and 0.
TEST(Moon, LongitudeDifferenceAtPublishedPhases) {
    struct Case {
        std::int64_t instant;
        double expectedDeg;
    };
    const Case cases[] = {
        {utcMs(2025, 1, 13, 22, 27), 180.0},
        {utcMs(2025, 1, 29, 12, 36), 0.0},
        {utcMs(2025, 3, 14, 6, 55), 180.0},
        {utcMs(2025, 9, 21, 19, 54), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::minuteText(c.instant));
        double d = moonSunLongitudeDifference(momentFromInstant(c.instant)) - c.expectedDeg;
        if (d > 180.0) d -= 360.0;
        // The Moon gains half a degree on the Sun in an hour: a minute is 0.0085°.
        EXPECT_NEAR(d, 0.0, 0.0085);
    }
}

// At the March equinox of 2024 (03:06 UTC) the apparent Sun crosses longitude 0; the geometric
// Sun is ahead of it by the aberration, 20.5″.
TEST(Sun, LongitudeAtTheEquinox) {
    const AstroMoment t = momentFromInstant(utcMs(2024, 3, 20, 3, 6));
    double lon = trueEclipticOfDate(geocentricSun(t, LightTime::Ignored)).lonDeg;
    if (lon > 180.0) lon -= 360.0;
    EXPECT_NEAR(lon * 3600.0, 20.5, 5.0);
}

// The Earth's distance from the Sun stays between perihelion and aphelion, so the Sun's light
// time stays between about 491 and 507 s; the corrected Sun is the Earth's position when the
// light left, as the solver settles it.
TEST(Sun, LightTimeOverTwoCenturies) {
    double nearest = 2.0;
    double farthest = 0.0;
    for (double ut = -36525.0; ut <= 36525.0; ut += 3.7) {
        const AstroMoment t = momentFromUt(ut);
        const double distance = length(earthHeliocentric(t));
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
    }
    EXPECT_GT(nearest, 0.983);
    EXPECT_LT(nearest, 0.984);
    EXPECT_GT(farthest, 1.016);
    EXPECT_LT(farthest, 1.017);

    const AstroMoment t = momentFromInstant(utcMs(2024, 4, 8, 18, 17));
    const Vector3 apparent = geocentricSun(t, LightTime::Corrected);
    const double lightTimeDays = length(apparent) / constants::kSpeedOfLightAuPerDay;
    EXPECT_GT(lightTimeDays * 86400.0, 491.0);
    EXPECT_LT(lightTimeDays * 86400.0, 507.0);
    const Vec3 whenLeft = -earthHeliocentric(plusDays(t, -lightTimeDays));
    EXPECT_NEAR(length(whenLeft - apparent), 0.0, 1e-12);
    // The Earth moves about 0.0001 AU in the light time.
    const double shift = length(apparent - geocentricSun(t, LightTime::Ignored));
    EXPECT_GT(shift, 0.9e-4);
    EXPECT_LT(shift, 1.1e-4);
}

}  // namespace
}  // namespace zenmora::astronomy
