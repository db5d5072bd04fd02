/*
 * Builds moments from a UTC instant, a UT day count or a TT day count, and evaluates ΔT, the gap
 * in seconds between the last two. UT is settled first, and TT then follows by adding ΔT at that
 * UT. momentFromTt and plusDays both end in momentFromUt, so its range check covers them as well,
 * while momentFromInstant does its own check in integers. The only shared data is a constant table
 * of polynomial pieces, which deltaT searches by decimal year.
 */
#include "astronomy/time.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "astronomy/constants.hpp"
#include "astronomy/error.hpp"

namespace zenmora::astronomy {

namespace {

using namespace constants;

constexpr double kMillisecondsPerDayReal = 86400000.0;

[[noreturn]] void refuseDayCount(double ut) {
    throw AstronomyError("Time out of range for an astronomical moment: " + numberText(ut) +
                         " days from J2000");
}

// One piece of the Espenak–Meeus expressions: from `fromYear` (inclusive) up to the next piece,
// ΔT = Σ c[i] uⁱ with u = (y − origin) / scale.
struct DeltaTPiece {
    double fromYear;
    double origin;
    double scale;
    // Coefficients run from the constant term upward; a shorter piece leaves the rest zero.
    std::array<double, 8> c;
};

// The long-term parabola of Morrison and Stephenson serves before −500 and from 2150 on.
constexpr DeltaTPiece kLongTerm{-std::numeric_limits<double>::infinity(), 1820.0, 100.0, {-20.0, 0.0, 32.0}};

// Must stay in ascending order of fromYear, because deltaT searches it backwards, and the 2050
// piece must stay last, because its linear term is applied by position. The origin need not be the
// lower bound: the 1941 piece is centred on 1950, so its u starts at -9.
constexpr std::array<DeltaTPiece, 13> kDeltaTPieces{{
    {-500.0, 0.0, 100.0,
     {10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521}},
    {500.0, 1000.0, 100.0,
     {1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073}},
    {1600.0, 1600.0, 1.0, {120.0, -0.9808, -0.01532, 1.0 / 7129.0}},
    {1700.0, 1700.0, 1.0, {8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000.0}},
    {1800.0, 1800.0, 1.0,
     {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272, -0.0000001699,
      0.000000000875}},
    {1860.0, 1860.0, 1.0, {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174.0}},
    {1900.0, 1900.0, 1.0, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197}},
    {1920.0, 1920.0, 1.0, {21.20, 0.84493, -0.076100, 0.0020936}},
    {1941.0, 1950.0, 1.0, {29.07, 0.407, -1.0 / 233.0, 1.0 / 2547.0}},
    {1961.0, 1975.0, 1.0, {45.45, 1.067, -1.0 / 260.0, -1.0 / 718.0}},
    {1986.0, 2000.0, 1.0, {63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599}},
    {2005.0, 2000.0, 1.0, {62.92, 0.32217, 0.005589}},
    // 2050 to 2150: the parabola less a linear term that makes it meet the 2005 piece and join
    // the plain parabola at 2150 (added below).
    {2050.0, 1820.0, 100.0, {-20.0, 0.0, 32.0}},
}};

constexpr double kLastPieceEnd = 2150.0;

double evaluate(const DeltaTPiece& piece, double year) {
    const double u = (year - piece.origin) / piece.scale;
    double sum = 0.0;
    for (std::size_t i = piece.c.size(); i-- > 0;) sum = sum * u + piece.c[i];
    return sum;
}

}  // namespace

double deltaT(double ut) {
    const double year = 2000.0 + (ut - 14.0) / kTropicalYearDays;
    if (year < kDeltaTPieces.front().fromYear || year >= kLastPieceEnd) {
        return evaluate(kLongTerm, year);
    }
    // The check above ensures that the first piece matches at the latest, so i cannot run below
    // zero. Year 1990 passes 2050 and 2005 and stops at 1986.
    std::size_t i = kDeltaTPieces.size() - 1;
    while (year < kDeltaTPieces[i].fromYear) --i;
    const double dt = evaluate(kDeltaTPieces[i], year);
    // At 2050 the parabola gives 149.28 and the term takes off 56.28, leaving 93.00 as in the 2005
    // piece; at 2150 the term is zero.
    return i == kDeltaTPieces.size() - 1 ? dt - 0.5628 * (kLastPieceEnd - year) : dt;
}

AstroMoment momentFromUt(double ut) {
    // Written as a negated comparison so that NaN, which compares false, is refused too. Within
    // the limit the milliseconds stay near 8.64e17, which fits the int64 cast below.
    if (!(std::fabs(ut) <= kMaxAbsDayCount)) refuseDayCount(ut);
    const double instant = static_cast<double>(kJ2000Milliseconds) + ut * kMillisecondsPerDayReal;
    return {static_cast<std::int64_t>(std::trunc(instant)), ut, ut + deltaT(ut) / kSecondsPerDay};
}

AstroMoment momentFromInstant(std::int64_t instantMs) {
    // Reject before subtracting, so that no instant near the ends of int64 can overflow.
    constexpr auto kMaxOffsetMs = static_cast<std::int64_t>(kMaxAbsDayCount) * kMillisecondsPerDay;
    if (instantMs > kJ2000Milliseconds + kMaxOffsetMs ||
        instantMs < kJ2000Milliseconds - kMaxOffsetMs) {
        // Each side is converted to days before subtracting, since the integer difference could
        // overflow here.
        refuseDayCount(static_cast<double>(instantMs) / kMillisecondsPerDayReal -
                       static_cast<double>(kJ2000Milliseconds) / kMillisecondsPerDayReal);
    }
    const double ut = static_cast<double>(instantMs - kJ2000Milliseconds) / kMillisecondsPerDayReal;
    // Keeps the caller's milliseconds exactly; going through momentFromUt would rebuild them from
    // a double, where truncation could lose one.
    return {instantMs, ut, ut + deltaT(ut) / kSecondsPerDay};
}

AstroMoment momentFromTt(double tt) {
    // ΔT is a function of UT, which is not known yet, so the first pass evaluates it at tt and the
    // second at the UT that this gives.
    double ut = tt - deltaT(tt) / kSecondsPerDay;
    ut = tt - deltaT(ut) / kSecondsPerDay;
    return momentFromUt(ut);
}

AstroMoment plusDays(const AstroMoment& moment, double days) { return momentFromUt(moment.ut + days); }

}  // namespace zenmora::astronomy
