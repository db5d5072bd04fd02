/*
 * Checks the steps by which a view moves through the calendar: reading a date, shifting it by days
 * and shifting a month. In these tables bad input and results outside the years 807 to 3199 give
 * an empty optional, where the calendar's own functions throw.
 */
#include "model/navigation.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace zenmora::model {
namespace {

TEST(Navigation, SupportedDatesAreRealDatesOfTheCoveredYears) {
    struct Case {
        const char* text;
        std::optional<engine::CivilDate> date;
    };
    // The form is strict: two-digit month and day, and nothing after them. "+025-03-01" has the
    // right length and its dashes in place, so only a check that the year is all digits turns it
    // down.
    const Case cases[] = {
        {"2025-03-01", engine::CivilDate{2025, 3, 1}},
        {"0807-01-01", engine::CivilDate{807, 1, 1}},
        {"3199-12-31", engine::CivilDate{3199, 12, 31}},
        {"2024-02-29", engine::CivilDate{2024, 2, 29}},
        {"0806-12-31", std::nullopt},
        {"3200-01-01", std::nullopt},
        {"2025-02-29", std::nullopt},
        {"2025-3-1", std::nullopt},
        {"2025-03-01 ", std::nullopt},
        {"+025-03-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(supportedDate(c.text), c.date);
    }
}

TEST(Navigation, DayStepsCrossMonthAndYearEndsAndStopAtTheRange) {
    struct Case {
        const char* from;
        int n;
        std::optional<IsoDate> to;
    };
    // The extreme steps must end in an empty result and not in an overflow that wraps round to
    // some plausible date.
    const Case cases[] = {
        {"2025-12-31", 1, "2026-01-01"},
        {"2026-01-01", -1, "2025-12-31"},
        {"2024-02-28", 1, "2024-02-29"},
        {"2025-03-10", -7, "2025-03-03"},
        {"3199-12-31", 0, "3199-12-31"},
        {"3199-12-31", 1, std::nullopt},
        {"3199-12-25", 7, std::nullopt},
        {"0807-01-01", -1, std::nullopt},
        {"0807-01-02", -1, "0807-01-01"},
        {"2025-02-30", 1, std::nullopt},
        {"2025-01-01", INT_MAX, std::nullopt},
        {"2025-01-01", INT_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.n));
        const auto to = shiftDay(c.from, c.n);
        // Stopping here when only one side has a date keeps the dereference of c.to below valid.
        ASSERT_EQ(to.has_value(), c.to.has_value());
        // The date as the engine writes it, whatever it does with the years before 1000.
        if (to) {
            EXPECT_EQ(*to, engine::isoOfCivil(*engine::parseIsoDate(*c.to)));
        }
    }
}

TEST(Navigation, MonthStepsCrossYearEndsAndStopAtTheRange) {
    struct Case {
        int year, month, n;
        std::optional<YearMonth> to;
    };
    // Counting months from year 0, March 2025 is 2025 * 12 + 2 = 24302; minus 27 is 24275, which
    // is 2022 * 12 + 11, December 2022. The start must be valid too: 806-12 plus one and month 13
    // minus one would both land on good months, yet are refused.
    const Case cases[] = {
        {2025, 12, 1, YearMonth{2026, 1}},
        {2025, 1, -1, YearMonth{2024, 12}},
        {2025, 3, 12, YearMonth{2026, 3}},
        {2025, 3, -12, YearMonth{2024, 3}},
        {2025, 3, -27, YearMonth{2022, 12}},
        {3199, 12, 1, std::nullopt},
        {3199, 11, 1, YearMonth{3199, 12}},
        {3199, 5, 12, std::nullopt},
        {807, 1, -1, std::nullopt},
        {807, 2, -1, YearMonth{807, 1}},
        {806, 12, 1, std::nullopt},
        {2025, 0, 1, std::nullopt},
        {2025, 13, -1, std::nullopt},
        {2025, 6, INT_MAX, std::nullopt},
        {2025, 6, INT_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + " " + std::to_string(c.n));
        EXPECT_EQ(shiftMonth(c.year, c.month, c.n), c.to);
    }
}

}  // namespace
}  // namespace zenmora::model
