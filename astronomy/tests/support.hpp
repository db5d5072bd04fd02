// UTC instants written as calendar dates, for the tables of the astronomy tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zenmora::astronomy::testing {

// Days from 1970-01-01 of a proleptic Gregorian date (Hinnant's days_from_civil).
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // January and February are counted as months of the year before, so a leap day is the last day
    // of its shifted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March: that date gives 0, and 1 January gives (153 * 10 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t utcMs(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return ((daysFromCivil(y, m, d) * 24 + h) * 60 + mi) * 60000 + std::int64_t{s} * 1000;
}

// "YYYY-MM-DD HH:MM" of an instant, the minute truncated.
inline std::string minuteText(std::int64_t ms) {
    // Rounds toward the earlier minute before 1970 too: -1 ms becomes minute -1 and day -1, which
    // leaves minute 1439 of the day, 23:59.
    std::int64_t minutes = ms >= 0 ? ms / 60000 : -((-ms + 59999) / 60000);
    std::int64_t days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const int minuteOfDay = static_cast<int>(minutes - days * 1440);
    // civil_from_days
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // The corrections take out the leap days before dividing by 365. The last day of an era,
    // 146096, gives 145999 / 365 = 399; undivided by them it would spill into year 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(y), m, d,
                  minuteOfDay / 60, minuteOfDay % 60);
    return text;
}

}  // namespace zenmora::astronomy::testing
