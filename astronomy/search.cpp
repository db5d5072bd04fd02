#include "astronomy/search.hpp"

#include <algorithm>
#include <cmath>

#include "astronomy/constants.hpp"
#include "astronomy/error.hpp"
#include "astronomy/moon.hpp"

namespace zenmora::astronomy {

namespace {

using namespace constants;

constexpr double kPhaseWindowDays = 1.5;         // on each side of the estimated phase
constexpr double kPhaseToleranceSeconds = 0.1;

bool ascends(double before, double after) { return before < 0.0 && after >= 0.0; }

// The Moon's elongation less the target, in (−180, 180]: rises through zero at the phase.
double phaseOffset(double targetDeg, const AstroMoment& t) {
    double d = std::fmod(moonSunLongitudeDifference(t) - targetDeg, 360.0);
    if (d <= -180.0) d += 360.0;
    if (d > 180.0) d -= 360.0;
    return d;
}

double sinDeg(double deg) { return std::sin(deg * kRadiansPerDegree); }

// Meeus, Astronomical Algorithms, chapter 49.
constexpr double kLunationZeroJde = 2451550.09766;
constexpr double kJ2000Jde = 2451545.0;
constexpr double kMeeusSynodicMonthDays = 29.530588861;
constexpr double kLunationsPerCentury = 1236.85;
// The mean phase's polynomial serves within 100 centuries of 2000 (there its terms beyond the
// linear one stay under two days); beyond, the searches by lunation refuse the moment rather than
// walk lunations that the polynomial has carried away from it.
constexpr double kLunationSpanCenturies = 100.0;

// The periodic terms of the true phase less the mean one, in days, for new and full moon: the
// terms of chapter 49 down to 0.0002 day (the full moon's first seven coefficients differ a little
// from the new moon's). With the terms left out and this system's own lunar theory and ΔT, the
// estimate lies within 9 minutes of the phase found from 807 to 3199; the search below checks its
// bracket rather than trust the estimate.
double phaseCorrectionDays(double phase, bool full) {
    const double t = phase / kLunationsPerCentury;
    const double t2 = t * t;
    const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;
    const double m = 2.5534 + 29.10535670 * phase - 0.0000014 * t2;
    const double mm = 201.5643 + 385.81693528 * phase + 0.0107582 * t2;
    const double f = 160.7108 + 390.67050284 * phase - 0.0016118 * t2;
    const double node = 124.7746 - 1.56375588 * phase + 0.0020672 * t2;
    const double c = full ? 1.0 : 0.0;
    return (-0.40720 + 0.00106 * c) * sinDeg(mm) + (0.17241 + 0.00061 * c) * e * sinDeg(m) +
           (0.01608 + 0.00006 * c) * sinDeg(2.0 * mm) + (0.01039 + 0.00004 * c) * sinDeg(2.0 * f) +
           (0.00739 - 0.00005 * c) * e * sinDeg(mm - m) - (0.00514 + 0.00001 * c) * e * sinDeg(mm + m) +
           (0.00208 + 0.00001 * c) * e * e * sinDeg(2.0 * m) - 0.00111 * sinDeg(mm - 2.0 * f) -
           0.00057 * sinDeg(mm + 2.0 * f) + 0.00056 * e * sinDeg(2.0 * mm + m) - 0.00042 * sinDeg(3.0 * mm) +
           0.00042 * e * sinDeg(m + 2.0 * f) + 0.00038 * e * sinDeg(m - 2.0 * f) -
           0.00024 * e * sinDeg(2.0 * mm - m) - 0.00017 * sinDeg(node);
}

// The true phase lies within 0.75 day of the mean one (the periodic terms add up to less than
// 0.64 day), and the estimate within a quarter of an hour of the true one.
constexpr double kMeanPhaseWindowDays = 1.5;
constexpr double kEstimateWindowDays = 0.01;


}  // namespace

std::optional<QuadraticStep> quadraticRootStep(double f1, double fm, double f2) {
    const double q = (f2 + f1) / 2.0 - fm;
    const double r = (f2 - f1) / 2.0;
    const double s = fm;
    double x = 0.0;
    if (q == 0.0) {
        if (r == 0.0) return std::nullopt;
        x = -s / r;
        if (x < -1.0 || x > 1.0) return std::nullopt;
    } else {
        const double discriminant = r * r - 4.0 * q * s;
        if (discriminant <= 0.0) return std::nullopt;
        const double root = std::sqrt(discriminant);
        const double x1 = (-r + root) / (2.0 * q);
        const double x2 = (-r - root) / (2.0 * q);
        const bool in1 = x1 >= -1.0 && x1 <= 1.0;
        const bool in2 = x2 >= -1.0 && x2 <= 1.0;
        if (in1 == in2) return std::nullopt;
        x = in1 ? x1 : x2;
    }
    return QuadraticStep{x, 2.0 * q * x + r};
}

std::optional<AstroMoment> findAscendingRoot(MomentFunction f, const AstroMoment& start,
                                             const AstroMoment& end, double toleranceSeconds,
                                             int iterationLimit) {
    const double h = toleranceSeconds / kSecondsPerDay;
    AstroMoment t1 = start;
    AstroMoment t2 = end;
    double f1 = f(t1);
    double f2 = f(t2);
    double fm = 0.0;
    bool midKnown = false;
    for (int pass = 1;; ++pass) {
        if (pass > iterationLimit) throw AstronomyError("Excessive iteration in Search()");
        const AstroMoment tm = momentFromUt((t1.ut + t2.ut) / 2.0);
        const double dt = tm.ut - t1.ut;
        if (std::fabs(dt) < h) return tm;
        if (!midKnown) fm = f(tm);
        midKnown = false;

        if (const auto step = quadraticRootStep(f1, fm, f2)) {
            const double halfSpan = t2.ut - tm.ut;
            const AstroMoment tq = momentFromUt(tm.ut + step->x * halfSpan);
            const double slope = step->slope / halfSpan;  // per day
            const double fq = f(tq);
            if (slope != 0.0) {
                const double distance = std::fabs(fq / slope);
                if (distance < h) return tq;
                // Bracket the estimate tightly; when that holds the root, the next pass starts
                // there with fq as its mid value.
                const double g = 1.2 * distance;
                if (g < dt / 10.0) {
                    const double before = tq.ut - g;
                    const double after = tq.ut + g;
                    if (before > t1.ut && before < t2.ut && after > t1.ut && after < t2.ut) {
                        const AstroMoment ta = momentFromUt(before);
                        const AstroMoment tb = momentFromUt(after);
                        const double fa = f(ta);
                        const double fb = f(tb);
                        if (ascends(fa, fb)) {
                            t1 = ta;
                            t2 = tb;
                            f1 = fa;
                            f2 = fb;
                            fm = fq;
                            midKnown = true;
                            continue;
                        }
                    }
                }
            }
        }

        if (ascends(f1, fm)) {
            t2 = tm;
            f2 = fm;
        } else if (ascends(fm, f2)) {
            t1 = tm;
            f1 = fm;
        } else {
            return std::nullopt;
        }
    }
}

std::optional<AstroMoment> findMoonPhase(double targetDeg, const AstroMoment& start, double limitDays) {
    const auto offset = [targetDeg](const AstroMoment& t) { return phaseOffset(targetDeg, t); };
    double a = offset(start);
    if (a > 0.0) a -= 360.0;  // the phase has passed: look for the next one
    const double estimate = -kMeanSynodicMonthDays * a / 360.0;
    if (estimate - kPhaseWindowDays > limitDays) return std::nullopt;
    const AstroMoment t1 = plusDays(start, estimate - kPhaseWindowDays);
    const AstroMoment t2 = plusDays(start, std::min(limitDays, estimate + kPhaseWindowDays));
    return findAscendingRoot(offset, t1, t2, kPhaseToleranceSeconds);
}

MeanLunation meanLunation(double phase) {
    const double t = phase / kLunationsPerCentury;
    if (!(std::fabs(t) <= kLunationSpanCenturies)) {
        throw AstronomyError("Lunation " + numberText(phase) + " lies outside the span of the lunation formulas");
    }
    const double t2 = t * t;
    const double jde = kLunationZeroJde + kMeeusSynodicMonthDays * phase + 0.00015437 * t2 -
                       0.000000150 * t2 * t + 0.00000000073 * t2 * t2;
    double f = std::fmod(160.7108 + 390.67050284 * phase - 0.0016118 * t2 - 0.00000227 * t2 * t +
                             0.000000011 * t2 * t2,
                         360.0);
    if (f < 0.0) f += 360.0;
    return {jde - kJ2000Jde, f};
}

std::int64_t lunationFrom(const AstroMoment& moment, double days) {
    if (!(std::fabs(moment.tt) <= kLunationSpanCenturies * kDaysPerJulianCentury)) {
        throw AstronomyError("Moment outside the span of the lunation formulas: " + numberText(moment.tt) +
                             " days from J2000");
    }
    // The quadratic terms of the mean phase stay under 0.03 day within ±15 centuries of J2000
    // and under a day far beyond; one lunation more before covers them.
    const double k = (moment.tt - days - (kLunationZeroJde - kJ2000Jde)) / kMeeusSynodicMonthDays;
    return static_cast<std::int64_t>(std::floor(k)) - 1;
}

double moonPhaseEstimateTt(std::int64_t k, bool full) {
    const double phase = static_cast<double>(k) + (full ? 0.5 : 0.0);
    return meanLunation(phase).tt + phaseCorrectionDays(phase, full);
}

AstroMoment moonPhaseOfLunation(std::int64_t k, bool full) {
    const double phase = static_cast<double>(k) + (full ? 0.5 : 0.0);
    const double targetDeg = full ? 180.0 : 0.0;
    const auto offset = [targetDeg](const AstroMoment& t) { return phaseOffset(targetDeg, t); };
    const double mean = meanLunation(phase).tt;
    const double estimate = mean + phaseCorrectionDays(phase, full);
    // A bracket that misses the root yields none (the offset only rises near a phase); the
    // mean phase's wide bracket then holds it for certain.
    if (const auto found = findAscendingRoot(offset, momentFromTt(estimate - kEstimateWindowDays),
                                             momentFromTt(estimate + kEstimateWindowDays),
                                             kPhaseToleranceSeconds)) {
        return *found;
    }
    if (const auto found = findAscendingRoot(offset, momentFromTt(mean - kMeanPhaseWindowDays),
                                             momentFromTt(mean + kMeanPhaseWindowDays),
                                             kPhaseToleranceSeconds)) {
        return *found;
    }
    throw AstronomyError(full ? "Cannot find full moon." : "Cannot find new moon");
}

}  // namespace zenmora::astronomy
