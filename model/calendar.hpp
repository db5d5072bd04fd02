// What every view asks about civil days of the configured zone: day records, the lists of a
// month, a week, a year and the coming practice days, today, and the year label. Records are made
// afresh on every call; only the eclipse tables are cached (eclipse_calendar.hpp).
//
// Operations that take an IsoDate throw std::invalid_argument for a text that is not an existing
// date, and std::out_of_range for a date outside the years the calendar covers. Lists stop at the
// ends of that range: the first and last weeks are shorter, the coming days end on 3199-12-31.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "model/time_zone.hpp"

namespace zenmora::model {

// The civil date of the instant in the zone (the configured one when none is given); an unknown
// zone counts as UTC.
IsoDate isoInZone(std::int64_t instantMs, std::string_view zone);
IsoDate isoInZone(std::int64_t instantMs);

IsoDate todayIso();

// The first instant after `instantMs` whose civil date in the zone (the configured one when none
// is given) differs from the instant's own: the next local midnight, or the change of offset at
// which the date jumps ahead or goes back (a skipped or repeated hour over midnight, a zone moving
// across the date line). A change of offset that keeps the date is passed over. Whole seconds, as
// offsets and midnights both fall on them.
std::int64_t nextDateChange(std::int64_t instantMs, std::string_view zone);
std::int64_t nextDateChange(std::int64_t instantMs);

// The local time of day of the instant in the configured zone, as two-digit hours (24-hour
// clock), ":" and two-digit minutes ("07:30"); an unknown zone counts as UTC. Texts of this form
// sort in time order, which is what the evening reminder compares.
std::string localTimeOfDay(std::int64_t instantMs);

// The date n days later (n may be negative).
IsoDate addDays(std::string_view day, std::int64_t n);

struct MoonLight {
    double illumination = 0.0;
    bool waxing = false;
};

MoonLight moonLight(int tibetanDay);
// "full", "new", "first", "waxing" or "waning".
std::string_view moonPhase(int tibetanDay);

DayFacts dayFacts(std::string_view day, std::string_view today);
// The observances a civil day carries: a skipped day's before the day's own, and none of its own
// on the second day of a doubled day. What dayRecord lists, without the eclipse lookup.
std::vector<Observance> dayObservances(const DayFacts& facts);
DayRecord dayRecord(const DayFacts& facts);
DayRecord dayRecordOf(std::string_view day);
// The record of a civil day given as a Julian Day Number: dayRecord(dayFacts(its IsoDate, today)),
// for callers that walk over many days.
DayRecord dayRecordOfCivilDay(std::int64_t jdn, std::string_view today);

std::vector<DayRecord> monthDays(int year, int month);
// Monday first.
std::vector<DayRecord> weekDays(std::string_view day);
// Twelve lists, one per month.
std::vector<std::vector<DayRecord>> yearDays(int year);
// Days with observances from today on, at most `limit` of them within `horizon` days.
std::vector<DayRecord> upcomingDays(int limit = 5, int horizon = 70);
// The same records handed over one by one, so that none need be held.
void forEachUpcomingDay(int limit, int horizon, const std::function<void(DayRecord&&)>& visit);
DayRecord todayRecord();

YearAttributes yearAttributesOf(std::string_view day);

}  // namespace zenmora::model
