// The Phugpa reckoning of the Tibetan lunisolar calendar as pure arithmetic.
//
// Months are numbered continuously from the epoch (month 3 of Western year 806 has count 1); every
// month has 30 lunar days, and lunar day d of month count n ends at its true date, a Julian date
// built from the mean motions of the Moon and the Sun corrected by the moon and sun equations.
// The floor of a true date is the civil day (JDN) that carries that lunar day's number.
//
// Everything is double precision, evaluated in the order the reckoning gives; from the epoch to
// Western year 3200 this picks the same civil day as exact rational arithmetic.
#pragma once

#include <cstdint>
#include <string>

#include "engine/civil.hpp"  // kMillisecondsPerDay, kJdnOfUnixEpoch

namespace zenmora::engine {

namespace constants {

inline constexpr int kEpochWesternYear = 806;
inline constexpr int kEpochMonth = 3;
inline constexpr int kTibetanYearOffset = 127;   // Tibetan year number = Western year + 127
inline constexpr int kMonthCountAddend = 61 + 17;  // 78
inline constexpr int kLeapMonthConstant = 123;     // 123 mod 65 = 58, 124 mod 65 = 59

// Mean date (days): at the epoch, per month (the mean synodic month), per lunar day.
inline constexpr double kMeanDateEpoch = 2015501.0 + 4783.0 / 5656.0;  // 2015501.8456506366
inline constexpr double kMeanDatePerMonth = 167025.0 / 5656.0;        // 29.530586987270155
inline constexpr double kMeanDatePerDay = 11135.0 / 11312.0;          // 0.9843528995756718

// Mean sun and the Moon's anomaly, in revolutions.
inline constexpr double kMeanSunEpoch = 743.0 / 804.0;          // 0.9241293532338308
inline constexpr double kMeanSunPerMonth = 65.0 / 804.0;        // 0.08084577114427861
inline constexpr double kMeanSunPerDay = 13.0 / 4824.0;         // 0.0026948590381426205
inline constexpr double kMoonAnomalyEpoch = 475.0 / 3528.0;     // 0.13463718820861678
inline constexpr double kMoonAnomalyPerMonth = 253.0 / 3528.0;  // 0.07171201814058957
inline constexpr double kMoonAnomalyPerDay = 1.0 / 28.0;        // 0.03571428571428571
inline constexpr double kSunAnomalyShift = 1.0 / 4.0;

inline constexpr double kJulianDateOfUnixEpoch = 2440587.5;  // 1970-01-01 00:00 UTC
inline constexpr int kMinutesPerDay = 1440;

}  // namespace constants

// The moon table (28 entries) and sun table (12 entries) in units of 1/60 day, read from their
// first quarters by the table's symmetry. The index is taken modulo the table's length.
int moonTable(std::int64_t index);
int sunTable(std::int64_t index);

// The table value at real argument x: T(k) + (T(k + 1) − T(k)) × φ with k = floor(x), φ = x − k.
double interpolateMoonTable(double x);
double interpolateSunTable(double x);

// True when month `month` of Tibetan year `tibYear` occurs twice in that year.
bool monthIsDoubled(int tibYear, int month);

// Count of the month from the epoch; the leap month of a doubled pair comes just before its main
// month. A leap flag on a month that is not doubled has no effect.
std::int64_t trueMonthCount(int tibYear, int month, bool isLeapMonth);

struct MonthOfCount {
    int year = 0;  // Tibetan year number
    int month = 0;
    bool isLeapMonth = false;

    friend bool operator==(const MonthOfCount&, const MonthOfCount&) = default;
};

MonthOfCount monthOfCount(std::int64_t monthCount);

double meanDate(int day, std::int64_t monthCount);
double moonAnomaly(int day, std::int64_t monthCount);
double moonEquation(int day, std::int64_t monthCount);
double meanSun(int day, std::int64_t monthCount);
double sunAnomaly(int day, std::int64_t monthCount);
double sunEquation(int day, std::int64_t monthCount);
double trueDate(int day, std::int64_t monthCount);

// A lunar day as (day 1..30, month count).
struct LunarDay {
    int day = 1;
    std::int64_t monthCount = 0;

    friend bool operator==(const LunarDay&, const LunarDay&) = default;
};

// Lunar day count: 30 × monthCount + day.
constexpr std::int64_t lunarDayCount(const LunarDay& d) { return 30 * d.monthCount + d.day; }
LunarDay lunarDayOfCount(std::int64_t lunarDayCount);

// JDN of the civil day that carries the lunar day.
std::int64_t civilDayOf(int day, std::int64_t monthCount);
std::int64_t civilDayOf(const LunarDay& lunarDay);
std::int64_t civilDayOf(std::int64_t lunarDayCount);

LunarDay previousLunarDay(int day, std::int64_t monthCount);
LunarDay previousLunarDay(const LunarDay& lunarDay);

// Instants are milliseconds since 1970-01-01 00:00 UTC. The zone is given by its offset from UTC
// in seconds, east positive (local time minus UTC), as the tz database writes it.

// JDN of the instant's civil date in a zone at that offset.
std::int64_t julianDayOfDate(std::int64_t instantMs, std::int32_t utcOffsetSeconds);

// The instant of local noon of civil day `jdn` in a zone at that offset.
std::int64_t dateOfJulianDay(std::int64_t jdn, std::int32_t utcOffsetSeconds);

// The instant's local civil date as YYYY-MM-DD.
std::string formatLocalDate(std::int64_t instantMs, std::int32_t utcOffsetSeconds);

}  // namespace zenmora::engine
