/*
 * Converts between Gregorian dates, Julian day numbers and ISO 8601 text. jdnOfCivil and
 * civilOfJdn are inverse integer formulas that the rest builds on: the timestamp functions split
 * an instant into days and time of day and leave the calendar to them. Parsing is strict,
 * answering nullopt for malformed text or impossible dates, while the conversions themselves do
 * not check their input.
 */
#include "engine/civil.hpp"

#include <array>
#include <charconv>
#include <cstdio>

namespace zenmora::engine {

bool isLeapYear(std::int64_t year) {
    // Floored remainders keep the rule valid for negative years. By it 2000 is a leap year and
    // 1900 is not.
    return floorMod(year, 4) == 0 && (floorMod(year, 100) != 0 || floorMod(year, 400) == 0);
}

// The month must be 1 to 12; it indexes the table unchecked.
int daysInMonth(std::int64_t year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year)) return 29;
    return kDays[static_cast<std::size_t>(month - 1)];
}

// days_from_civil (Hinnant): counts from 1970-01-01 in 400-year eras that start on 1 March.
std::int64_t jdnOfCivil(std::int64_t year, int month, std::int64_t day) {
    // January and February count with the year before, which puts the leap day at the very end of
    // the shifted year, where it moves no month start.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;                                      // [0, 399]
    const std::int64_t mp = (month + 9) % 12;                                    // March = 0
    // Five months from March span 153 days, and the rounding spreads the 30s and 31s: April has mp
    // = 1, so 155 / 5 = 31 days come before it.
    const std::int64_t doy = (153 * mp + 2) / 5;                                 // day 1 of month
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;             // [0, 146096]
    // The day is simply added at the end, so values outside the month carry over: day 0 of March
    // is the last day of February.
    return era * 146097 + doe - 719468 + kJdnOfUnixEpoch + (day - 1);
}

std::int64_t jdnOfCivil(const CivilDate& date) { return jdnOfCivil(date.year, date.month, date.day); }

