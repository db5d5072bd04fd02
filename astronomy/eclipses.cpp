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
// No eclipse, of either body, happens with the Moon further than this from the ecliptic at the
// phase (the penumbral limit is about 1.6°), so the shadow search is skipped there.
constexpr double kEclipseLatitudeLimitDeg = 1.8;
constexpr double kDaysPastPhase = 10.0;  // where the search for the next eclipse starts
constexpr int kPhasesSearched = 12;  // eclipse seasons come every six months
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

// How far the mean argument of latitude F at the mean phase may lie from a node when the Moon's
// latitude at the true phase is under the limit above. |β| ≥ 5.14°·|sin u| − 0.2° for the true
// argument of latitude u, so u lies within 23° of a node. At the true phase the Moon's longitude
// is the Sun's (or opposite), and at the mean phase the mean Moon's is the mean Sun's: u and F
// then differ by the Sun's equation of centre (under 2°), the mean Sun's motion between the two
// phases (0.6°), the node's periodic swing (1.5°) and the tilt of the orbit (0.1°). Over all
// lunations from 807 to 3199 the latitude limit is met no further than 23.5° from a node.
constexpr double kNodeDistanceLimitDeg = 30.0;

// Whether the Moon can lie within the latitude limit at this mean phase.
bool nearNode(double phase) {
    double fromNode = std::fmod(meanLunation(phase).latitudeArgDeg, 180.0);
    if (fromNode > 90.0) fromNode = 180.0 - fromNode;
    return fromNode < kNodeDistanceLimitDeg;
}

// At the phase the target lies off the shadow axis nearly across the ecliptic: along it only by
// the aberration of the Sun's light and the small shifts between the frames (well under 200 km).
// Within the search's window the target then moves along a line tilted some 6° to the ecliptic
// (the Moon's orbit is tilted at most 5.3°, and the shadow moves along the ecliptic), and the
// penumbra's radius changes by under a kilometre. So the least axis distance is at least
// (r − 2a)·cos 8° for an along-ecliptic offset a < 200 km, and where that stays beyond the
// penumbra plus a margin, no eclipse can peak. Over all phases from 807 to 3199 the least distance
// stays more than 350 km above that bound.
constexpr double kAlongEclipticOffsetKm = 200.0;
constexpr double kCosMaxPathTilt = 0.990;  // cos 8°
constexpr double kPenumbraChangeKm = 50.0;

bool beyondPenumbra(const ShadowGeometry& atPhase, double targetRadiusKm) {
    return (atPhase.r - 2.0 * kAlongEclipticOffsetKm) * kCosMaxPathTilt >=
           atPhase.p + targetRadiusKm + kPenumbraChangeKm;
}

// Within 15 centuries of 2000 (lunations −18553 to 18553) the phase's estimate from the lunation
// number lies within 0.01 day of the phase found, checked over every lunation there (13 minutes
// at most, near the span's ends); the screen below allows five times that. Beyond the span the
// estimate is held to no bound, and every lunation near a node has its phase searched.
constexpr std::int64_t kEstimateCheckedLunations = 18553;
constexpr double kEstimateErrorDays = 0.05;
// The Moon's latitude changes by its angular speed (at most 15.4° a day, at perigee) times the
// sine of the orbit's tilt (at most 5.3°): under 1.5° a day.
constexpr double kLatitudeRateDegPerDay = 1.5;

// Whether the Moon surely lies beyond the latitude limit at the phase of lunation k, judged from
// its latitude at the phase's estimate: one position of the Moon instead of the search for the
// phase, which a lunation near a node but with no eclipse would otherwise pay. What it passes
// over, the latitude test at the phase would refuse too.
bool beyondLatitudeLimitAtPhase(std::int64_t k, bool full) {
    if (k < -kEstimateCheckedLunations || k > kEstimateCheckedLunations) return false;
    const double latitude = moonEclipticLatitude(momentFromTt(moonPhaseEstimateTt(k, full)));
    return std::fabs(latitude) >= kEclipseLatitudeLimitDeg + kLatitudeRateDegPerDay * kEstimateErrorDays;
}

