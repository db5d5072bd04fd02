/*
 * Measures how far a body lies from another's shadow axis and finds when that distance is least.
 * The functions for a given moment turn geocentric Sun and Moon positions into an axis and a
 * target; the peak functions search around `near` with them, then evaluate the geometry again at
 * the moment found.
 */
#include "astronomy/shadows.hpp"

#include "astronomy/constants.hpp"
#include "astronomy/error.hpp"
#include "astronomy/moon.hpp"
#include "astronomy/search.hpp"
#include "astronomy/sun.hpp"

namespace zenmora::astronomy {

namespace {

using namespace constants;

constexpr double kPeakWindowDays = 0.03;
constexpr double kOneSecondDays = 1.0 / kSecondsPerDay;

// The moment of least axis distance: where the distance stops shrinking and starts to grow.
template <typename ShadowAt>
std::optional<AstroMoment> leastDistance(ShadowAt shadowAt, const AstroMoment& near) {
    const auto growth = [&shadowAt](const AstroMoment& t) {
        // Central difference over two seconds: negative while the target nears the axis, positive
        // once it recedes, so the minimum is a rising zero as findAscendingRoot needs.
        return shadowAt(plusDays(t, kOneSecondDays)).r - shadowAt(plusDays(t, -kOneSecondDays)).r;
    };
    return findAscendingRoot(growth, plusDays(near, -kPeakWindowDays), plusDays(near, kPeakWindowDays));
}

}  // namespace

ShadowGeometry shadowGeometry(double radiusKm, const AstroMoment& time, const Vec3& target,
                              const Vec3& direction) {
    ShadowGeometry shadow;
    shadow.time = time;
    shadow.direction = {direction, time};
    shadow.target = {target, time};
    shadow.u = dot(direction, target) / dot(direction, direction);
    shadow.r = length(shadow.u * direction - target) * kKmPerAu;
    // Both radii are linear in u and equal radiusKm at the casting body (u = 0); beyond it the
    // umbra narrows while the penumbra widens.
    shadow.k = kSunRadiusKm - (1.0 + shadow.u) * (kSunRadiusKm - radiusKm);
    shadow.p = -kSunRadiusKm + (1.0 + shadow.u) * (kSunRadiusKm + radiusKm);
    return shadow;
}

ShadowGeometry earthShadowAt(const AstroMoment& time) {
    const Vec3 sun = geocentricSun(time, LightTime::Corrected);
    const Vec3 moon = geocentricMoon(time);
    return shadowGeometry(kEarthShadowRadiusKm, time, moon, -sun);
}

ShadowGeometry moonShadowAt(const AstroMoment& time) {
    const Vec3 sun = geocentricSun(time, LightTime::Corrected);
    const Vec3 moon = geocentricMoon(time);
    // Both positions are geocentric, so -moon points from the Moon to the Earth's centre.
    return shadowGeometry(kMoonEquatorialRadiusKm, time, -moon, moon - sun);
}

ShadowGeometry earthShadowPeak(const AstroMoment& near) {
    const auto peak = leastDistance(earthShadowAt, near);
    if (!peak) throw AstronomyError("Failed to find peak Earth shadow time.");
    return earthShadowAt(*peak);
}

ShadowGeometry moonShadowPeak(const AstroMoment& near) {
    const auto peak = leastDistance(moonShadowAt, near);
    if (!peak) throw AstronomyError("Failed to find peak Moon shadow time.");
    return moonShadowAt(*peak);
}

}  // namespace zenmora::astronomy
