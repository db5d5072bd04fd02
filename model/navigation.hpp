// The steps the calendar's views take through time: to another day, to another month. Each step
// stays inside the years the calendar covers; a step past either end answers nothing, so a view
// stays where it is instead of asking for days the calendar cannot name.
#pragma once

#include <optional>
#include <string_view>

#include "engine/civil.hpp"
#include "model/records.hpp"

namespace zenmora::model {

struct YearMonth {
    int year = 1970;
    int month = 1;  // 1..12

    friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

// The civil date of an IsoDate of the covered years; nothing for any other text (another form, a
// date that does not exist, a year outside the range).
std::optional<engine::CivilDate> supportedDate(std::string_view day);

// The date n days after day (n may be negative), when both are covered.
std::optional<IsoDate> shiftDay(std::string_view day, int n);

// The month n months after the given one, across year ends (December + 1 is January of the next
// year), when the given month is a month 1..12 of a covered year and the result is covered too.
std::optional<YearMonth> shiftMonth(int year, int month, int n);

}  // namespace zenmora::model
