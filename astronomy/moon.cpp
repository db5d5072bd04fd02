#include "astronomy/moon.hpp"

#include <array>
#include <cmath>

#include "astronomy/constants.hpp"
#include "astronomy/lunar_series.hpp"
#include "astronomy/sun.hpp"

namespace zenmora::astronomy {

namespace {

using namespace constants;

constexpr double kArcsec = kArcsecondsPerRadian;  // ρ of the series

// sin(2πx): the series writes its periodic terms in revolutions.
double sinTurns(double x) { return std::sin(kTwoPi * x); }

double fraction(double x) { return x - std::floor(x); }

struct Complex {
    double re = 1.0;
    double im = 0.0;
};

constexpr Complex operator*(const Complex& a, const Complex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// The table entries factor^j · e^(i j arg) of the four mean arguments for j = −N..N, side by side:
// each multiple made from the one before by a complex product, the negative ones as conjugates.
constexpr int kLMultiples = 4;
constexpr int kLsMultiples = 3;
constexpr int kFMultiples = 4;
constexpr int kDMultiples = 6;
constexpr int kLCentre = kLMultiples;
constexpr int kLsCentre = kLCentre + kLMultiples + 1 + kLsMultiples;
constexpr int kFCentre = kLsCentre + kLsMultiples + 1 + kFMultiples;
constexpr int kDCentre = kFCentre + kFMultiples + 1 + kDMultiples;
constexpr int kEntryCount = kDCentre + kDMultiples + 1;

using ArgumentTables = std::array<Complex, kEntryCount>;

void fillMultiples(ArgumentTables& tables, int centre, int n, double arg, double factor) {
    Complex* entries = tables.data() + centre;
    entries[0] = {1.0, 0.0};
    entries[1] = {factor * std::cos(arg), factor * std::sin(arg)};
    for (int j = 2; j <= n; ++j) entries[j] = entries[j - 1] * entries[1];
    for (int j = 1; j <= n; ++j) entries[-j] = {entries[j].re, -entries[j].im};
}

// The published series multiplies in the table entries of the non-zero multipliers in the order
// l, l′, F, D. An entry of multiplier 0 is exactly (1, 0), and a product with it gives back the
// other factor bit for bit (but for the sign of a zero part, which the sums below cannot tell),
// so a term multiplies in only its non-zero multipliers' entries, in that order: most terms have
// two, and the Moon is evaluated thousands of times in a listing's eclipse searches. A term's
// plan lists where those entries stand in the tables.
struct TermPlan {
    std::size_t count = 0;
    std::array<std::size_t, 4> at{};
};

TermPlan planOf(int p, int q, int r, int s) {
    TermPlan plan;
    const auto add = [&plan](int multiplier, int centre) {
        if (multiplier != 0) plan.at[plan.count++] = static_cast<std::size_t>(centre + multiplier);
    };
    add(p, kLCentre);
    add(q, kLsCentre);
    add(r, kFCentre);
    add(s, kDCentre);
    return plan;
}

template <typename Term, std::size_t Count>
std::array<TermPlan, Count> plansOf(const std::array<Term, Count>& terms) {
    std::array<TermPlan, Count> plans;
    for (std::size_t i = 0; i < Count; ++i) plans[i] = planOf(terms[i].p, terms[i].q, terms[i].r, terms[i].s);
    return plans;
}

Complex termOf(const ArgumentTables& tables, const TermPlan& plan) {
    if (plan.count == 0) return {};
    Complex product = tables[plan.at[0]];
    for (std::size_t i = 1; i < plan.count; ++i) product = product * tables[plan.at[i]];
    return product;
}

}  // namespace

MoonEcliptic moonEclipticOfDate(const AstroMoment& moment) {
    const double t = moment.tt / kDaysPerJulianCentury;

    // Long-period perturbations, arcseconds.
    const double s1 = sinTurns(0.19833 + 0.05611 * t);
    const double s2 = sinTurns(0.27869 + 0.04508 * t);
    const double s3 = sinTurns(0.16827 - 0.36903 * t);
    const double s4 = sinTurns(0.34734 - 5.37261 * t);
    const double s5 = sinTurns(0.10498 - 5.37899 * t);
    const double s6 = sinTurns(0.42681 - 0.41855 * t);
    const double s7 = sinTurns(0.14943 - 5.37511 * t);
    const double dl0 = 0.84 * s1 + 0.31 * s2 + 14.27 * s3 + 7.26 * s4 + 0.28 * s5 + 0.24 * s6;
    const double dl = 2.94 * s1 + 0.31 * s2 + 14.27 * s3 + 9.34 * s4 + 1.12 * s5 + 0.83 * s6;
    const double dls = -6.40 * s1 - 1.89 * s6;
    const double df = 0.21 * s1 + 0.31 * s2 + 14.27 * s3 - 88.70 * s4 - 15.30 * s5 + 0.24 * s6 - 1.86 * s7;
    const double dd = dl0 - dls;
    const double dgam = -3332e-9 * sinTurns(0.59734 - 5.37261 * t) -
                        539e-9 * sinTurns(0.35498 - 5.37899 * t) -
                        64e-9 * sinTurns(0.39943 - 5.37511 * t);

    // Mean arguments, radians.
    const double t2 = t * t;
    const double meanLon = kTwoPi * fraction(0.60643382 + 1336.85522467 * t - 0.00000313 * t2) + dl0 / kArcsec;
    const double moonAnomaly = kTwoPi * fraction(0.37489701 + 1325.55240982 * t + 0.00002565 * t2) + dl / kArcsec;
    const double sunAnomaly = kTwoPi * fraction(0.99312619 + 99.99735956 * t - 0.00000044 * t2) + dls / kArcsec;
    const double latitudeArg = kTwoPi * fraction(0.25909118 + 1342.22782980 * t - 0.00000892 * t2) + df / kArcsec;
    const double elongation = kTwoPi * fraction(0.82736186 + 1236.85308708 * t - 0.00000397 * t2) + dd / kArcsec;

    const double latitudeFactor = 1.000002708 + 139.978 * dgam;
    ArgumentTables tables;
    fillMultiples(tables, kLCentre, kLMultiples, moonAnomaly, 1.000002208);
    fillMultiples(tables, kLsCentre, kLsMultiples, sunAnomaly, 0.997504612 - 0.002495388 * t);
    fillMultiples(tables, kFCentre, kFMultiples, latitudeArg, latitudeFactor);
    fillMultiples(tables, kDCentre, kDMultiples, elongation, 1.0);

    static const auto mainPlans = plansOf(kLunarMainTerms);
    static const auto latitudePlans = plansOf(kLunarLatitudeTerms);
    double dlam = 0.0;
    double ds = 0.0;
    double gam1c = 0.0;
    double sinpi = 3422.7;
    for (std::size_t i = 0; i < kLunarMainTermCount; ++i) {
        const LunarMainTerm& term = kLunarMainTerms[i];
        const Complex xy = termOf(tables, mainPlans[i]);
        dlam += term.cL * xy.im;
        ds += term.cS * xy.im;
        gam1c += term.cG * xy.re;
        sinpi += term.cP * xy.re;
    }
    double n = 0.0;
    for (std::size_t i = 0; i < kLunarLatitudeTermCount; ++i) {
        n += kLunarLatitudeTerms[i].cN * termOf(tables, latitudePlans[i]).im;
    }

    // Planetary perturbations of the longitude.
    dlam += 0.82 * sinTurns(0.7736 - 62.5512 * t) + 0.31 * sinTurns(0.0466 - 125.1025 * t) +
            0.35 * sinTurns(0.5785 - 25.1042 * t) + 0.66 * sinTurns(0.4591 + 1335.8075 * t) +
            0.64 * sinTurns(0.3130 - 91.5680 * t) + 1.14 * sinTurns(0.1480 + 1331.2898 * t) +
            0.21 * sinTurns(0.5918 + 1056.5859 * t) + 0.44 * sinTurns(0.5784 + 1322.8595 * t) +
            0.24 * sinTurns(0.2275 - 5.7374 * t) + 0.28 * sinTurns(0.2965 + 2.6929 * t) +
            0.33 * sinTurns(0.3132 + 6.3368 * t);

    const double s = latitudeArg + ds / kArcsec;
    const double latArcsec = latitudeFactor * (18518.511 + 1.189 + gam1c) * std::sin(s) -
                             6.24 * std::sin(3.0 * s) + n;

    MoonEcliptic moon;
    moon.lon = std::fmod(meanLon + dlam / kArcsec, kTwoPi);
    if (moon.lon < 0.0) moon.lon += kTwoPi;
    moon.lat = latArcsec / kArcsec;
    moon.distanceAu = kArcsec * (kEarthEquatorialRadiusKm / kKmPerAu) / (0.999953253 * sinpi);
    return moon;
}

Vector3 geocentricMoon(const AstroMoment& moment, const Mat3& precessionFromJ2000) {
    const MoonEcliptic moon = moonEclipticOfDate(moment);
    const double cosLat = std::cos(moon.lat);
    const double x = moon.distanceAu * cosLat * std::cos(moon.lon);
    const double y = moon.distanceAu * cosLat * std::sin(moon.lon);
    const double z = moon.distanceAu * std::sin(moon.lat);
    // Mean ecliptic of date to mean equator of date.
    const double obliquity = meanObliquity(moment) * kRadiansPerDegree;
    const double c = std::cos(obliquity);
    const double sn = std::sin(obliquity);
    const Vec3 equatorOfDate{x, y * c - z * sn, y * sn + z * c};
    return {transpose(precessionFromJ2000) * equatorOfDate, moment};
}

Vector3 geocentricMoon(const AstroMoment& moment) {
    return geocentricMoon(moment, precessionMatrix(moment, FrameDirection::FromJ2000));
}

double moonEclipticLatitude(const AstroMoment& moment) {
    return moonEclipticOfDate(moment).lat * kDegreesPerRadian;
}

double moonSunLongitudeDifference(const AstroMoment& moment) {
    // One precession matrix and one obliquity serve both bodies of the moment.
    const Mat3 precession = precessionMatrix(moment, FrameDirection::FromJ2000);
    const ObliquityAndNutation angles = obliquityAndNutation(moment);
    const double moonLon = trueEclipticOfDate(geocentricMoon(moment, precession), precession, angles).lonDeg;
    const double sunLon =
        trueEclipticOfDate(geocentricSun(moment, LightTime::Ignored), precession, angles).lonDeg;
    double d = moonLon - sunLon;
    if (d < 0.0) d += 360.0;
    if (d >= 360.0) d -= 360.0;
    return d;
}

}  // namespace zenmora::astronomy
