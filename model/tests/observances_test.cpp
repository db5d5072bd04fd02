/*
 * Pins down which observances fall on a lunar day, how the filters choose among them, and which
 * days suit a haircut. The lookups are compared as text: keysOf joins the keys in the order
 * returned, so a wrong order fails a case just as a missing entry does. The filter test first
 * gathers the distinct observances of a whole year through observancesOn, then puts each to
 * observanceMatches. Days run from 1 to 30, and the cases also step just outside that range.
 */
#include "model/observances.hpp"

#include <gtest/gtest.h>

#include "model/tests/observance_keys.hpp"

#include <string>

namespace zenmora::model {
namespace {

using testing::keysOf;

// On 1/15 the annual "chotrul" must come before the monthly "full-moon". Days 0 and 31 and month
// 13 give an empty list, as does a plain day such as 2/6.
TEST(Observances, AnnualEntryBeforeMonthlyEntry) {
    struct Case {
        int month, day;
        const char* keys;
    };
    const Case cases[] = {
        {1, 15, "chotrul full-moon"}, {4, 15, "saga-dawa full-moon"}, {1, 1, "losar"},
        {9, 22, "lhabab"},            {6, 4, "chokhor"},              {3, 15, "full-moon"},
        {2, 6, ""},                   {7, 8, "medicine-buddha"},      {12, 10, "guru-rinpoche"},
        {5, 25, "dakini"},            {11, 29, "protectors"},         {2, 0, ""},
        {9, 15, "full-moon"},         {6, 31, ""},                    {13, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keysOf(observancesOn(c.month, c.day)), c.keys) << c.month << "-" << c.day;
    }
    // Day 30 has the same single entry in all twelve months.
    for (int month = 1; month <= 12; ++month) EXPECT_EQ(keysOf(observancesOn(month, 30)), "new-moon");
    EXPECT_EQ(observancesOn(1, 1).front().kind, "losar");
    EXPECT_EQ(observancesOn(4, 15).front().kind, "duchen");
    EXPECT_EQ(observancesOn(4, 15).back().kind, "monthly");
}

TEST(Observances, FiltersPassTheirKeys) {
    const char* all[] = {"medicine-buddha", "guru-rinpoche", "full-moon", "dakini", "protectors",
                         "new-moon",        "losar",         "chotrul",   "saga-dawa", "chokhor", "lhabab"};
    std::vector<Observance> every;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 30; ++day) {
            for (const auto& o : observancesOn(month, day)) {
                // Monthly entries come round twelve times, so only the first copy is kept; the
                // size check below then counts distinct observances, eleven in all.
                if (std::find(every.begin(), every.end(), o) == every.end()) every.push_back(o);
            }
        }
    }
    ASSERT_EQ(every.size(), std::size(all));
    for (const auto& o : every) {
        const std::string key(o.key);
        // The two flags are worked out from the key alone, so the test does not lean on the kind
        // field that the records carry.
        const bool festival = key == "losar" || key == "chotrul" || key == "saga-dawa" || key == "chokhor" ||
                              key == "lhabab";
        const bool tsog = key == "guru-rinpoche" || key == "dakini";
        EXPECT_TRUE(observanceMatches("all", o)) << key;
        EXPECT_EQ(observanceMatches("festivals", o), festival) << key;
        EXPECT_EQ(observanceMatches("tsog", o), tsog) << key;
        EXPECT_FALSE(observanceMatches("ALL", o)) << "filter names are exact";
    }
}

TEST(Observances, FilterKeepsRecordOrder) {
    DayRecord record;
    // The festival stands between two monthly entries, so a filter that sorted or grouped its
    // result would fail the "all" case.
    record.observances = {{"new-moon", "monthly"}, {"losar", "losar"}, {"dakini", "monthly"}};
    EXPECT_EQ(keysOf(filterObservances(record, "all")), "new-moon losar dakini");
    EXPECT_EQ(keysOf(filterObservances(record, "festivals")), "losar");
    EXPECT_EQ(keysOf(filterObservances(record, "tsog")), "dakini");
    const DayRecord empty;
    for (const char* filter : {"all", "tsog", "festivals"}) {
        EXPECT_TRUE(filterObservances(empty, filter).empty()) << filter;
    }
}

TEST(Haircut, TenUnfavourableDays) {
    const int unfavourable[] = {1, 2, 7, 12, 16, 18, 21, 25, 28, 29};
    for (int day = 1; day <= 30; ++day) {
        // True when the day is not in the list, which leaves twenty of the thirty days favourable.
        const bool expected = std::find(std::begin(unfavourable), std::end(unfavourable), day) ==
                              std::end(unfavourable);
        const auto advice = haircutAdvice(day);
        // Stops the test here when there is no advice, since the next lines dereference it.
        ASSERT_TRUE(advice.has_value()) << day;
        EXPECT_EQ(advice->day, day);
        EXPECT_EQ(advice->favourable, expected) << day;
    }
    EXPECT_FALSE(haircutAdvice(0).has_value());
    EXPECT_FALSE(haircutAdvice(31).has_value());
    EXPECT_FALSE(haircutAdvice(-5).has_value());
}

}  // namespace
}  // namespace zenmora::model
