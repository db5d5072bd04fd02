// Properties of the reckoning over long spans of years, checked day by day.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/arithmetic.hpp"
#include "engine/civil.hpp"
#include "engine/records.hpp"

namespace zenmora::engine {
namespace {

TEST(CalendarProperties, ConversionsInvertEachOtherEveryDay1900To2100AndAtTheEnds) {
    // The ends of the range lie in Tibetan years that begin or end beyond it (933 and 3326).
    const CivilDate spans[][2] = {
        {{807, 1, 1}, {808, 12, 31}}, {{1900, 1, 1}, {2100, 12, 31}}, {{3198, 1, 1}, {3199, 12, 31}}};
    for (const auto& span : spans) {
        for (std::int64_t s = jdnOfCivil(span[0]); s <= jdnOfCivil(span[1]); ++s) {
            const TibetanDate date = tibetanDateOfCivilDay(s);
            ASSERT_EQ(date.westernDate, s);
            ASSERT_FALSE(date.isSkippedDay) << isoOfJdn(s);
            const TibetanDate back =
                describeTibetanDate(date.year, date.month, date.monthObj.isLeapMonth, date.date, date.isLeapDay);
            ASSERT_EQ(back.westernDate, s) << isoOfJdn(s) << " " << date.toString();
            ASSERT_EQ(back.toString(), date.toString());
        }
    }
}

TEST(CalendarProperties, TibetanDatesBeyondTheEndsAreRefused) {
    // The lunar day just before the one of the first supported day, and just after the one of the
    // last (a skipped neighbour shares its civil day and is taken too, so step until it moves).
    struct Case {
        std::int64_t edge;
        int step;
    };
    for (const Case c : {Case{firstSupportedCivilDay(), -1}, Case{lastSupportedCivilDay(), +1}}) {
        const TibetanDate edge = tibetanDateOfCivilDay(c.edge);
        std::int64_t count = lunarDayCount({edge.date, trueMonthCount(edge.year, edge.month, edge.monthObj.isLeapMonth)});
        LunarDay beyond{};
        do {
            count += c.step;
            beyond = lunarDayOfCount(count);
        } while (civilDayOf(beyond) == c.edge);
        const MonthOfCount month = monthOfCount(beyond.monthCount);
        SCOPED_TRACE(edge.toString());
        EXPECT_THROW(describeTibetanDate(month.year, month.month, month.isLeapMonth, beyond.day), std::out_of_range);
    }
    EXPECT_EQ(tibetanDateOfCivilDay(firstSupportedCivilDay()).toString(), "933-12-14");
    EXPECT_THROW(describeTibetanDate(3326, 12, false, 30), std::out_of_range);
    EXPECT_THROW(describeTibetanDate(933, 1, false, 1), std::out_of_range);
}

TEST(CalendarProperties, OneDoubledMonthAtMostAndTheirSpacing1027To2299) {
    std::int64_t previous = -1;
    for (int western = 1027; western <= 2299; ++western) {
        int doubled = 0;
        for (int month = 1; month <= 12; ++month) {
            if (!monthIsDoubled(western + 127, month)) continue;
            ++doubled;
            const std::int64_t s = 12LL * (western - 806) + month;
            if (previous >= 0) {
                const std::int64_t gap = s - previous;
                ASSERT_TRUE(gap == 32 || gap == 33) << western << "-" << month << " gap " << gap;
            }
            previous = s;
        }
        ASSERT_LE(doubled, 1) << western;
    }
}

TEST(CalendarProperties, CivilDayAdvancesByZeroOneOrTwo1027To2299) {
    const std::int64_t first = 30 * trueMonthCount(1027 + 127, 1, true) + 1;
    const std::int64_t last = 30 * trueMonthCount(2300 + 127, 1, true);
    std::int64_t previous = civilDayOf(first - 1);
    int skipped = 0;
    int doubled = 0;
    for (std::int64_t c = first; c <= last; ++c) {
        const std::int64_t j = civilDayOf(c);
        const std::int64_t step = j - previous;
        ASSERT_TRUE(step >= 0 && step <= 2) << c;
        skipped += step == 0;
        doubled += step == 2;
        previous = j;
    }
    const double years = 2300 - 1027;
    EXPECT_NEAR(skipped / years, 14, 1.5);
    EXPECT_NEAR(doubled / years, 8, 1.5);
}

TEST(CalendarProperties, MonthsTileTheCivilCalendar1027To2299) {
    std::int64_t expected = TibetanMonth::make(1027 + 127, 1, true).firstDay;
    for (std::int64_t n = trueMonthCount(1027 + 127, 1, true); n < trueMonthCount(2300 + 127, 1, true); ++n) {
        const MonthOfCount m = monthOfCount(n);
        const TibetanMonth month = TibetanMonth::make(m.year, m.month, m.isLeapMonth);
        ASSERT_EQ(month.firstDay, expected) << month.toString();
        for (const TibetanDate& day : month.getDays()) {
            ASSERT_EQ(day.westernDate, expected) << month.toString() << " day " << day.date;
            ++expected;
        }
        ASSERT_EQ(expected, month.lastDay + 1) << month.toString();
    }
}

// The true date in exact rational arithmetic. Over the common denominator
// 102317040 = lcm(11312, 7560, 24120) every term is an integer:
//   meanDate = 2015501 + (334050 n + 11135 d + 9566) / 11312
//   moon argument x = (253 n + 475 + 126 d) / 126, sun argument x = (390 n + 13 d + 3252) / 402
//   trueDate = meanDate + moonEquation / 60 − sunEquation / 60
std::int64_t exactCivilDay(int d, std::int64_t n) {
    __extension__ using i128 = __int128;
    constexpr i128 kDenominator = 102317040;
    const i128 meanNumerator = 334050 * static_cast<i128>(n) + 11135 * d + 9566;  // over 11312

    const i128 moonX = 253 * static_cast<i128>(n) + 475 + 126 * static_cast<i128>(d);  // over 126
    const std::int64_t moonK = floorDiv(static_cast<std::int64_t>(moonX), 126);
    const std::int64_t moonPhi = static_cast<std::int64_t>(moonX) - 126 * moonK;  // over 126
    const i128 moonEq = moonTable(moonK) * 126 + (moonTable(moonK + 1) - moonTable(moonK)) * moonPhi;

    const i128 sunX = 390 * static_cast<i128>(n) + 13 * d + 3252;  // over 402
    const std::int64_t sunK = floorDiv(static_cast<std::int64_t>(sunX), 402);
    const std::int64_t sunPhi = static_cast<std::int64_t>(sunX) - 402 * sunK;
    const i128 sunEq = sunTable(sunK) * 402 + (sunTable(sunK + 1) - sunTable(sunK)) * sunPhi;

    const i128 fraction = meanNumerator * (kDenominator / 11312) + moonEq * (kDenominator / (126 * 60)) -
                          sunEq * (kDenominator / (402 * 60));
    return 2015501 + floorDiv(static_cast<std::int64_t>(fraction), static_cast<std::int64_t>(kDenominator));
}

TEST(CalendarProperties, DoubleArithmeticMatchesExactRationalsFrom806To3200) {
    const std::int64_t lastMonth = trueMonthCount(3201 + 127, 1, true);
    for (std::int64_t n = 0; n <= lastMonth; ++n) {
        for (int d = 1; d <= 30; ++d) {
            ASSERT_EQ(civilDayOf(d, n), exactCivilDay(d, n)) << "day " << d << " of month count " << n;
        }
    }
    EXPECT_EQ(exactCivilDay(1, 15077), 2460735);
}

}  // namespace
}  // namespace zenmora::engine

