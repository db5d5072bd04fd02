// The calendar in status bars and scripts: the next practice day, and today's line for a status
// bar such as waybar's custom module (text, tooltip, class, alt).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/translator.hpp"
#include "model/records.hpp"

namespace zenmora::feed {

struct PracticeDay {
    model::DayRecord record;
    std::vector<model::Observance> observances;  // those that pass the filter, in the record's order
    std::int64_t daysAhead = 0;                  // from today
};

// How far the search looks: the longest gap between festivals is a few months.
inline constexpr int kPracticeDaySearchDays = 400;

enum class Counting { fromToday, fromTomorrow };

// The first civil day from today on (or from tomorrow on) with an observance that passes the
// filter, within kPracticeDaySearchDays and the years the calendar covers; none when there is
// none. Throws std::invalid_argument for an unknown filter or a text that is not a date, and
// std::out_of_range for a today outside the calendar's years.
std::optional<PracticeDay> nextPracticeDay(std::string_view today, std::string_view filter,
                                           Counting counting = Counting::fromToday);

// "16 March — Dharma Protectors' Day (in 2 days)": the date, the titles and the countdown.
std::string practiceDayText(const i18n::Translator& t, const PracticeDay& day);

struct StatusLine {
    std::string text;     // the menu-bar title: "15 · Chotrul"
    std::string tooltip;  // the date, the Tibetan date, the observances, the next practice day
    std::string_view cssClass;  // "festival", "practice" or "plain"
    std::string alt;      // the festival's key, "tsog", "practice" or "plain"
};

// Today's line. `next` is the next practice day after today, when there is one.
StatusLine statusLine(const model::DayRecord& today, const std::optional<PracticeDay>& next,
                      const i18n::Translator& t);

// The line as waybar's custom module reads it with "return-type": "json": one JSON object,
// no line end. Waybar reads text and tooltip as Pango markup, so &, < and > are escaped.
std::string waybarJson(const StatusLine& line);

}  // namespace zenmora::feed
