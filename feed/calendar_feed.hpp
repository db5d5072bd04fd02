// The calendar feed: an iCalendar document with one all-day event per practice day or festival
// of a span of Western years, in one language, for calendar applications to subscribe to.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace zenmora::feed {

struct FeedOptions {
    std::string_view filter = "all";  // "all", "tsog" or "festivals"
    int fromYear = 0;                  // Western years, both included
    int toYear = 0;
    std::string_view language = "uk";
    bool eclipses = false;      // add the eclipses, as timed events at their peak in UTC
    std::int64_t stampMs = 0;   // when the feed is made (DTSTAMP), ms since 1970-01-01 UTC
};

struct YearSpan {
    int fromYear = 0;
    int toYear = 0;
};

// The years a feed covers when they are not given: from this year, and three years from the first,
// as far as the calendar goes. Given years are taken as they are (calendarFeed checks them).
YearSpan feedSpan(int thisYear, std::optional<int> fromYear, std::optional<int> toYear);

// A civil day that gets an event: its observances that pass the filter, in the record's order.
struct FeedDay {
    std::int64_t jdn = 0;
    model::DayFacts facts;
    std::vector<model::Observance> observances;
};

// The days of the span with at least one observance that passes the filter, in date order.
// Throws std::invalid_argument for an unknown filter or a span that runs backwards, and
// std::out_of_range for years outside those the calendar covers.
std::vector<FeedDay> feedDays(std::string_view filter, int fromYear, int toYear);

// The event's UID: the date and the observance keys, the same in every language, run and version
// ("20250314-chotrul+full-moon@zenmora").
std::string eventUid(const FeedDay& day);

// The whole document, lines folded and ended by CRLF. Throws as feedDays does, and
// std::invalid_argument for an unsupported language.
std::string calendarFeed(const FeedOptions& options);

// The same document in parts, a year's events at a time, so that a feed of centuries never sits
// whole in memory. Throws before the first part for what calendarFeed refuses.
void writeCalendarFeed(const FeedOptions& options, const std::function<void(std::string_view)>& sink);

}  // namespace zenmora::feed
