#include "astronomy/time.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astronomy/constants.hpp"
#include "astronomy/error.hpp"
#include "support.hpp"

namespace zenmora::astronomy {
namespace {

using testing::utcMs;

// The day count of UT at which the decimal year of the ΔT expressions is `year`.
double utOfDecimalYear(double year) { return (year - 2000.0) * constants::kTropicalYearDays + 14.0; }

TEST(Moments, FromInstantCountsDaysFromJ2000) {
    const AstroMoment epoch = momentFromInstant(utcMs(2000, 1, 1, 12));
    EXPECT_EQ(epoch.date, constants::kJ2000Milliseconds);
    EXPECT_EQ(epoch.ut, 0.0);
    EXPECT_NEAR(epoch.tt * 86400.0, 63.85, 0.005);

    const AstroMoment m = momentFromInstant(utcMs(2024, 4, 8, 18, 17));
    EXPECT_DOUBLE_EQ(m.ut, 8864.0 + (6.0 * 60.0 + 17.0) / 1440.0);
    EXPECT_DOUBLE_EQ(m.tt, m.ut + deltaT(m.ut) / 86400.0);
}

TEST(Moments, DayCountKeepsItsFractionWhileTheInstantIsTruncated) {
    const double halfMs = 0.5 / 86400000.0;
    struct Case {
        double ut;
        std::int64_t date;
    };
    const Case cases[] = {
        {halfMs, constants::kJ2000Milliseconds},  // 0.5 ms after J2000
        {1.0 + 3.7 / 86400000.0, constants::kJ2000Milliseconds + 86400000 + 3},
        // Between 1970 and J2000 the instant is positive: truncation goes down.
        {-halfMs, constants::kJ2000Milliseconds - 1},
        // Before 1970 the instant is negative: truncation goes up, toward zero.
        {-10957.5 - 2.5 / 86400000.0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ut);
        const AstroMoment m = momentFromUt(c.ut);
        EXPECT_EQ(m.date, c.date);
        EXPECT_EQ(m.ut, c.ut);
        EXPECT_EQ(m.tt, c.ut + deltaT(c.ut) / 86400.0);
    }
}

TEST(Moments, PlusDaysTakesTheDeltaTOfTheNewMoment) {
    const AstroMoment start = momentFromInstant(utcMs(1900, 1, 1));
    const AstroMoment later = plusDays(start, 365.25 * 150);
    EXPECT_DOUBLE_EQ(later.ut, start.ut + 365.25 * 150);
    EXPECT_NEAR(later.tt - later.ut, deltaT(later.ut) / 86400.0, 1e-11);
    EXPECT_GT(later.tt - later.ut, start.tt - start.ut + 70.0 / 86400.0);

    const AstroMoment back = plusDays(later, -0.25);
    EXPECT_EQ(back.date, later.date - 21600000);
}

TEST(Moments, RefuseTimesThatAreNoMoment) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL,
                          2.0 * kMaxAbsDayCount, -1.5e10};
    for (double ut : bad) {
        SCOPED_TRACE(ut);
        EXPECT_THROW(momentFromUt(ut), AstronomyError);
    }
    EXPECT_THROW(plusDays(momentFromUt(0.0), std::numeric_limits<double>::quiet_NaN()), AstronomyError);
    for (std::int64_t instant : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(instant);
        EXPECT_THROW(momentFromInstant(instant), AstronomyError);
    }
    try {
        momentFromUt(std::numeric_limits<double>::quiet_NaN());
        FAIL() << "a NaN day count made a moment";
    } catch (const AstronomyError& e) {
        EXPECT_STREQ(e.what(), "Time out of range for an astronomical moment: nan days from J2000");
    }
    // The ends of the range are still moments.
    EXPECT_NO_THROW(momentFromUt(kMaxAbsDayCount));
    EXPECT_NO_THROW(momentFromUt(-kMaxAbsDayCount));
}

TEST(DeltaT, ValuesAtListedMoments) {
    struct Case {
        std::int64_t instant;
        double seconds;
        double tolerance;
    };
    const Case cases[] = {
        {utcMs(2000, 1, 1, 12), 63.85, 0.005},
        {utcMs(2025, 1, 1), 74.4, 0.05},
        {utcMs(2100, 1, 1), 202.7, 0.05},
        {utcMs(2150, 1, 1), 328.4, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::minuteText(c.instant));
        EXPECT_NEAR(deltaT(momentFromInstant(c.instant).ut), c.seconds, c.tolerance);
    }
}

// The expressions before 1986 against the published ΔT values they were fitted to (Morrison and
// Stephenson before 1600, the historical record after). A mistyped coefficient shows here.
TEST(DeltaT, HistoricalPiecesFollowThePublishedValues) {
    struct Case {
        double year;
        double seconds;
        double tolerance;
    };
    const Case cases[] = {
        {-1000, 25400, 40}, {-500, 17190, 20}, {0, 10580, 10}, {500, 5710, 5},  {1000, 1570, 5},
        {1500, 200, 2},     {1600, 120, 0.5},  {1700, 9, 0.5}, {1750, 13, 0.5}, {1800, 13.7, 0.3},
        {1850, 7.1, 0.3},   {1900, -2.7, 0.2}, {1910, 10.4, 0.2}, {1920, 21.2, 0.2},
        {1930, 24.0, 0.2},  {1940, 24.3, 0.2}, {1950, 29.1, 0.2}, {1960, 33.1, 0.2}, {1970, 40.2, 0.2},
        {1980, 50.5, 0.2},  {1990, 56.9, 0.2}, {2000, 63.8, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_NEAR(deltaT(utOfDecimalYear(c.year)), c.seconds, c.tolerance);
    }
}

// Each piece takes its lower bound; the published expressions meet within a few tenths of a second,
// and the joins where the extrapolation takes over meet exactly.
TEST(DeltaT, PiecesJoinWithoutAJump) {
    struct Case {
        double year;
        double tolerance;
    };
    const Case cases[] = {{-500, 0.05},  {500, 0.1},   {1600, 0.3},  {1700, 0.2},   {1800, 0.05},
                          {1860, 0.06},  {1900, 0.1},  {1920, 0.02}, {1941, 0.002}, {1961, 0.03},
                          {1986, 0.01},  {2005, 0.06}, {2050, 0.002}, {2150, 1e-6}};
    const double microday = 1e-6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const double ut = utOfDecimalYear(c.year);
        const double below = deltaT(ut - microday);
        const double at = deltaT(ut);
        EXPECT_NEAR(at, below, c.tolerance);
        // Each side is steady over a day: ΔT changes by less than 0.05 s a day anywhere here.
        EXPECT_NEAR(deltaT(ut - 1.0), below, 0.05);
        EXPECT_NEAR(deltaT(ut + 1.0), at, 0.05);
    }
    EXPECT_NEAR(deltaT(utOfDecimalYear(2150.0)), 328.48, 1e-9);
    // The lower bound belongs to the later piece: 1986.0 is 63.86 + … at u = −14, not 1961's.
    EXPECT_NEAR(deltaT(utOfDecimalYear(1986.0)),
                63.86 - 0.3345 * 14 - 0.060374 * 196 - 0.0017275 * 2744 + 0.000651814 * 38416 -
                    0.00002373599 * 537824,
                1e-9);
}

}  // namespace
}  // namespace zenmora::astronomy
