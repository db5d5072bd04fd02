/*
 * Builds the rotations that carry a J2000 equatorial vector to the equator and ecliptic of date.
 * Precession takes it to the mean equator, nutation on to the true one, and a last turn by the
 * true obliquity gives longitude and latitude. The angles come from polynomials and a short series
 * in Julian centuries of `tt`. Calls that pass a moment share one cached obliquity and nutation
 * per thread, so no locking is needed.
 */
#include "astronomy/frames.hpp"

#include <array>
#include <cmath>

#include "astronomy/constants.hpp"

namespace zenmora::astronomy {

namespace {

using namespace constants;

double julianCenturiesTt(const AstroMoment& moment) { return moment.tt / kDaysPerJulianCentury; }

// A fundamental argument given in arcseconds, reduced to one turn and turned into radians.
double argumentRadians(double arcseconds) {
    // Reducing first keeps the converted value small; fmod keeps the sign, so a negative argument
    // stays negative, which sine and cosine accept.
    return std::fmod(arcseconds, kArcsecondsPerCircle) * kRadiansPerArcsecond;
}

// One term of the nutation series in units of 0.1 µas: Δψ = (ps + pst T) sin a + pc cos a,
// Δε = (ec + ect T) cos a + es sin a.
struct NutationTerm {
    double ps, pst, pc, ec, ect, es;
};

// Terms with the arguments Ω, 2(F − D + Ω), 2(F + Ω), 2Ω and l′, in that order.
constexpr std::array<NutationTerm, 5> kNutationTerms{{
    {-172064161.0, -174666.0, 33386.0, 92052331.0, 9086.0, 15377.0},
    {-13170906.0, -1675.0, -13696.0, 5730336.0, -3015.0, -4587.0},
    {-2276413.0, -234.0, 2796.0, 978459.0, -485.0, 1374.0},
    {2074554.0, 207.0, -698.0, -897492.0, 470.0, -291.0},
    {1475877.0, -3633.0, 11817.0, 73871.0, -184.0, -1924.0},
}};

constexpr double kPlanetaryDpsiArcsec = -0.000135;
constexpr double kPlanetaryDepsArcsec = 0.000388;
constexpr double kEpsilon0Arcsec = 84381.406;  // IAU 2006 obliquity at J2000

struct ObliquityCache {
    bool valid = false;
    double tt = 0.0;
    ObliquityAndNutation value;
};

thread_local ObliquityCache obliquityCache;

}  // namespace

// Turns the axes rather than the vector: y becomes y cos + z sin. Only four entries are set, so
// this relies on a default Mat3 being the identity.
Mat3 rotationX(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Mat3 r;
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Mat3 rotationZ(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Mat3 r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

NutationAngles nutationAngles(const AstroMoment& moment) {
    const double t = julianCenturiesTt(moment);
    const double sunAnomaly = argumentRadians(1287104.79305 + 129596581.0481 * t);       // l′
    const double moonLatitudeArg = argumentRadians(335779.526232 + 1739527262.8478 * t);  // F
    const double elongation = argumentRadians(1072260.70369 + 1602961601.2090 * t);      // D
    const double node = argumentRadians(450160.398036 - 6962890.5431 * t);              // Ω
    // The order must match the rows of kNutationTerms, since the loop pairs them by index.
    const std::array<double, 5> arguments{
        node,
        2.0 * (moonLatitudeArg - elongation + node),
        2.0 * (moonLatitudeArg + node),
        2.0 * node,
        sunAnomaly,
    };
    double dpsi = 0.0;
    double deps = 0.0;
    for (std::size_t i = 0; i < kNutationTerms.size(); ++i) {
        const NutationTerm& term = kNutationTerms[i];
        const double s = std::sin(arguments[i]);
        const double c = std::cos(arguments[i]);
        dpsi += (term.ps + term.pst * t) * s + term.pc * c;
        deps += (term.ec + term.ect * t) * c + term.es * s;
    }
    // 1e-7 turns units of 0.1 µas into arcseconds: the first row's −172064161 becomes −17.2064161″
    // times sin Ω.
    return {kPlanetaryDpsiArcsec + dpsi * 1e-7, kPlanetaryDepsArcsec + deps * 1e-7};
}

double meanObliquity(const AstroMoment& moment) {
    const double t = julianCenturiesTt(moment);
    // At t = 0 only the constant is left: 84381.406″, about 23.4393°.
    const double arcsec =
        ((((-0.0000000434 * t - 0.000000576) * t + 0.0020034) * t - 0.0001831) * t - 46.836769) * t +
        kEpsilon0Arcsec;
    return arcsec / 3600.0;
}

ObliquityAndNutation obliquityAndNutation(const AstroMoment& moment) {
    ObliquityCache& cache = obliquityCache;
    // A hit leaves the kept tt alone, so a run of tiny steps is measured from the moment computed
    // and cannot drift more than 1e-6 day (about 0.09 s) from it.
    if (!cache.valid || std::fabs(moment.tt - cache.tt) > 1e-6) {
        const NutationAngles nutation = nutationAngles(moment);
        const double mobl = meanObliquity(moment);
        cache.value = {nutation.dpsi, nutation.deps, mobl, mobl + nutation.deps / 3600.0};
        cache.tt = moment.tt;
        cache.valid = true;
    }
    return cache.value;
}

Mat3 precessionMatrix(const AstroMoment& moment, FrameDirection direction) {
    const double t = julianCenturiesTt(moment);
    const double psiA =
        ((((-0.0000000951 * t + 0.000132851) * t - 0.00114045) * t - 1.0790069) * t + 5038.481507) * t;
    const double omegaA =
        ((((0.0000003337 * t - 0.000000467) * t - 0.00772503) * t + 0.0512623) * t - 0.025754) * t +
        kEpsilon0Arcsec;
    const double chiA =
        ((((-0.0000000560 * t + 0.000170663) * t - 0.00121197) * t - 2.3814292) * t + 10.556403) * t;
    // Read right to left: tilt onto the J2000 ecliptic, turn along it by psiA, tilt to the mean
    // equator of date by omegaA, then move to its equinox by chiA. At t = 0 psiA and chiA vanish
    // and the two tilts cancel, leaving the identity up to rounding.
    const Mat3 fromJ2000 = rotationZ(chiA * kRadiansPerArcsecond) *
                           rotationX(-omegaA * kRadiansPerArcsecond) *
                           rotationZ(-psiA * kRadiansPerArcsecond) *
                           rotationX(kEpsilon0Arcsec * kRadiansPerArcsecond);
    // A rotation's transpose is its inverse, so one product serves both directions.
    return direction == FrameDirection::FromJ2000 ? fromJ2000 : transpose(fromJ2000);
}

Mat3 nutationMatrix(const ObliquityAndNutation& angles, FrameDirection direction) {
    // Tilts to the ecliptic by the mean obliquity, shifts the equinox by dpsi, then tilts back by
    // the true obliquity. The obliquities are in degrees but dpsi in arcseconds, hence the two
    // factors.
    const Mat3 meanToTrue = rotationX(-angles.tobl * kRadiansPerDegree) *
                            rotationZ(-angles.dpsi * kRadiansPerArcsecond) *
                            rotationX(angles.mobl * kRadiansPerDegree);
    return direction == FrameDirection::FromJ2000 ? meanToTrue : transpose(meanToTrue);
}

Mat3 nutationMatrix(const AstroMoment& moment, FrameDirection direction) {
    return nutationMatrix(obliquityAndNutation(moment), direction);
}

Mat3 equatorOfDateMatrix(const AstroMoment& moment) {
    return nutationMatrix(moment, FrameDirection::FromJ2000) *
           precessionMatrix(moment, FrameDirection::FromJ2000);
}

// The matrix and the angles must belong to the vector's own moment; nothing here checks that.
EclipticCoordinates trueEclipticOfDate(const Vec3& j2000, const Mat3& precessionFromJ2000,
                                       const ObliquityAndNutation& angles) {
    const Vec3 equatorOfDate =
        nutationMatrix(angles, FrameDirection::FromJ2000) * (precessionFromJ2000 * j2000);
    const double obliquity = angles.tobl * kRadiansPerDegree;
    const double c = std::cos(obliquity);
    const double s = std::sin(obliquity);
    const double x = equatorOfDate.x;
    const double y = equatorOfDate.y * c + equatorOfDate.z * s;
    const double z = -equatorOfDate.y * s + equatorOfDate.z * c;
    double lonDeg = 0.0;
    // At an ecliptic pole longitude is undefined and stays 0. Elsewhere negative atan2 results
    // gain a full turn, so −90 becomes 270.
    if (x != 0.0 || y != 0.0) {
        lonDeg = std::atan2(y, x) * kDegreesPerRadian;
        if (lonDeg < 0.0) lonDeg += 360.0;
        if (lonDeg >= 360.0) lonDeg = 0.0;  // a tiny negative angle rounds up to a full turn
    }
    // atan2 needs no unit vector and keeps its accuracy near the poles, where an arcsine would
    // lose digits.
    return {lonDeg, std::atan2(z, std::sqrt(x * x + y * y)) * kDegreesPerRadian};
}

EclipticCoordinates trueEclipticOfDate(const Vector3& vector) {
    return trueEclipticOfDate(vector, precessionMatrix(vector.time, FrameDirection::FromJ2000),
                              obliquityAndNutation(vector.time));
}

}  // namespace zenmora::astronomy
