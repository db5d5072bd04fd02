// Which Tibetan days are practice days and festivals, and which favour cutting one's hair.
// Everything here is keyed by the Tibetan month and day numbers alone.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace zenmora::model {

// The annual entry of (month, day) first, when there is one, then the monthly entry of the day.
// A doubled month repeats the annual entries of its number in both its leap and main month.
std::vector<Observance> observancesOn(int tibetanMonth, int tibetanDay);

// The filters the reminders and the calendar feed offer.
inline constexpr std::string_view kFilterAll = "all";
inline constexpr std::string_view kFilterTsog = "tsog";
inline constexpr std::string_view kFilterFestivals = "festivals";

bool isObservanceFilter(std::string_view name);

// Whether the observance passes the named filter. The name must be one of the three filters;
// any other name passes nothing (callers replace unknown stored names with "all" first).
bool observanceMatches(std::string_view filter, const Observance& observance);

std::vector<Observance> filterObservances(const DayRecord& record, std::string_view filter);

// None for a day number outside 1..30.
std::optional<HaircutAdvice> haircutAdvice(int tibetanDay);

}  // namespace zenmora::model
