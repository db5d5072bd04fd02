// Rotations between the reference frames of the eclipse search: the J2000 mean equator and
// equinox, the mean and the true equator and equinox of date, and the true ecliptic of date.
#pragma once

#include "astronomy/time.hpp"
#include "astronomy/vector.hpp"

namespace zenmora::astronomy {

struct NutationAngles {
    double dpsi = 0.0;  // nutation in longitude, arcseconds
    double deps = 0.0;  // nutation in obliquity, arcseconds
};

struct ObliquityAndNutation {
    double dpsi = 0.0;  // nutation in longitude, arcseconds
    double deps = 0.0;  // nutation in obliquity, arcseconds
    double mobl = 0.0;  // mean obliquity, degrees
    double tobl = 0.0;  // true obliquity = mobl + deps / 3600, degrees
};

enum class FrameDirection {
    FromJ2000,  // J2000 to the frame of date
    IntoJ2000,  // the frame of date back to J2000
};

// IAU 2000B nutation cut to its five largest luni-solar terms; two constants stand in for the
// planetary terms left out.
NutationAngles nutationAngles(const AstroMoment& moment);

// IAU 2006 mean obliquity of the ecliptic, degrees.
double meanObliquity(const AstroMoment& moment);

// Both of the above. The last result is kept (one entry per thread) and reused while the requested
// `tt` lies within 1e-6 day of the kept one: a search asks for the same moment many times over.
ObliquityAndNutation obliquityAndNutation(const AstroMoment& moment);

// IAU 2006 precession in its four-angle form: J2000 equator to the mean equator of date, or back.
Mat3 precessionMatrix(const AstroMoment& moment, FrameDirection direction);

// Mean equator of date to true equator of date, or back.
Mat3 nutationMatrix(const AstroMoment& moment, FrameDirection direction);
Mat3 nutationMatrix(const ObliquityAndNutation& angles, FrameDirection direction);

// J2000 equator to the true equator of date: precession, then nutation.
Mat3 equatorOfDateMatrix(const AstroMoment& moment);

struct EclipticCoordinates {
    double lonDeg = 0.0;  // 0 ≤ lonDeg < 360
    double latDeg = 0.0;  // −90 ≤ latDeg ≤ 90
};

// Longitude and latitude on the true ecliptic and equinox of the vector's moment.
EclipticCoordinates trueEclipticOfDate(const Vector3& vector);

// The same for a J2000 vector whose moment's precession matrix (J2000 to date) and obliquity and
// nutation are already at hand, so that several bodies of one moment share them.
EclipticCoordinates trueEclipticOfDate(const Vec3& j2000, const Mat3& precessionFromJ2000,
                                       const ObliquityAndNutation& angles);

// Frame rotations by an angle in radians: R1 about x, R3 about z.
Mat3 rotationX(double angle);
Mat3 rotationZ(double angle);

}  // namespace zenmora::astronomy