CivilDate civilOfJdn(std::int64_t jdn) {
    const std::int64_t z = jdn - kJdnOfUnixEpoch + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days so that dividing by 365 gives the year. The last term matters on an
    // era's final day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // Back from March = 0: mp 10 and 11 are January and February, which the next line returns to
    // the following calendar year.
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

bool isValidCivilDate(const CivilDate& date) {
    // The month is tested first because daysInMonth relies on it.
    return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= daysInMonth(date.year, date.month);
}

// Sunday is 0: JDN 2440588, 1970-01-01, gives 4, a Thursday.
int weekdayOfJdn(std::int64_t jdn) { return static_cast<int>(floorMod(jdn + 1, 7)); }

std::string isoOfCivil(const CivilDate& date) {
    // Four year digits at least, so that every date written reads back through parseIsoDate
    // (0807-01-17, not 807-01-17). Years outside 0–9999 only appear in messages about dates out
    // of range; they keep their sign and all their digits.
    char buffer[32];
    char* at = buffer;
    // Widened so that negating even the smallest int cannot overflow.
    std::int64_t year = date.year;
    if (year < 0) {
        *at++ = '-';
        year = -year;
    }
    char digits[20];
    int count = 0;
    // Collects the digits last first; the body runs at least once, so year 0 still yields a digit.
    // For 807 there are three, and one zero is padded in front.
    do {
        digits[count++] = static_cast<char>('0' + year % 10);
        year /= 10;
    } while (year > 0);
    for (int pad = count; pad < 4; ++pad) *at++ = '0';
    while (count > 0) *at++ = digits[--count];
    const auto twoDigits = [&at](int value) {
        *at++ = static_cast<char>('0' + value / 10 % 10);
        *at++ = static_cast<char>('0' + value % 10);
    };
    *at++ = '-';
    twoDigits(date.month);
    *at++ = '-';
    twoDigits(date.day);
    return std::string(buffer, static_cast<std::size_t>(at - buffer));
}

std::string isoOfJdn(std::int64_t jdn) { return isoOfCivil(civilOfJdn(jdn)); }

namespace {

// Reads `width` decimal digits at `pos`; nothing else is accepted (no sign, no space).
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
    // Callers lean on this bound: a result also proves that the characters up to the end of the
    // field exist.
    if (pos + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<CivilDate> parseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    if (!year || !month || !day) return std::nullopt;
    const CivilDate date{*year, *month, *day};
    // Well-formed but impossible dates such as 2025-02-29 stop here.
    if (!isValidCivilDate(date)) return std::nullopt;
    return date;
}

std::optional<std::int64_t> parseIsoTimestamp(std::string_view text) {
    // The shortest accepted form, 2025-01-01T00:00Z, has 17 characters, so the fixed positions up
    // to 16 can be read without further checks.
    if (text.size() < 17 || text[10] != 'T') return std::nullopt;
    const auto date = parseIsoDate(text.substr(0, 10));
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    if (!date || !hour || !minute || text[13] != ':' || *hour > 23 || *minute > 59) {
        return std::nullopt;
    }
    std::size_t pos = 16;
    int second = 0;
    int millisecond = 0;
    // Seconds are optional, and a fraction is only looked for after them. A second of 60 is
    // refused.
    if (pos < text.size() && text[pos] == ':') {
        const auto s = digits(text, pos + 1, 2);
        if (!s || *s > 59) return std::nullopt;
        second = *s;
        pos += 3;
        if (pos < text.size() && text[pos] == '.') {
            // Fractions finer than a millisecond are read and dropped.
            std::size_t end = pos + 1;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
            if (end == pos + 1) return std::nullopt;
            // The first digit counts hundreds of milliseconds, so .5 is 500 and .1239 is 123; the
            // scale reaching 0 ends the sum.
            int scale = 100;
            for (std::size_t i = pos + 1; i < end && scale > 0; ++i, scale /= 10) {
                millisecond += (text[i] - '0') * scale;
            }
            pos = end;
        }
    }
    // The zone is required; a time without one names no instant.
    if (pos >= text.size()) return std::nullopt;
    std::int64_t offsetMinutes = 0;
    if (text[pos] == 'Z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const auto oh = digits(text, pos + 1, 2);
        const auto om = digits(text, pos + 4, 2);
        // The colon is tested only after both numbers were read, which proves its position lies
        // inside the text.
        if (!oh || !om || text[pos + 3] != ':' || *oh > 23 || *om > 59) return std::nullopt;
        offsetMinutes = (*oh * 60 + *om) * (text[pos] == '-' ? -1 : 1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything after the zone makes the whole text invalid.
    if (pos != text.size()) return std::nullopt;
    const std::int64_t days = jdnOfCivil(*date) - kJdnOfUnixEpoch;
    const std::int64_t localMs = days * kMillisecondsPerDay +
                                 ((*hour * 60 + *minute) * 60 + second) * 1000LL + millisecond;
    // Local time is ahead of UTC for positive offsets, so the offset comes off: 01:00+01:00 is
    // 00:00 UTC.
    return localMs - offsetMinutes * 60000;
}

std::string isoTimestampOf(std::int64_t instantMs) {
    // Flooring keeps msOfDay from 0 to 86399999 before 1970 as well: instant -1 is day -1 with
    // 86399999 ms, written 1969-12-31T23:59:59.999Z.
    const std::int64_t days = floorDiv(instantMs, kMillisecondsPerDay);
    const std::int64_t msOfDay = instantMs - days * kMillisecondsPerDay;
    const CivilDate date = civilOfJdn(days + kJdnOfUnixEpoch);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year, date.month,
                  date.day, static_cast<int>(msOfDay / 3600000),
                  static_cast<int>(msOfDay / 60000 % 60), static_cast<int>(msOfDay / 1000 % 60),
                  static_cast<int>(msOfDay % 1000));
    return buffer;
}

}  // namespace zenmora::engine
