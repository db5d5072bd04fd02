// Root finding over time and the moments of the Moon's phases.
#pragma once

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

}  // namespace zenmora::astronomy
