#include "astronomy/search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "astronomy/error.hpp"
#include "astronomy/moon.hpp"
#include "support.hpp"

namespace zenmora::astronomy {
namespace {

using testing::minuteText;
using testing::utcMs;

TEST(QuadraticStep, CrossingsWithinTheInterval) {
    struct Case {
        const char* name;
        double f1, fm, f2;
        std::optional<double> x;
        double slope;
    };
    const Case cases[] = {
        {"straight line", -1.0, 0.5, 2.0, -1.0 / 3.0, 1.5},
        {"straight line crossing outside", 1.0, 2.0, 3.0, std::nullopt, 0.0},
        {"flat", 1.0, 1.0, 1.0, std::nullopt, 0.0},
        {"parabola x² − 0.25, two crossings", 0.75, -0.25, 0.75, std::nullopt, 0.0},
        {"parabola x² + 1, none", 2.0, 1.0, 2.0, std::nullopt, 0.0},
        {"parabola touching zero", 1.0, 0.0, 1.0, std::nullopt, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto step = quadraticRootStep(c.f1, c.fm, c.f2);
        ASSERT_EQ(step.has_value(), c.x.has_value());
        if (step) {
            EXPECT_DOUBLE_EQ(step->x, *c.x);
            EXPECT_DOUBLE_EQ(step->slope, c.slope);
        }
    }
    // f(x) = x² + x − 0.75 crosses at 0.5 (and at −1.5, outside): slope 2x + 1 = 2 there.
    const auto step = quadraticRootStep(-0.75, -0.75, 1.25);
    ASSERT_TRUE(step.has_value());
    EXPECT_DOUBLE_EQ(step->x, 0.5);
    EXPECT_DOUBLE_EQ(step->slope, 2.0);
}

TEST(AscendingRoot, FindsRisingCrossings) {
    const AstroMoment t1 = momentFromUt(100.0);
    const AstroMoment t2 = momentFromUt(101.0);
    int calls = 0;
    const auto line = [&calls](const AstroMoment& t) {
        ++calls;
        return t.ut - 100.3;
    };
    const auto root = findAscendingRoot(line, t1, t2);
    ASSERT_TRUE(root.has_value());
    EXPECT_NEAR(root->ut, 100.3, 1.0 / 86400.0);
    EXPECT_LT(calls, 8);  // a quadratic step lands on a line at once

    const auto curve = [](const AstroMoment& t) { return std::sin(3.0 * (t.ut - 100.0)) - 0.5; };
    const auto curveRoot = findAscendingRoot(curve, t1, t2, 0.1);
    ASSERT_TRUE(curveRoot.has_value());
    EXPECT_NEAR(curveRoot->ut, 100.0 + std::asin(0.5) / 3.0, 0.1 / 86400.0);

    // No crossing within the bracket is no root.
    EXPECT_FALSE(findAscendingRoot([](const AstroMoment& t) { return t.ut - 101.2; }, t1, t2));
    EXPECT_FALSE(findAscendingRoot([](const AstroMoment& t) { return t.ut - 99.9; }, t1, t2));
    EXPECT_FALSE(findAscendingRoot([](const AstroMoment&) { return 1.0; }, t1, t2));
}

TEST(AscendingRoot, GivesUpAfterItsIterationLimit) {
    // A step gives the quadratic steps nothing to work with: only halving helps, 17 times for a
    // second within a day.
    const auto step = [](const AstroMoment& t) { return t.ut < 0.123456 ? -1.0 : 1.0; };
    EXPECT_TRUE(findAscendingRoot(step, momentFromUt(0.0), momentFromUt(1.0)).has_value());
    try {
        findAscendingRoot(step, momentFromUt(0.0), momentFromUt(1.0), 1.0, 10);
        FAIL() << "the search went on past its limit";
    } catch (const AstronomyError& e) {
        EXPECT_STREQ(e.what(), "Excessive iteration in Search()");
    }
}

TEST(MoonPhase, NextPhasesWithinTheirLimit) {
    const AstroMoment start = momentFromInstant(utcMs(2025, 1, 1));
    EXPECT_FALSE(findMoonPhase(0.0, start, 10.0).has_value());  // new moon on the 29th

    struct Case {
        double targetDeg;
        const char* minute;
    };
    const Case cases[] = {
        {0.0, "2025-01-29 12:36"},
        {90.0, "2025-01-06 23:56"},
        {180.0, "2025-01-13 22:27"},
        {270.0, "2025-01-21 20:31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetDeg);
        const auto phase = findMoonPhase(c.targetDeg, start, 40.0);
        ASSERT_TRUE(phase.has_value());
        EXPECT_EQ(minuteText(phase->date), c.minute);
        const double off = moonSunLongitudeDifference(*phase) - c.targetDeg;
        EXPECT_NEAR(off > 180.0 ? off - 360.0 : off, 0.0, 1e-4);
    }
}

TEST(MoonPhase, StartingNearAPhase) {
    const AstroMoment fullMoon = *findMoonPhase(180.0, momentFromInstant(utcMs(2025, 1, 1)), 40.0);
    // A little before it: that very full moon, though its estimate lies within the window's
    // reach back.
    for (double hoursBefore : {0.01, 1.0, 20.0}) {
        SCOPED_TRACE(hoursBefore);
        const auto found = findMoonPhase(180.0, plusDays(fullMoon, -hoursBefore / 24.0), 40.0);
        ASSERT_TRUE(found.has_value());
        EXPECT_NEAR(found->ut, fullMoon.ut, 0.2 / 86400.0);
    }
    // Just after it: the next one, a lunation later (published: 2025-02-12 13:53 UTC).
    const auto next = findMoonPhase(180.0, plusDays(fullMoon, 1.0 / 24.0), 40.0);
    ASSERT_TRUE(next.has_value());
    EXPECT_NEAR(static_cast<double>(next->date - utcMs(2025, 2, 12, 13, 53, 30)), 0.0, 60000.0);
}

// A phase found from its lunation number is the one the search from a moment before it finds, at
// both ends of the supported range and in its middle; consecutive lunations neither skip nor
// repeat a phase.
TEST(MoonPhase, PhasesOfLunationsMatchTheSearchFromAMoment) {
    const std::int64_t starts[] = {utcMs(807, 1, 1), utcMs(2024, 12, 1), utcMs(3199, 6, 1)};
    for (const std::int64_t start : starts) {
        const std::int64_t first = lunationFrom(momentFromInstant(start), 0.0);
        std::optional<AstroMoment> previous;
        for (std::int64_t k = first; k < first + 14; ++k) {
            for (const bool full : {false, true}) {
                const AstroMoment phase = moonPhaseOfLunation(k, full);
                const auto searched = findMoonPhase(full ? 180.0 : 0.0, plusDays(phase, -2.0), 40.0);
                ASSERT_TRUE(searched) << k;
                EXPECT_LT(std::fabs(searched->ut - phase.ut) * 86400.0, 0.2)
                    << "lunation " << k << (full ? " full" : " new");
                if (previous) {
                    const double gap = phase.ut - previous->ut;
                    EXPECT_GT(gap, 13.5) << "lunation " << k;
                    EXPECT_LT(gap, 16.0) << "lunation " << k;
                }
                previous = phase;
            }
        }
    }
    // Lunation 0 is the new moon of 6 January 2000; 310 that of 29 January 2025.
    EXPECT_EQ(minuteText(moonPhaseOfLunation(0, false).date), "2000-01-06 18:14");
    EXPECT_EQ(minuteText(moonPhaseOfLunation(310, false).date), "2025-01-29 12:36");
    EXPECT_EQ(minuteText(moonPhaseOfLunation(309, true).date), "2025-01-13 22:27");
}

}  // namespace
}  // namespace zenmora::astronomy
