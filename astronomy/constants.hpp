// Constants of the astronomy module. Distances in AU or km as named, times in days.
#pragma once

#include <cstdint>
#include <numbers>

namespace zenmora::astronomy::constants {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

inline constexpr double kSpeedOfLightAuPerDay = 173.1446326846693;  // c in AU/day (IAU 2012)
inline constexpr double kKmPerAu = 149597870.69098932;
inline constexpr double kDegreesPerRadian = 57.29577951308232;      // 180 / π
inline constexpr double kRadiansPerDegree = 0.017453292519943295;   // π / 180
inline constexpr double kArcsecondsPerRadian = 3600.0 * 180.0 / std::numbers::pi;
inline constexpr double kRadiansPerArcsecond = 4.84813681109536e-6;
inline constexpr double kArcsecondsPerCircle = 1296000.0;
inline constexpr double kTropicalYearDays = 365.24217;
inline constexpr double kMeanSynodicMonthDays = 29.530588;
inline constexpr double kDaysPerJulianCentury = 36525.0;
inline constexpr double kDaysPerJulianMillennium = 365250.0;
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr std::int64_t kMillisecondsPerDay = 86400000;

// The J2000 epoch, 2000-01-01T12:00:00Z, in milliseconds since 1970-01-01T00:00:00Z: the origin
// of the `ut` and `tt` day counts.
inline constexpr std::int64_t kJ2000Milliseconds = 946728000000;

inline constexpr double kSunRadiusKm = 695700.0;                  // IAU 2015 nominal
inline constexpr double kEarthEquatorialRadiusKm = 6378.1366;     // IERS 2003
inline constexpr double kEarthAxisRatio = 0.996647180302104;      // polar / equatorial radius
inline constexpr double kEarthMeanRadiusKm = 6371.0;
inline constexpr double kEarthAtmosphereKm = 88.0;
// The Earth's shadow is cast by the solid Earth enlarged by its atmosphere.
inline constexpr double kEarthShadowRadiusKm = kEarthMeanRadiusKm + kEarthAtmosphereKm;  // 6459
inline constexpr double kMoonEquatorialRadiusKm = 1737.4;
inline constexpr double kMoonMeanRadiusKm = 1736.0;

}  // namespace zenmora::astronomy::constants
