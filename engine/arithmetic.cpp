/*
 * Turns Tibetan months and lunar days into civil days and back into month numbers. Month counting
 * is pure integer arithmetic, with trueMonthCount and monthOfCount as inverses. Day reckoning is
 * in doubles: trueDate corrects meanDate by the moon and sun equations, which look up an anomaly
 * in small symmetric tables, and civilDayOf floors the result. The last functions tie Julian day
 * numbers to instants at a given UTC offset. Nothing here keeps state; the tables are built at
 * compile time.
 */
#include "engine/arithmetic.hpp"

#include <array>
#include <cmath>

#include "engine/civil.hpp"

namespace zenmora::engine {

using namespace constants;

namespace {

// Rounds up for either sign: ceilDiv(7, 2) is -floorDiv(-7, 2) = -(-4) = 4.
constexpr std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

// The first quarters of the two tables; the rest follows by symmetry.
constexpr std::array<int, 8> kMoonQuarter{0, 5, 10, 15, 19, 22, 24, 25};
constexpr std::array<int, 4> kSunQuarter{0, 6, 10, 11};

// The quarter holds both its zero and its peak, so it is mirrored around index 7 and then negated
// for the second half: entry 10 is quarter entry 4, 19, and entry 27 is minus entry 1, -5.
constexpr std::array<int, 28> buildMoonTable() {
    std::array<int, 28> table{};
    for (std::size_t i = 0; i < 28; ++i) {
        if (i <= 7) table[i] = kMoonQuarter[i];
        else if (i <= 14) table[i] = kMoonQuarter[14 - i];
        else if (i <= 21) table[i] = -kMoonQuarter[i - 14];
        else table[i] = -kMoonQuarter[28 - i];
    }
    return table;
}

// Same folding with the peak at index 3: entry 8 is minus quarter entry 2, -10.
constexpr std::array<int, 12> buildSunTable() {
    std::array<int, 12> table{};
    for (std::size_t i = 0; i < 12; ++i) {
        if (i <= 3) table[i] = kSunQuarter[i];
        else if (i <= 6) table[i] = kSunQuarter[6 - i];
        else if (i <= 9) table[i] = -kSunQuarter[i - 6];
        else table[i] = -kSunQuarter[12 - i];
    }
    return table;
}

constexpr std::array<int, 28> kMoonTable = buildMoonTable();
constexpr std::array<int, 12> kSunTable = buildSunTable();

// Checks peak, zero crossing, trough and last entry, where a slip in the folding would show.
static_assert(kMoonTable[7] == 25 && kMoonTable[14] == 0 && kMoonTable[21] == -25 && kMoonTable[27] == -5);
static_assert(kSunTable[3] == 11 && kSunTable[6] == 0 && kSunTable[9] == -11 && kSunTable[11] == -6);

template <std::size_t N>
double interpolate(const std::array<int, N>& table, double x) {
    // Floor keeps phi in [0, 1) for negative x too. In the moon table x = -0.5 gives k = -1, index
    // 27 and phi 0.5, so halfway from -5 to 0: -2.5.
    const double k = std::floor(x);
    const double phi = x - k;
    // k is a whole number far below 2^53, so this modulo is exact in doubles, and cheaper than
    // integer division on the conversion's hot path.
    const auto index = static_cast<std::size_t>(k - static_cast<double>(N) * std::floor(k / static_cast<double>(N)));
    const double value = table[index];
    if (phi == 0.0) return value;
    // The entry after the last is the first, as the table is periodic.
    const double next = table[(index + 1) % N];
    return value + (next - value) * phi;
}

// Months since month 1 of Western year 806, the base of both month formulas.
constexpr std::int64_t monthsFromEpochYear(int tibYear, int month) {
    return 12 * (static_cast<std::int64_t>(tibYear) - kTibetanYearOffset - kEpochWesternYear) + month;
}

}  // namespace

int moonTable(std::int64_t index) { return kMoonTable[static_cast<std::size_t>(floorMod(index, 28))]; }
int sunTable(std::int64_t index) { return kSunTable[static_cast<std::size_t>(floorMod(index, 12))]; }

double interpolateMoonTable(double x) { return interpolate(kMoonTable, x); }
double interpolateSunTable(double x) { return interpolate(kSunTable, x); }

// Doubling depends only on the running month number s. Month 5 of year 935 has s = 12 * 2 + 5 =
// 29, and 2 * 29 = 58 marks it as doubled.
bool monthIsDoubled(int tibYear, int month) {
    const std::int64_t s = monthsFromEpochYear(tibYear, month);
    const std::int64_t r = (2 * s) % 65;  // truncating: before the epoch r is never 58 or 59
    return r == kLeapMonthConstant % 65 || r == (kLeapMonthConstant + 1) % 65;
}

std::int64_t trueMonthCount(int tibYear, int month, bool isLeapMonth) {
    const std::int64_t h = monthsFromEpochYear(tibYear, month) - kEpochMonth;
    // This gives the main month; its leap twin is one less. For month 5 of year 935, h = 26 and
    // (1742 + 78) / 65 = 28, so the leap month is 27, a count no main month takes.
    std::int64_t n = floorDiv(67 * h + kMonthCountAddend, 65);
    if (isLeapMonth && monthIsDoubled(tibYear, month)) --n;
    return n;
}

MonthOfCount monthOfCount(std::int64_t monthCount) {
    // Undoes trueMonthCount. Counts 27 and 28 both give l = 29, which is month 5 of year 935; the
    // first of such a pair is the leap month, recognised by the next count giving the same l.
    const std::int64_t l = ceilDiv(65 * monthCount + kLeapMonthConstant, 67);
    const std::int64_t next = ceilDiv(65 * (monthCount + 1) + kLeapMonthConstant, 67);
    MonthOfCount result;
    result.month = static_cast<int>(amod(l, 12));
    // Rounding up and taking 1 off keeps month 12 in its own year: l = 24 gives 2 - 1 = 1, as does
    // l = 13.
    result.year = static_cast<int>(ceilDiv(l, 12) - 1 + kEpochWesternYear + kTibetanYearOffset);
    result.isLeapMonth = next == l;
    return result;
}

double meanDate(int day, std::int64_t monthCount) {
    return static_cast<double>(monthCount) * kMeanDatePerMonth + day * kMeanDatePerDay + kMeanDateEpoch;
}

double moonAnomaly(int day, std::int64_t monthCount) {
    return static_cast<double>(monthCount) * kMoonAnomalyPerMonth + day * kMoonAnomalyPerDay +
           kMoonAnomalyEpoch;
}

double moonEquation(int day, std::int64_t monthCount) {
    // The anomaly is in revolutions, so 28 table steps make one turn; whole turns drop out in the
    // table's modulo.
    return interpolateMoonTable(28.0 * moonAnomaly(day, monthCount));
}

double meanSun(int day, std::int64_t monthCount) {
    return static_cast<double>(monthCount) * kMeanSunPerMonth + day * kMeanSunPerDay + kMeanSunEpoch;
}

double sunAnomaly(int day, std::int64_t monthCount) { return meanSun(day, monthCount) - kSunAnomalyShift; }

double sunEquation(int day, std::int64_t monthCount) {
    return interpolateSunTable(12.0 * sunAnomaly(day, monthCount));
}

double trueDate(int day, std::int64_t monthCount) {
    // The tables are in sixtieths of a day and peak at 25 and 11, so the true date stays within
    // 36/60 = 0.6 day of the mean date. Regrouping the terms could change the last bits and, near
    // a whole number, the civil day.
    return meanDate(day, monthCount) + moonEquation(day, monthCount) / 60.0 -
           sunEquation(day, monthCount) / 60.0;
}

LunarDay lunarDayOfCount(std::int64_t count) {
    // Days run from 1 to 30, hence the count - 1: count 30 is day 30 of month 0, and 31 is day 1
    // of month 1.
    return {static_cast<int>(amod(count, 30)), floorDiv(count - 1, 30)};
}

std::int64_t civilDayOf(int day, std::int64_t monthCount) {
    // A lunar day averages a little under one civil day, so two consecutive ones can land on the
    // same result.
    return static_cast<std::int64_t>(std::floor(trueDate(day, monthCount)));
}

std::int64_t civilDayOf(const LunarDay& lunarDay) { return civilDayOf(lunarDay.day, lunarDay.monthCount); }

std::int64_t civilDayOf(std::int64_t count) { return civilDayOf(lunarDayOfCount(count)); }

LunarDay previousLunarDay(int day, std::int64_t monthCount) {
    return day > 1 ? LunarDay{day - 1, monthCount} : LunarDay{30, monthCount - 1};
}

LunarDay previousLunarDay(const LunarDay& lunarDay) {
    return previousLunarDay(lunarDay.day, lunarDay.monthCount);
}

std::int64_t julianDayOfDate(std::int64_t instantMs, std::int32_t utcOffsetSeconds) {
    // Shifts to local time before flooring: instant 0 at offset -3600 belongs to the day before
    // the epoch.
    return floorDiv(instantMs + static_cast<std::int64_t>(utcOffsetSeconds) * 1000, kMillisecondsPerDay) +
           kJdnOfUnixEpoch;
}

std::int64_t dateOfJulianDay(std::int64_t jdn, std::int32_t utcOffsetSeconds) {
    // Noon leaves half a day of room on either side, and julianDayOfDate at the same offset gives
    // `jdn` back.
    return (jdn - kJdnOfUnixEpoch) * kMillisecondsPerDay + kMillisecondsPerDay / 2 -
           static_cast<std::int64_t>(utcOffsetSeconds) * 1000;
}

std::string formatLocalDate(std::int64_t instantMs, std::int32_t utcOffsetSeconds) {
    return isoOfJdn(julianDayOfDate(instantMs, utcOffsetSeconds));
}

}  // namespace zenmora::engine
