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
    const auto offset = [targetDeg](const AstroMoment& t) {
        double d = std::fmod(moonSunLongitudeDifference(t) - targetDeg, 360.0);
        if (d <= -180.0) d += 360.0;
        if (d > 180.0) d -= 360.0;
        return d;
    };
    double a = offset(start);
    if (a > 0.0) a -= 360.0;  // the phase has passed: look for the next one
    const double estimate = -kMeanSynodicMonthDays * a / 360.0;
    if (estimate - kPhaseWindowDays > limitDays) return std::nullopt;
    const AstroMoment t1 = plusDays(start, estimate - kPhaseWindowDays);
    const AstroMoment t2 = plusDays(start, std::min(limitDays, estimate + kPhaseWindowDays));
    return findAscendingRoot(offset, t1, t2, kPhaseToleranceSeconds);
}

}  // namespace zenmora::astronomy
