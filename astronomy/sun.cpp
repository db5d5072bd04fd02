#include "astronomy/sun.hpp"

#include <array>
#include <cmath>
#include <span>

#include "astronomy/constants.hpp"
#include "astronomy/error.hpp"

namespace zenmora::astronomy {

namespace {

using namespace constants;

// A VSOP87 term A cos(B + C τ), τ in Julian millennia of TT from J2000.
struct VsopTerm {
    double a, b, c;
};

// VSOP87B, Earth (Bretagnon and Francou 1988), the terms kept.
constexpr std::array<VsopTerm, 28> kL0{{
    {1.75347045673, 0.0, 0.0},
    {0.03341656453, 4.66925680415, 6283.0758499914},
    {0.00034894275, 4.62610242189, 12566.1516999828},
    {3.417572e-5, 2.82886579754, 3.523118349},
    {3.497056e-5, 2.74411783405, 5753.3848848968},
    {3.135899e-5, 3.62767041756, 77713.7714681205},
    {2.676218e-5, 4.41808345438, 7860.4193924392},
    {2.342691e-5, 6.13516214446, 3930.2096962196},
    {1.273165e-5, 2.03709657878, 529.6909650946},
    {1.324294e-5, 0.74246341673, 11506.7697697936},
    {9.01854e-6, 2.04505446477, 26.2983197998},
    {1.199167e-5, 1.10962946234, 1577.3435424478},
    {8.57223e-6, 3.50849152283, 398.1490034082},
    {7.79786e-6, 1.17882681962, 5223.6939198022},
    {9.9025e-6, 5.23268072088, 5884.9268465832},
    {7.53141e-6, 2.53339052847, 5507.5532386674},
    {5.05267e-6, 4.58292599973, 18849.2275499742},
    {4.92392e-6, 4.20505711826, 775.522611324},
    {3.56672e-6, 2.91954114478, 0.0673103028},
    {2.84125e-6, 1.89869240932, 796.2980068164},
    {2.42879e-6, 0.34481445893, 5486.777843175},
    {3.17087e-6, 5.84901948512, 11790.6290886588},
    {2.71112e-6, 0.31486255375, 10977.078804699},
    {2.06217e-6, 4.80646631478, 2544.3144198834},
    {2.05478e-6, 1.86953770281, 5573.1428014331},
    {2.02318e-6, 2.45767790232, 6069.7767545534},
    {1.26225e-6, 1.08295459501, 20.7753954924},
    {1.55516e-6, 0.83306084617, 213.299095438},
}};
constexpr std::array<VsopTerm, 3> kL1{{
    {6283.0758499914, 0.0, 0.0},
    {0.00206058863, 2.67823455808, 6283.0758499914},
    {4.303419e-5, 2.63512233481, 12566.1516999828},
}};
constexpr std::array<VsopTerm, 1> kL2{{{8.721859e-5, 1.07253635559, 6283.0758499914}}};
constexpr std::array<VsopTerm, 2> kB1{{
    {0.00227777722, 3.4137662053, 6283.0758499914},
    {3.805678e-5, 3.37063423795, 12566.1516999828},
}};
constexpr std::array<VsopTerm, 14> kR0{{
    {1.00013988784, 0.0, 0.0},
    {0.01670699632, 3.09846350258, 6283.0758499914},
    {0.00013956024, 3.05524609456, 12566.1516999828},
    {3.08372e-5, 5.19846674381, 77713.7714681205},
    {1.628463e-5, 1.17387558054, 5753.3848848968},
    {1.575572e-5, 2.84685214877, 7860.4193924392},
    {9.24799e-6, 5.45292236722, 11506.7697697936},
    {5.42439e-6, 4.56409151453, 3930.2096962196},
    {4.7211e-6, 3.66100022149, 5884.9268465832},
    {8.5831e-7, 1.27079125277, 161000.6857376741},
    {5.7056e-7, 2.01374292245, 83996.84731811189},
    {5.5736e-7, 5.2415979917, 71430.69561812909},
    {1.74844e-6, 3.01193636733, 18849.2275499742},
    {2.43181e-6, 4.2734953079, 11790.6290886588},
}};
constexpr std::array<VsopTerm, 2> kR1{{
    {0.00103018607, 1.10748968172, 6283.0758499914},
    {1.721238e-5, 1.06442300386, 12566.1516999828},
}};
constexpr std::array<VsopTerm, 1> kR2{{{4.359385e-5, 5.78455133808, 6283.0758499914}}};

double sumTerms(std::span<const VsopTerm> terms, double tau) {
    double sum = 0.0;
    for (const VsopTerm& term : terms) sum += term.a * std::cos(term.b + term.c * tau);
    return sum;
}

// VSOP87's dynamical ecliptic and equinox of J2000 to the J2000 mean equator (the rotation by the
// obliquity 23° 26′ 21.41136″ with the small frame tie of the theory).
constexpr Mat3 kVsopToEquator{{
    {1.0, 0.00000044036, -0.000000190919},
    {-0.000000479966, 0.917482137087, -0.397776982902},
    {0.0, 0.397776982902, 0.917482137087},
}};

// Light time of the Sun above which the solver gives up: far beyond anything the Earth's orbit
// allows (about 0.0058 day), so reaching it means the position itself is wrong.
constexpr double kMaxLightTimeDays = 1.0;
constexpr double kLightTimeToleranceDays = 1e-9;
constexpr double kMeanLightTimeDays = 499.005 / kSecondsPerDay;
constexpr int kLightTimePasses = 10;

}  // namespace

Vector3 earthHeliocentric(const AstroMoment& moment) {
    const double tau = moment.tt / kDaysPerJulianMillennium;
    // Each power of the longitude is reduced to one turn before the powers are added.
    const double lon = std::fmod(sumTerms(kL0, tau), kTwoPi) +
                       std::fmod(tau * sumTerms(kL1, tau), kTwoPi) +
                       std::fmod(tau * tau * sumTerms(kL2, tau), kTwoPi);
    const double lat = tau * sumTerms(kB1, tau);
    const double radius = sumTerms(kR0, tau) + tau * sumTerms(kR1, tau) + tau * tau * sumTerms(kR2, tau);
    const double cosLat = std::cos(lat);
    const Vec3 ecliptic{radius * cosLat * std::cos(lon), radius * cosLat * std::sin(lon),
                        radius * std::sin(lat)};
    return {kVsopToEquator * ecliptic, moment};
}

Vector3 geocentricSun(const AstroMoment& moment, LightTime lightTime) {
    if (lightTime == LightTime::Ignored) {
        return {-earthHeliocentric(moment), moment};
    }
    // Starting from the mean light time, the first pass lands within 1e-4 day of the answer and
    // the second confirms it, where starting from the moment itself takes three passes.
    AstroMoment emitted = plusDays(moment, -kMeanLightTimeDays);
    double change = 0.0;
    for (int pass = 0; pass < kLightTimePasses; ++pass) {
        const Vec3 sun = -earthHeliocentric(emitted);
        const double lightTimeDays = length(sun) / kSpeedOfLightAuPerDay;
        if (lightTimeDays > kMaxLightTimeDays) {
            throw AstronomyError("Object is too distant for light-travel solver.");
        }
        const AstroMoment next = plusDays(moment, -lightTimeDays);
        change = std::fabs(next.tt - emitted.tt);
        if (change < kLightTimeToleranceDays) return {sun, moment};
        emitted = next;
    }
    throw AstronomyError("Light-travel time solver did not converge: dt = " + numberText(change));
}

}  // namespace zenmora::astronomy
