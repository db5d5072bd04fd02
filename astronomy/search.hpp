// Root finding over time and the moments of the Moon's phases.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

#include "astronomy/time.hpp"

namespace zenmora::astronomy {

// A borrowed reference to a callable double(const AstroMoment&): searches take their function
// without copying it or allocating. The callable must outlive the call it is passed to.
class MomentFunction {
public:
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, MomentFunction> &&
                 std::is_invocable_r_v<double, const F&, const AstroMoment&>)
    MomentFunction(const F& f)  // NOLINT: implicit, so that a lambda can be passed directly
        : object_(&f), call_([](const void* object, const AstroMoment& t) {
              return static_cast<double>((*static_cast<const F*>(object))(t));
          }) {}

    double operator()(const AstroMoment& t) const { return call_(object_, t); }

private:
    const void* object_;
    double (*call_)(const void*, const AstroMoment&);
};

// One quadratic interpolation step through (−1, f1), (0, fm), (+1, f2): where the parabola
// crosses zero within [−1, 1], and its slope df/dx there. None when it does not cross there
// exactly once.
struct QuadraticStep {
    double x = 0.0;
    double slope = 0.0;
};

std::optional<QuadraticStep> quadraticRootStep(double f1, double fm, double f2);

// A moment at which f rises through zero inside [t1, t2], f(t1) < 0 ≤ f(t2) being expected:
// bisection sped up by quadratic steps, to within `toleranceSeconds`. None when the bracket holds
// no root; an AstronomyError after more than `iterationLimit` passes. The expectation is the
// caller's to keep (the phase and shadow searches do): with f(t1) ≥ 0 a quadratic step may still
// land on a falling crossing and return it.
std::optional<AstroMoment> findAscendingRoot(MomentFunction f, const AstroMoment& t1,
                                             const AstroMoment& t2, double toleranceSeconds = 1.0,
                                             int iterationLimit = 20);

// The first moment from `start` on (within 0.1 s) at which the Moon's longitude less the Sun's is
// `targetDeg` (0 new moon, 90 first quarter, 180 full moon, 270 last quarter), if it comes within
// `limitDays`.
std::optional<AstroMoment> findMoonPhase(double targetDeg, const AstroMoment& start, double limitDays);

// Lunations are numbered as in Meeus's Astronomical Algorithms: lunation 0 begins with the new moon
// of 6 January 2000, and its full moon is lunation 0.5. A lunation's phases are found from its
// number alone, so neighbouring searches never depend on one another.
struct MeanLunation {
    double tt = 0.0;              // the mean phase, days of TT since J2000
    double latitudeArgDeg = 0.0;  // the Moon's mean argument of latitude F there, 0 ≤ F < 360
};

// `phase` is k for the new moon of lunation k, k + 0.5 for its full moon. Lunations serve within
// 100 centuries of 2000 (years −8000 to 12000); this and the calls below refuse any other with an
// AstronomyError.
MeanLunation meanLunation(double phase);

// How far a true phase may lie from its mean one: under 0.6 day over the supported range, with a
// margin. Every walk over lunations bounds its first and last lunation with this one figure.
inline constexpr double kPhaseFromMeanDays = 0.75;

// The first new moon's lunation number whose mean new moon lies after `moment` less `days`
// (a lower bound for the lunations whose phases come on or after that moment).
std::int64_t lunationFrom(const AstroMoment& moment, double days);

// The estimate of lunation k's new moon (`full` false) or full moon from its number alone, days of
// TT since J2000: where the search of `moonPhaseOfLunation` starts.
double moonPhaseEstimateTt(std::int64_t k, bool full);

// The new moon (`full` false) or full moon of lunation k, within 0.1 s: the same root
// `findMoonPhase` finds, searched around an estimate from the lunation number. An AstronomyError
// when the search fails (it cannot within the supported range).
AstroMoment moonPhaseOfLunation(std::int64_t k, bool full);

}  // namespace zenmora::astronomy
