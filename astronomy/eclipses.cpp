#include "astronomy/eclipses.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include "astronomy/constants.hpp"
#include "astronomy/error.hpp"
#include "astronomy/frames.hpp"
#include "astronomy/moon.hpp"
#include "astronomy/search.hpp"

namespace zenmora::astronomy {

namespace {

using namespace constants;

constexpr double kFullMoonDeg = 180.0;
constexpr double kNewMoonDeg = 0.0;
constexpr double kPhaseLimitDays = 40.0;
// No eclipse, of either body, happens with the Moon further than this from the ecliptic at the
// phase (the penumbral limit is about 1.6°), so the shadow search is skipped there.
constexpr double kEclipseLatitudeLimitDeg = 1.8;
constexpr double kDaysPastPhase = 10.0;  // where the next pass starts: well into the next lunation
constexpr int kPhasesSearched = 12;
constexpr double kUmbraOnSurfaceKm = 0.014;    // the umbra must be at least this wide to be total
constexpr double kOnAxisToleranceKm = 1e-9;

std::string lunarKind(const ShadowGeometry& shadow) {
    if (!(shadow.r < shadow.p + kMoonEquatorialRadiusKm)) return {};
    if (!(shadow.r < shadow.k + kMoonEquatorialRadiusKm)) return "penumbral";
    if (!(shadow.r + kMoonEquatorialRadiusKm < shadow.k)) return "partial";
    return "total";
}

}  // namespace

std::string solarEclipseKind(const ShadowGeometry& peak) {
    // In the true equator of date z lies along the Earth's axis; stretching z by the inverse axis
    // ratio turns the ellipsoid into a sphere of the equatorial radius.
    const Mat3 toEquator = equatorOfDateMatrix(peak.time);
    Vec3 d = kKmPerAu * (toEquator * peak.direction);
    Vec3 e = kKmPerAu * (toEquator * peak.target);
    d.z /= kEarthAxisRatio;
    e.z /= kEarthAxisRatio;

    // The axis X(v) = v·D − E meets the sphere |X| = R where A v² + B v + C = 0.
    const double a = dot(d, d);
    const double b = -2.0 * dot(d, e);
    const double c = dot(e, e) - kEarthEquatorialRadiusKm * kEarthEquatorialRadiusKm;
    const double discriminant = b * b - 4.0 * a * c;
    // A surface point (scaled frame) as seen from the Moon, with the shadow there.
    const auto shadowAt = [&](Vec3 surface) {
        surface.z *= kEarthAxisRatio;
        const Vec3 fromMoon = transpose(toEquator) * ((1.0 / kKmPerAu) * surface) + peak.target;
        return shadowGeometry(kMoonMeanRadiusKm, peak.time, fromMoon, peak.direction);
    };

    if (discriminant <= 0.0) {
        // The axis passes beside the Earth, but the umbra (or antumbra) around it may still reach
        // the ground near the limb: a non-central total or annular eclipse, not a partial one.
        const Vec3 foot = (-b / (2.0 * a)) * d - e;  // the axis point nearest the Earth's centre
        const ShadowGeometry nearest = shadowAt((kEarthEquatorialRadiusKm / length(foot)) * foot);
        if (!(nearest.r < std::fabs(nearest.k))) return "partial";
        return nearest.k > kUmbraOnSurfaceKm ? "total" : "annular";
    }

    const double v = (-b - std::sqrt(discriminant)) / (2.0 * a);  // the side facing the Moon
    const ShadowGeometry atSurface = shadowAt(v * d - e);
    if (!(atSurface.r >= 0.0 && atSurface.r <= kOnAxisToleranceKm)) {
        throw AstronomyError("Unexpected shadow distance from geoid intersection = " +
                             numberText(atSurface.r));
    }
    return atSurface.k > kUmbraOnSurfaceKm ? "total" : "annular";
}

namespace {

// A peak lies within the shadow search's window of its full or new moon (well under an hour), so
// once a phase is this far past the bound, no later eclipse can peak before it.
constexpr double kPhasePastBoundDays = 1.0;

bool pastBound(const AstroMoment& phase, const std::optional<AstroMoment>& until) {
    return until && phase.ut > until->ut + kPhasePastBoundDays;
}

// The search over full moons; none only when `until` is given and passed.
std::optional<LunarEclipseResult> searchLunarEclipse(const AstroMoment& start, const std::optional<AstroMoment>& until) {
    AstroMoment from = start;
    for (int pass = 0; pass < kPhasesSearched; ++pass) {
        const std::optional<AstroMoment> fullMoon = findMoonPhase(kFullMoonDeg, from, kPhaseLimitDays);
        if (!fullMoon) throw AstronomyError("Cannot find full moon.");
        if (pastBound(*fullMoon, until)) return std::nullopt;
        if (std::fabs(moonEclipticLatitude(*fullMoon)) < kEclipseLatitudeLimitDeg) {
            const ShadowGeometry shadow = earthShadowPeak(*fullMoon);
            std::string kind = lunarKind(shadow);
            if (!kind.empty()) return LunarEclipseResult{std::move(kind), shadow.time};
        }
        from = plusDays(*fullMoon, kDaysPastPhase);
    }
    throw AstronomyError("Failed to find lunar eclipse within 12 full moons.");
}

std::optional<SolarEclipseResult> searchSolarEclipse(const AstroMoment& start, const std::optional<AstroMoment>& until) {
    AstroMoment from = start;
    for (int pass = 0; pass < kPhasesSearched; ++pass) {
        const std::optional<AstroMoment> newMoon = findMoonPhase(kNewMoonDeg, from, kPhaseLimitDays);
        if (!newMoon) throw AstronomyError("Cannot find new moon");
        if (pastBound(*newMoon, until)) return std::nullopt;
        if (std::fabs(moonEclipticLatitude(*newMoon)) < kEclipseLatitudeLimitDeg) {
            const ShadowGeometry shadow = moonShadowPeak(*newMoon);
            // The penumbra touches the Earth, taken as a sphere of its mean radius.
            if (shadow.r < shadow.p + kEarthMeanRadiusKm) return SolarEclipseResult{solarEclipseKind(shadow), shadow.time};
        }
        from = plusDays(*newMoon, kDaysPastPhase);
    }
    throw AstronomyError("Failed to find solar eclipse within 12 new moons.");
}

}  // namespace

LunarEclipseResult findLunarEclipse(const AstroMoment& start) { return *searchLunarEclipse(start, std::nullopt); }

LunarEclipseResult findLunarEclipse(std::int64_t startInstantMs) {
    return findLunarEclipse(momentFromInstant(startInstantMs));
}

LunarEclipseResult findNextLunarEclipse(const AstroMoment& previousPeak) {
    return findLunarEclipse(plusDays(previousPeak, kDaysPastPhase));
}

std::optional<LunarEclipseResult> findLunarEclipseBefore(const AstroMoment& start, const AstroMoment& until) {
    return searchLunarEclipse(start, until);
}

std::optional<LunarEclipseResult> findNextLunarEclipseBefore(const AstroMoment& previousPeak,
                                                             const AstroMoment& until) {
    return searchLunarEclipse(plusDays(previousPeak, kDaysPastPhase), until);
}

SolarEclipseResult findSolarEclipse(const AstroMoment& start) { return *searchSolarEclipse(start, std::nullopt); }

SolarEclipseResult findSolarEclipse(std::int64_t startInstantMs) {
    return findSolarEclipse(momentFromInstant(startInstantMs));
}

SolarEclipseResult findNextSolarEclipse(const AstroMoment& previousPeak) {
    return findSolarEclipse(plusDays(previousPeak, kDaysPastPhase));
}

std::optional<SolarEclipseResult> findSolarEclipseBefore(const AstroMoment& start, const AstroMoment& until) {
    return searchSolarEclipse(start, until);
}

std::optional<SolarEclipseResult> findNextSolarEclipseBefore(const AstroMoment& previousPeak,
                                                             const AstroMoment& until) {
    return searchSolarEclipse(plusDays(previousPeak, kDaysPastPhase), until);
}

}  // namespace zenmora::astronomy
