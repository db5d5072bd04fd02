// The shadow cones of the Earth and the Moon, and the moments their axes pass closest.
#pragma once

#include "astronomy/time.hpp"
#include "astronomy/vector.hpp"

namespace zenmora::astronomy {

// One shadow test at one moment.
struct ShadowGeometry {
    AstroMoment time;
    Vector3 direction;  // from the Sun's centre to the body casting the shadow: the shadow axis
    Vector3 target;     // from the casting body's centre to the body receiving the shadow
    double u = 0.0;     // the target's position along the axis, in units of |direction|
    double r = 0.0;     // the target's distance from the axis, km
    double k = 0.0;     // umbra radius at the target's distance, km; negative past the umbra's tip
    double p = 0.0;     // penumbra radius at the target's distance, km
};

// Shadow of a body of radius `radiusKm` lit by the Sun; vectors in AU.
ShadowGeometry shadowGeometry(double radiusKm, const AstroMoment& time, const Vec3& target,
                              const Vec3& direction);

// The Earth's shadow (cast by the Earth and its atmosphere) at the Moon.
ShadowGeometry earthShadowAt(const AstroMoment& time);

// The Moon's shadow at the Earth's centre.
ShadowGeometry moonShadowAt(const AstroMoment& time);

// The shadow at the moment the axis passes closest to the Moon's centre (Earth's shadow) or the
// Earth's centre (Moon's shadow), searched within 0.03 day of a full or new moon `near`. An
// AstronomyError when there is no such moment there.
ShadowGeometry earthShadowPeak(const AstroMoment& near);
ShadowGeometry moonShadowPeak(const AstroMoment& near);

}  // namespace zenmora::astronomy
