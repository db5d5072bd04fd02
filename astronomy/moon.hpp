// The Moon after the truncated series of Brown's lunar theory (Montenbruck and Pfleger), and the
// elongation that decides new and full moon.
#pragma once

#include "astronomy/frames.hpp"
#include "astronomy/time.hpp"
#include "astronomy/vector.hpp"

namespace zenmora::astronomy {

struct MoonEcliptic {
    double lon = 0.0;         // longitude on the mean ecliptic and equinox of date, radians, 0..2π
    double lat = 0.0;         // latitude on the same ecliptic, radians
    double distanceAu = 0.0;  // from the Earth's centre, through the horizontal parallax
};

MoonEcliptic moonEclipticOfDate(const AstroMoment& moment);

// Vector from the Earth's centre to the Moon in AU, J2000 equator. The series gives mean
// coordinates of date; only precession is undone (no nutation), as the series' accuracy needs.
Vector3 geocentricMoon(const AstroMoment& moment);

// The same with the moment's precession matrix (J2000 to date) already at hand.
Vector3 geocentricMoon(const AstroMoment& moment, const Mat3& precessionFromJ2000);

// The Moon's latitude on the mean ecliptic of date, degrees.
double moonEclipticLatitude(const AstroMoment& moment);

// The Moon's longitude less the Sun's (geometric, without light time), both on the true ecliptic
// of date, degrees in 0 ≤ d < 360: 0 at new moon, 180 at full moon.
double moonSunLongitudeDifference(const AstroMoment& moment);

}  // namespace zenmora::astronomy
