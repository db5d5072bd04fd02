/*
 * Turns civil days into Tibetan dates and back, and fills the year, month and date records along
 * the way. Two running integers carry the work: a month count that numbers lunar months through
 * time, and a lunar day count with thirty to each month. Going from a civil day, a bisection finds
 * the lunar day count; going from date fields, the month count is computed directly. Both
 * directions end in describeWith, which compares neighbouring lunar days to set the skipped,
 * doubled and leap flags. The date conversions check the supported range, while the year and month
 * builders compute without that check.
 */
#include "engine/records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/arithmetic.hpp"
#include "engine/civil.hpp"

namespace zenmora::engine {

namespace {

constexpr std::array<std::string_view, 2> kGenders{"Male", "Female"};

// Year 1 of cycle 1. Both the cycle number and the year within the cycle are counted from here.
constexpr int kFirstRabjungWesternYear = 1027;
constexpr int kRabjungLength = 60;

TibetanYear yearOfWestern(int westernYear) {
    // Counts 1027 itself as 1, so the cycle is this number over 60 rounded up and amod yields
    // 1..60. 2025 gives 999, which is cycle 17, year 39; 1986 gives 960 and is still year 60 of
    // cycle 16.
    const std::int64_t sinceFirst = static_cast<std::int64_t>(westernYear) - kFirstRabjungWesternYear + 1;
    TibetanYear year;
    // Negating before and after a floor division makes it round up, so a multiple of 60 closes its
    // cycle instead of opening the next.
    year.rabjungCycle = static_cast<int>(-floorDiv(-sinceFirst, kRabjungLength));
    year.rabjungYear = static_cast<int>(amod(sinceFirst, kRabjungLength));
    year.westernYear = westernYear;
    year.tibYearNum = westernYear + constants::kTibetanYearOffset;
    const YearSigns signs = yearSigns(year.tibYearNum);
    year.element = signs.element;
    year.animal = signs.animal;
    year.gender = signs.gender;
    return year;
}

// The date of lunar day `day` of month count n, given the civil days that carry it (j) and the
// lunar day before it (jp).
TibetanDate describeWith(int tibYear, int month, bool isLeapMonth, int day, bool isLeapDay, std::int64_t n,
                         std::int64_t j, std::int64_t jp) {
    // The civil day two lunar days back serves only to tell whether the previous day was skipped.
    const std::int64_t jq = civilDayOf(previousLunarDay(previousLunarDay(day, n)));

    TibetanDate date;
    date.date = day;
    date.month = month;
    date.year = tibYear;
    // A gap of two civil days means this lunar day covers both; a gap of zero means it has no
    // civil day of its own. For 2152-2-18, j is 2460782 and jp is 2460780, so it is doubled.
    date.isDoubledDay = j == jp + 2;
    date.isSkippedDay = j == jp;
    date.isPreviousSkipped = jp == jq;
    // A leap flag on a day that is not doubled is dropped here. The flags must be settled before j
    // steps back: 2460781 is just one past 2460780 and would look like an ordinary day.
    date.isLeapDay = isLeapDay && date.isDoubledDay;
    if (date.isLeapDay) --j;  // the leap day is the earlier of the two civil days
    date.westernDate = j;
    // The same rule for months: the leap flag enters the record only if the month really is
    // doubled.
    date.monthObj = TibetanMonth::make(tibYear, month, isLeapMonth && monthIsDoubled(tibYear, month));
    return date;
}

// The date of the given fields, unchecked: the checked entry is describeTibetanDate.
TibetanDate describeAt(int tibYear, int month, bool isLeapMonth, int day, bool isLeapDay) {
    const std::int64_t n = trueMonthCount(tibYear, month, isLeapMonth);
    return describeWith(tibYear, month, isLeapMonth, day, isLeapDay, n, civilDayOf(day, n),
                        civilDayOf(previousLunarDay(day, n)));
}

}  // namespace

std::int64_t firstSupportedCivilDay() { return jdnOfCivil(kFirstWesternYear, 1, 1); }
std::int64_t lastSupportedCivilDay() { return jdnOfCivil(kLastWesternYear, 12, 31); }

bool isSupportedCivilDay(std::int64_t jdn) {
    return jdn >= firstSupportedCivilDay() && jdn <= lastSupportedCivilDay();
}

void requireSupportedCivilDay(std::int64_t jdn) {
    if (!isSupportedCivilDay(jdn)) {
        throw std::out_of_range("civil day " + isoOfJdn(jdn) + " is outside the days the calendar covers, " +
                                isoOfJdn(firstSupportedCivilDay()) + " to " + isoOfJdn(lastSupportedCivilDay()));
    }
}

// Each element lasts two years while animal and gender change yearly. For 2152: 2151 / 2 floors to
// 1075, and 1075 mod 5 is 0, Wood; 2153 mod 12 is 5, Snake; 2153 mod 2 is 1, Female.
YearSigns yearSigns(int tibYear) {
    // Widened so that adding or subtracting 1 cannot overflow; floorMod then keeps the indexes in
    // range even for years of zero or below.
    const std::int64_t t = tibYear;
    return {kElementNames[static_cast<std::size_t>(floorMod(floorDiv(t - 1, 2), 5))],
            kAnimalNames[static_cast<std::size_t>(floorMod(t + 1, 12))],
            kGenders[static_cast<std::size_t>(floorMod(t + 1, 2))]};
}

TibetanYear TibetanYear::fromWesternYear(int westernYear) { return yearOfWestern(westernYear); }

TibetanYear TibetanYear::fromTibetanYear(int tibYear) {
    return yearOfWestern(tibYear - constants::kTibetanYearOffset);
}

TibetanYear TibetanYear::fromRabjung(int cycle, int year) {
    if (cycle < 1 || year < 1 || year > kRabjungLength) {
        throw std::invalid_argument("Year number must be between 1 and " + std::to_string(kRabjungLength));
    }
    // Inverts the cycle arithmetic of yearOfWestern: cycle 17, year 39 gives 1027 + 960 + 38 =
    // 2025.
    TibetanYear result = yearOfWestern(kFirstRabjungWesternYear + (cycle - 1) * kRabjungLength + (year - 1));
    result.rabjungCycle = cycle;
    result.rabjungYear = year;
    return result;
}

TibetanYear TibetanYear::ofInstant(std::int64_t instantMs, std::int32_t utcOffsetSeconds) {
    return fromTibetanYear(tibetanDateOfInstant(instantMs, utcOffsetSeconds).year);
}

std::vector<TibetanMonth> TibetanYear::getMonths() const {
    std::vector<TibetanMonth> months;
    months.reserve(13);
    for (int month = 1; month <= 12; ++month) {
        months.push_back(TibetanMonth::make(tibYearNum, month));
        if (monthIsDoubled(tibYearNum, month)) months.push_back(TibetanMonth::make(tibYearNum, month, true));
    }
    return months;
}

std::vector<TibetanMonth> TibetanYear::monthsInTimeOrder() const {
    auto months = getMonths();
    // The main record precedes the leap record in getMonths, but the leap month has the lower
    // month count and so the earlier first day; sorting by first day swaps the pair.
    std::stable_sort(months.begin(), months.end(),
                     [](const TibetanMonth& a, const TibetanMonth& b) { return a.firstDay < b.firstDay; });
    return months;
}

std::string TibetanYear::toString() const { return std::to_string(tibYearNum); }

std::string TibetanYear::toRabjungString() const {
    return "The " + std::to_string(rabjungYear) + ". year of the " + std::to_string(rabjungCycle) +
           ". rabjung cycle";
}

MonthBounds monthBounds(int tibYear, int month, bool isLeapMonth) {
    const bool doubled = monthIsDoubled(tibYear, month);
    const std::int64_t n = trueMonthCount(tibYear, month, isLeapMonth && doubled);
    // The first day is the one after day 30 of the month before, not the civil day of day 1: a
    // doubled day 1 would give its second day, and a skipped one the last day of the previous
    // month. For month count 15077 this is 2460734 + 1 = 2460735, or 2025-02-28.
    return {civilDayOf(30, n - 1) + 1, civilDayOf(30, n), doubled};
}

TibetanMonth TibetanMonth::make(int tibYear, int month, bool isLeapMonth) {
    const MonthBounds bounds = monthBounds(tibYear, month, isLeapMonth);
    TibetanMonth result;
    result.year = tibYear;
    result.month = month;
    // Kept as the caller gave it, even where monthBounds ignored it; toString therefore looks at
    // isDoubledMonth first.
    result.isLeapMonth = isLeapMonth;
    result.isDoubledMonth = bounds.isDoubledMonth;
    result.firstDay = bounds.firstDay;
    result.lastDay = bounds.lastDay;
    return result;
}

TibetanMonth TibetanMonth::ofCivilDay(std::int64_t jdn) { return tibetanDateOfCivilDay(jdn).monthObj; }

TibetanMonth TibetanMonth::ofInstant(std::int64_t instantMs, std::int32_t utcOffsetSeconds) {
    return tibetanDateOfInstant(instantMs, utcOffsetSeconds).monthObj;
}

std::string TibetanMonth::startDateStr() const { return isoOfJdn(firstDay); }
std::string TibetanMonth::endDateStr() const { return isoOfJdn(lastDay); }

bool TibetanMonth::isWithinSupportedDays() const {
    // Testing the two ends is enough, because the supported days form one unbroken span.
    return isSupportedCivilDay(firstDay) && isSupportedCivilDay(lastDay);
}

std::vector<TibetanDate> TibetanMonth::getDays() const {
    std::vector<TibetanDate> days;
    days.reserve(31);
    for (int day = 1; day <= 30; ++day) {
        // Without the leap flag a doubled day yields its later civil day, so the leap record has
        // to be pushed before it to keep the list in order. In 2152-2, day 18 adds 2025-04-15 and
        // then 2025-04-16, while the skipped day 5 adds nothing.
        const TibetanDate date = describeAt(year, month, isLeapMonth, day, false);
        if (date.isDoubledDay) days.push_back(describeAt(year, month, isLeapMonth, day, true));
        if (!date.isSkippedDay) days.push_back(date);
    }
    return days;
}

TibetanYear TibetanMonth::yearObj() const { return TibetanYear::fromTibetanYear(year); }

std::string TibetanMonth::toString() const {
    std::string text = std::to_string(year) + "-" + std::to_string(month);
    if (isDoubledMonth) text += isLeapMonth ? "-leap" : "-main";
    return text;
}

int TibetanDate::day() const { return weekdayOfJdn(westernDate); }
std::string TibetanDate::westernDateStr() const { return isoOfJdn(westernDate); }
TibetanYear TibetanDate::yearObj() const { return TibetanYear::fromTibetanYear(year); }

std::string TibetanDate::toString() const {
    std::string text = monthObj.toString() + "-" + std::to_string(date);
    if (isDoubledDay) text += isLeapDay ? "-leap" : "-main";
    return text;
}

TibetanDate describeTibetanDate(int tibYear, int month, bool isLeapMonth, int day, bool isLeapDay) {
    if (tibYear < kFirstTibetanYearHeld || tibYear > kLastTibetanYearHeld) {
        throw std::invalid_argument("Tibetan year " + std::to_string(tibYear) + " is outside " +
                                    std::to_string(kFirstTibetanYearHeld) + "–" +
                                    std::to_string(kLastTibetanYearHeld));
    }
    if (month < 1 || month > 12) {
        throw std::invalid_argument("Tibetan month " + std::to_string(month) + " is outside 1–12");
    }
    if (day < 1 || day > 30) {
        throw std::invalid_argument("Tibetan day " + std::to_string(day) + " is outside 1–30");
    }
    // The first and last of these years reach beyond the supported days; a date there is refused
    // rather than answered with a day that tibetanDateOfCivilDay would not take back.
    TibetanDate date = describeAt(tibYear, month, isLeapMonth, day, isLeapDay);
    // Checked on the finished record, so a leap day is judged by its own civil day and not by the
    // later one of the pair.
    if (!isSupportedCivilDay(date.westernDate)) {
        throw std::out_of_range("Tibetan date " + date.toString() + " falls on " + isoOfJdn(date.westernDate) +
                                ", outside the days the calendar covers, " + isoOfJdn(firstSupportedCivilDay()) +
                                " to " + isoOfJdn(lastSupportedCivilDay()));
    }
    return date;
}

TibetanDate tibetanDateOfCivilDay(std::int64_t s) {
    requireSupportedCivilDay(s);
    // A true date lies within 36/60 day of the mean date c × 11135/11312 + epoch of its lunar day
    // count c, so a bracket of a few counts around the mean holds the answer; it gives the same
    // count as a bracket over whole years, with two search steps instead of ten.
    constexpr double kSlack = 1.0;  // days, more than the largest equation correction
    // Rounding down here and up below puts the mean dates at least one day either side of s. A
    // true date strays by less than that, so the bracket starts with jl < s <= ju.
    std::int64_t lower = static_cast<std::int64_t>(
        std::floor((static_cast<double>(s) - kSlack - constants::kMeanDateEpoch) / constants::kMeanDatePerDay));
    std::int64_t upper = static_cast<std::int64_t>(
        std::ceil((static_cast<double>(s) + kSlack - constants::kMeanDateEpoch) / constants::kMeanDatePerDay));
    std::int64_t jl = civilDayOf(lower);
    std::int64_t ju = civilDayOf(upper);
    // Each step keeps jl before s and ju at or after it, until the two counts are adjacent.
    while (lower < upper - 1 && jl < ju) {
        const std::int64_t mid = floorDiv(lower + upper, 2);
        const std::int64_t jm = civilDayOf(mid);
        // Equality goes to the upper end, so the search settles on the smallest count that reaches
        // s. On 2025-02-27, shared by days 29 and 30, it picks day 29, and the skipped day 30 is
        // not returned.
        if (jm < s) {
            lower = mid;
            jl = jm;
        } else {
            upper = mid;
            ju = jm;
        }
    }
    // The smallest lunar day count whose civil day is not before s.
    const std::int64_t count = jl == s ? lower : upper;
    const std::int64_t found = jl == s ? jl : ju;
    // No lunar day ends on the first day of a doubled pair, so the search lands on the day after.
    // For 2460781 it finds day 18 at 2460782, and describeWith steps back by one.
    const bool isLeapDay = found > s;  // s is the first of the two days of a doubled day

    const LunarDay lunarDay = lunarDayOfCount(count);
    const MonthOfCount m = monthOfCount(lunarDay.monthCount);
    // The search ends with the count and the one before it side by side, and their civil days
    // known: the flags need only the day before those.
    if (count == upper && lower == upper - 1) {
        // Here ju belongs to the count found and jl to the one before, just the j and jp that
        // describeWith needs, which saves computing both again.
        return describeWith(m.year, m.month, m.isLeapMonth, lunarDay.day, isLeapDay, lunarDay.monthCount, ju, jl);
    }
    return describeAt(m.year, m.month, m.isLeapMonth, lunarDay.day, isLeapDay);
}

TibetanDate tibetanDateOfInstant(std::int64_t instantMs, std::int32_t utcOffsetSeconds) {
    return tibetanDateOfCivilDay(julianDayOfDate(instantMs, utcOffsetSeconds));
}

std::optional<TibetanDate> tibetanDateOfText(std::string_view text, std::int32_t utcOffsetSeconds) {
    std::int64_t jdn = 0;
    // A bare date already names a civil day, so the offset plays no part. A timestamp is shifted
    // first: 2025-02-27T23:30Z at offset 3600 falls on 2025-02-28.
    if (const auto date = parseIsoDate(text)) {
        jdn = jdnOfCivil(*date);
    } else if (const auto instant = parseIsoTimestamp(text)) {
        jdn = julianDayOfDate(*instant, utcOffsetSeconds);
    } else {
        return std::nullopt;
    }
    // Tested here so that a well-formed text outside the range gives nullopt, where
    // tibetanDateOfCivilDay would throw.
    if (!isSupportedCivilDay(jdn)) return std::nullopt;
    return tibetanDateOfCivilDay(jdn);
}

}  // namespace zenmora::engine
