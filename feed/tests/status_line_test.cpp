/*
 * Checks the search for the next practice day, the status line built from it and the JSON made for
 * waybar, on real dates of the calendar. recordOf and lineOf put the calls together as a caller
 * would: facts, record, search, then the line. Texts are compared in whole, so the order of the
 * tooltip's lines is fixed here as well.
 */
#include "feed/status_line.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/calendar.hpp"
#include "model/time_zone.hpp"

namespace zenmora::feed {
namespace {

// The day is passed as its own today, so the record is the one seen on that very day.
model::DayRecord recordOf(const std::string& day) { return model::dayRecord(model::dayFacts(day, day)); }

StatusLine lineOf(const std::string& day, std::string_view language) {
    // The zone is set on the model and not passed to the calls that follow, so it has to come
    // before them.
    model::setTimeZone("UTC");
    const auto t = i18n::makeTranslator(language);
    // The search starts tomorrow; otherwise the tooltip of a practice day would name that same day
    // as the one coming up.
    return statusLine(recordOf(day), nextPracticeDay(day, "all", Counting::fromTomorrow), t);
}

TEST(StatusLine, ClassAndAltFollowTheDaysObservances) {
    struct Case {
        const char* day;
        const char* text;
        const char* cssClass;
        const char* alt;
    };
    // The text differs as well as the class: a practice without a short name still leaves its dot,
    // "8 ·", while a plain day is the bare number.
    const Case cases[] = {
        {"2025-03-14", "15 · Chotrul", "festival", "chotrul"},
        {"2025-02-28", "1 · Losar", "festival", "losar"},  // after the moved new moon, the festival decides
        {"2025-03-09", "10 · tsok", "practice", "tsog"},
        {"2025-06-21", "26 · tsok", "practice", "tsog"},  // the skipped 25th's Dakini Day
        {"2025-03-07", "8 ·", "practice", "practice"},
        {"2025-03-11", "12", "plain", "plain"},
        {"2025-04-16", "18", "plain", "plain"},  // the second of a doubled day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const auto line = lineOf(c.day, "en");
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.cssClass, c.cssClass);
        EXPECT_EQ(line.alt, c.alt);
    }
}

TEST(StatusLine, TooltipTellsTheDayAndTheNextPracticeDay) {
    EXPECT_EQ(lineOf("2025-03-13", "en").tooltip,
              "13 March 2025 · Thursday\n"
              "Tibetan date: \u0F21\u0F24 14 · Dawa Dangpo (month 1) · Wood Snake year · 2152\n"
              "Coming up: 14 March — Chotrul Düchen · Full Moon — Buddha Amitābha (tomorrow)");
    // A day with everything to tell: the observances come before the eclipse, and the next
    // practice day closes the tooltip.
    EXPECT_EQ(lineOf("2025-03-14", "uk").tooltip,
              "14 березня 2025 · пʼятниця\n"
              "Тибетська дата: \u0F21\u0F25 15 · Дава Данґпо (1-й місяць) · рік Дерева Змії · 2152\n"
              "Чотрул Дучен\n"
              "Повня — Будда Амітабга\n"
              "\u25CD повне місячне затемнення\n"
              "Найближчі дні практик: 24 березня — День дакінь (за 10 днів)");
    // The last day the calendar covers has nothing after it to tell.
    const auto last = lineOf("3199-12-31", "en").tooltip;
    EXPECT_EQ(last.find("Coming up"), std::string::npos) << last;
}

TEST(NextPracticeDay, FirstDayWithAPassingObservance) {
    struct Case {
        const char* today;
        const char* filter;
        Counting counting;
        const char* day;  // empty: none
        int daysAhead;
    };
    // daysAhead is a plain difference of civil days: from 15 March to 11 June is 16 + 30 + 31 + 11
    // = 88. Both empty results come from the end of the calendar, not from the 400-day limit.
    const Case cases[] = {
        {"2025-03-13", "all", Counting::fromToday, "2025-03-14", 1},
        {"2025-03-14", "all", Counting::fromToday, "2025-03-14", 0},
        {"2025-03-14", "all", Counting::fromTomorrow, "2025-03-24", 10},
        {"2025-03-14", "tsog", Counting::fromToday, "2025-03-24", 10},
        {"2025-03-15", "festivals", Counting::fromToday, "2025-06-11", 88},
        {"2025-11-12", "festivals", Counting::fromToday, "2026-02-18", 98},  // Lhabab to Losar
        {"3199-12-31", "all", Counting::fromTomorrow, "", 0},
        {"3199-12-20", "festivals", Counting::fromToday, "", 0},  // the calendar ends before the next one
    };
    model::setTimeZone("UTC");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.today) + " " + c.filter);
        const auto next = nextPracticeDay(c.today, c.filter, c.counting);
        // Stops at a mismatch, so the continue below skips just the cases that expect no day, and
        // next is not read when empty.
        ASSERT_EQ(next.has_value(), *c.day != '\0');
        if (!next) continue;
        EXPECT_EQ(next->record.iso, c.day);
        EXPECT_EQ(next->daysAhead, c.daysAhead);
        EXPECT_FALSE(next->observances.empty());
    }
    // 14 March also has a full moon; it belongs to the day's record but not to the observances
    // that passed.
    EXPECT_EQ(nextPracticeDay("2025-03-13", "festivals")->observances.size(), 1u) << "only Chotrul passes";
    EXPECT_THROW(nextPracticeDay("2025-03-13", "monthly"), std::invalid_argument);
    EXPECT_THROW(nextPracticeDay("13.03.2025", "all"), std::invalid_argument);
    // A well-formed date outside the calendar has its own exception type, apart from text that is
    // no date.
    EXPECT_THROW(nextPracticeDay("3200-01-01", "all"), std::out_of_range);
}

TEST(WaybarJson, OneObjectWithMarkupEscaped) {
    // Each escaping has its own characters: markup escaping changes <, > and &, JSON escaping the
    // quotes and the line end.
    const StatusLine line{"8 · <b>&", "line one\nline \"two\"", "practice", "practice"};
    EXPECT_EQ(waybarJson(line),
              R"({"text":"8 · &lt;b&gt;&amp;","tooltip":"line one\nline \"two\"","class":"practice","alt":"practice"})");
}

}  // namespace
}  // namespace zenmora::feed
