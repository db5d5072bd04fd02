// The Earth around the Sun (VSOP87, truncated) and the Sun seen from the Earth's centre.
#pragma once

#include "astronomy/time.hpp"
#include "astronomy/vector.hpp"

namespace zenmora::astronomy {

// Heliocentric position of the Earth in AU, J2000 equator: VSOP87 version B (spherical
// coordinates on the ecliptic and equinox of J2000), truncated to its largest terms, which keeps
// the Sun's direction to about an arcsecond over the centuries the calendar covers.
Vector3 earthHeliocentric(const AstroMoment& moment);

enum class LightTime {
    Ignored,    // the Sun's geometric direction at the moment
    Corrected,  // the Sun where the light arriving at the moment left it
};

// Vector from the Earth's centre to the Sun in AU, J2000 equator. The light-time correction takes
// the Earth at the moment the light left the Sun (about 499 s before), the apparent direction in
// which the Sun casts shadows; it fails with an AstronomyError when it cannot settle.
Vector3 geocentricSun(const AstroMoment& moment, LightTime lightTime);

}  // namespace zenmora::astronomy
