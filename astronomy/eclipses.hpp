// Lunar and global solar eclipses: the first after a moment, or the one after a previous one,
// with its kind and the moment of its peak. Every failure is an AstronomyError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "astronomy/shadows.hpp"
#include "astronomy/time.hpp"

namespace zenmora::astronomy {

struct LunarEclipseResult {
    std::string kind;  // "penumbral", "partial" or "total"
    AstroMoment peak;  // least distance of the Moon's centre from the axis of the Earth's shadow
    AstroMoment phase;  // the full moon
};

struct SolarEclipseResult {
    std::string kind;  // "partial", "annular" or "total" (a hybrid eclipse is "total")
    AstroMoment peak;  // least distance of the Earth's centre from the axis of the Moon's shadow
    AstroMoment phase;  // the new moon
};

// The searches walk lunations, so they cover the years −8000 to 12000 (an AstronomyError beyond).

// The first lunar eclipse at a full moon on or after `start`.
LunarEclipseResult findLunarEclipse(const AstroMoment& start);
LunarEclipseResult findLunarEclipse(std::int64_t startInstantMs);

// The lunar eclipse after the one that peaked at `previousPeak`.
LunarEclipseResult findNextLunarEclipse(const AstroMoment& previousPeak);

// The first solar eclipse seen anywhere on Earth at a new moon on or after `start`.
SolarEclipseResult findSolarEclipse(const AstroMoment& start);
SolarEclipseResult findSolarEclipse(std::int64_t startInstantMs);

// The solar eclipse after the one that peaked at `previousPeak`.
SolarEclipseResult findNextSolarEclipse(const AstroMoment& previousPeak);

// The same searches bounded by `until`: none once the full or new moons searched lie so far past
// it that no eclipse could peak before it (one may still come back that peaks just after it).
// What they find is what the searches above find, to the bit; they only stop sooner, where a
// table of a span of time has no use for the next eclipse beyond it.
std::optional<LunarEclipseResult> findLunarEclipseBefore(const AstroMoment& start, const AstroMoment& until);
std::optional<LunarEclipseResult> findNextLunarEclipseBefore(const AstroMoment& previousPeak,
                                                             const AstroMoment& until);
std::optional<SolarEclipseResult> findSolarEclipseBefore(const AstroMoment& start, const AstroMoment& until);
std::optional<SolarEclipseResult> findNextSolarEclipseBefore(const AstroMoment& previousPeak,
                                                             const AstroMoment& until);

// The eclipse at the full moon (lunar) or new moon (solar) of lunation k (numbered as by
// `moonPhaseOfLunation`), if there is one: what the searches above find at that phase. Each
// lunation stands alone, so a table over a span of time asks for each lunation in it once.
std::optional<LunarEclipseResult> lunarEclipseOfLunation(std::int64_t k);
std::optional<SolarEclipseResult> solarEclipseOfLunation(std::int64_t k);

// Kind of a solar eclipse from the Moon's shadow at its peak: "partial" when the shadow axis
// misses the Earth's ellipsoid, otherwise "total" or "annular" by whether the umbra reaches the
// surface where the axis meets it.
std::string solarEclipseKind(const ShadowGeometry& peak);

}  // namespace zenmora::astronomy