std::optional<LunarEclipseResult> lunarEclipseAtPhase(const AstroMoment& fullMoon) {
    if (!(std::fabs(moonEclipticLatitude(fullMoon)) < kEclipseLatitudeLimitDeg)) return std::nullopt;
    if (beyondPenumbra(earthShadowAt(fullMoon), kMoonEquatorialRadiusKm)) return std::nullopt;
    const ShadowGeometry shadow = earthShadowPeak(fullMoon);
    std::string kind = lunarKind(shadow);
    if (kind.empty()) return std::nullopt;
    return LunarEclipseResult{std::move(kind), shadow.time, fullMoon};
}

std::optional<SolarEclipseResult> solarEclipseAtPhase(const AstroMoment& newMoon) {
    if (!(std::fabs(moonEclipticLatitude(newMoon)) < kEclipseLatitudeLimitDeg)) return std::nullopt;
    if (beyondPenumbra(moonShadowAt(newMoon), kEarthMeanRadiusKm)) return std::nullopt;
    const ShadowGeometry shadow = moonShadowPeak(newMoon);
    // The penumbra touches the Earth, taken as a sphere of its mean radius.
    if (!(shadow.r < shadow.p + kEarthMeanRadiusKm)) return std::nullopt;
    return SolarEclipseResult{solarEclipseKind(shadow), shadow.time, newMoon};
}

// The lunations from `start` on, in order, until one holds an eclipse; none when `until` is given
// and passed. Lunations far from a node are passed over without a search.
template <typename Result, typename AtPhase>
std::optional<Result> searchLunations(bool full, const AstroMoment& start, const std::optional<AstroMoment>& until,
                                      AtPhase atPhase, const char* failure) {
    const double half = full ? 0.5 : 0.0;
    int passes = 0;
    for (std::int64_t k = lunationFrom(start, kPhaseFromMeanDays);; ++k) {
        const double meanTt = meanLunation(static_cast<double>(k) + half).tt;
        if (until && momentFromTt(meanTt - kPhaseFromMeanDays).ut > until->ut + kPhasePastBoundDays) {
            return std::nullopt;
        }
        if (momentFromTt(meanTt - kPhaseFromMeanDays).ut >= start.ut && ++passes > kPhasesSearched) {
            throw AstronomyError(failure);
        }
        if (!nearNode(static_cast<double>(k) + half)) continue;
        const AstroMoment phase = moonPhaseOfLunation(k, full);
        if (phase.ut < start.ut) continue;
        if (until && phase.ut > until->ut + kPhasePastBoundDays) return std::nullopt;
        if (auto eclipse = atPhase(phase)) return eclipse;
    }
}

std::optional<LunarEclipseResult> searchLunarEclipse(const AstroMoment& start, const std::optional<AstroMoment>& until) {
    return searchLunations<LunarEclipseResult>(true, start, until, lunarEclipseAtPhase,
                                               "Failed to find lunar eclipse within 12 full moons.");
}

std::optional<SolarEclipseResult> searchSolarEclipse(const AstroMoment& start, const std::optional<AstroMoment>& until) {
    return searchLunations<SolarEclipseResult>(false, start, until, solarEclipseAtPhase,
                                               "Failed to find solar eclipse within 12 new moons.");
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

std::optional<LunarEclipseResult> lunarEclipseOfLunation(std::int64_t k) {
    if (!nearNode(static_cast<double>(k) + 0.5) || beyondLatitudeLimitAtPhase(k, true)) return std::nullopt;
    return lunarEclipseAtPhase(moonPhaseOfLunation(k, true));
}

std::optional<SolarEclipseResult> solarEclipseOfLunation(std::int64_t k) {
    if (!nearNode(static_cast<double>(k)) || beyondLatitudeLimitAtPhase(k, false)) return std::nullopt;
    return solarEclipseAtPhase(moonPhaseOfLunation(k, false));
}

}  // namespace zenmora::astronomy
