// Time records of the astronomy module: a UTC instant with its Universal Time and Terrestrial
// Time day counts, and ΔT = TT − UT after Espenak and Meeus.
#pragma once

#include <cstdint>

namespace zenmora::astronomy {

// One moment, carried in three forms. A value: operations make new moments, never change one.
struct AstroMoment {
    std::int64_t date = 0;  // the UTC instant in milliseconds since 1970-01-01T00:00:00Z
    double ut = 0.0;        // days of Universal Time since J2000 (UTC taken as UT, no leap seconds)
    double tt = 0.0;        // days of Terrestrial Time since J2000: ut + ΔT(ut) / 86400
};

// Moments span ±1e10 days (some 27 million years) around J2000; anything else, a day count that
// is not finite included, is refused with an AstronomyError rather than turned into a wrong
// instant.
inline constexpr double kMaxAbsDayCount = 1.0e10;

AstroMoment momentFromInstant(std::int64_t instantMs);

// `date` is the instant truncated toward zero to whole milliseconds; `ut` and `tt` keep the full
// fraction.
AstroMoment momentFromUt(double ut);

// The moment whose `tt` is the given day count, to well under a millisecond (ΔT changes by
// less than that in the time ΔT spans).
AstroMoment momentFromTt(double tt);

// The moment n days of UT later (n may be negative or fractional); ΔT is that of the new moment.
AstroMoment plusDays(const AstroMoment& moment, double days);

// ΔT in seconds at `ut` (days since J2000): the polynomial expressions of Espenak and Meeus (NASA,
// Five Millennium Canon of Solar Eclipses), in the decimal year 2000 + (ut − 14) / 365.24217.
double deltaT(double ut);

}  // namespace zenmora::astronomy