namespace zenmora::engine {
namespace {

// The conversion by a bracket over whole years: from day 1 of month 1 of the Tibetan year that
// began the Western year before to that of the year that begins the year after. The engine's
// narrow bracket must find the same lunar day count for every civil day it covers.
std::int64_t lunarDayCountByYearBracket(std::int64_t s) {
    const int w = civilOfJdn(s).year;
    std::int64_t lower = 1 + 30 * trueMonthCount(w + 126, 1, true);
    std::int64_t upper = 1 + 30 * trueMonthCount(w + 128, 1, true);
    std::int64_t jl = civilDayOf(lower);
    std::int64_t ju = civilDayOf(upper);
    while (lower < upper - 1 && jl < ju) {
        const std::int64_t mid = floorDiv(lower + upper, 2);
        const std::int64_t jm = civilDayOf(mid);
        if (jm < s) {
            lower = mid;
            jl = jm;
        } else {
            upper = mid;
            ju = jm;
        }
    }
    return jl == s ? lower : upper;
}

TEST(CalendarProperties, NarrowBracketFindsTheYearBracketsCountEveryDay807To3199) {
    for (std::int64_t s = firstSupportedCivilDay(); s <= lastSupportedCivilDay(); ++s) {
        const TibetanDate date = tibetanDateOfCivilDay(s);
        const LunarDay expected = lunarDayOfCount(lunarDayCountByYearBracket(s));
        const MonthOfCount month = monthOfCount(expected.monthCount);
        ASSERT_EQ(date.date, expected.day) << isoOfJdn(s);
        ASSERT_EQ(date.month, month.month) << isoOfJdn(s);
        ASSERT_EQ(date.year, month.year) << isoOfJdn(s);
        ASSERT_EQ(date.monthObj.isLeapMonth, month.isLeapMonth) << isoOfJdn(s);
        ASSERT_EQ(date.westernDate, s) << isoOfJdn(s);
    }
}

}  // namespace
}  // namespace zenmora::engine
