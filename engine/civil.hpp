// Civil days of the proleptic Gregorian calendar as exact integers.
//
// A civil day is a Julian Day Number (JDN): 1970-01-01 is 2440588, 2000-01-01 is 2451545.
// Everything here is integer arithmetic after Howard Hinnant's civil-date algorithms, so it is
// exact for every day the calendar can name and behaves the same natively and in WebAssembly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenmora::engine {

// Floor division and the matching modulo: the sign rules the calendar formulas need, which the
// built-in operators (truncating toward zero) do not give for negative numerators.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - b * floorDiv(a, b); }

// The remainder of a by b with b in place of 0 (1..b for positive b): month 12 rather than 0.
constexpr std::int64_t amod(std::int64_t a, std::int64_t b) { return b + floorMod(a, -b); }

constexpr std::int64_t kJdnOfUnixEpoch = 2440588;  // 1970-01-01
constexpr std::int64_t kMillisecondsPerDay = 86400000;

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

bool isLeapYear(std::int64_t year);
int daysInMonth(std::int64_t year, int month);

// JDN of a civil date. The date is taken as given; use isValidCivilDate to check it first.
std::int64_t jdnOfCivil(const CivilDate& date);
// Lets the day run past the ends of its month (day 0 is the last day of the month before).
std::int64_t jdnOfCivil(std::int64_t year, int month, std::int64_t day);
CivilDate civilOfJdn(std::int64_t jdn);

bool isValidCivilDate(const CivilDate& date);

// 0 Sunday to 6 Saturday.
int weekdayOfJdn(std::int64_t jdn);

// YYYY-MM-DD with the year in four digits (0807-01-17) and two-digit month and day, as in
// 2025-02-28: the form parseIsoDate reads, so every date written can be read back.
std::string isoOfJdn(std::int64_t jdn);
std::string isoOfCivil(const CivilDate& date);

// Reads exactly YYYY-MM-DD (four-digit year) naming a real civil date; anything else is nullopt.
std::optional<CivilDate> parseIsoDate(std::string_view text);

// Reads an ISO 8601 timestamp with a zone designator: YYYY-MM-DDTHH:MM[:SS[.fff]](Z|+HH:MM|-HH:MM).
// Returns milliseconds since 1970-01-01 00:00 UTC.
std::optional<std::int64_t> parseIsoTimestamp(std::string_view text);

// YYYY-MM-DDTHH:MM:SS.sssZ of an instant (milliseconds since 1970-01-01 UTC).
std::string isoTimestampOf(std::int64_t instantMs);

}  // namespace zenmora::engine
