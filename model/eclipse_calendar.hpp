// The eclipses whose peak falls on a civil day of a zone: for each Western year and zone a table
// is made once, over a window from 1 December of the year before to 1 February of the year after,
// from the eclipses of the lunations whose phase lies in it, filed under the local date of their
// peak. The tables live as long as the program and are never cleared; the eclipses of the latest
// few hundred lunations are kept as well, so that neighbouring years and other zones, whose
// windows overlap, search each lunation once. A program may install a catalogue of lunations
// made beforehand by the same searches (model/eclipse_catalogue.hpp) to look them up instead.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"

namespace zenmora::model {

// Local date of the peak → the eclipse. On a date with both a lunar and a solar eclipse, the
// solar one stands.
using EclipseTable = std::map<IsoDate, EclipseRecord, std::less<>>;

// "total", "annular" and "penumbral" in any case come back lower-cased; anything else is "partial".
std::string normalizeEclipseKind(std::string_view kind);

// The lunations whose eclipses the table of a year walks: those whose phase may lie between
// 1 December of the year before and 1 February of the year after.
struct LunationSpan {
    std::int64_t first = 0;
    std::int64_t last = -1;
};
LunationSpan eclipseWindowLunations(int westernYear);

// Runs the searches; a search that fails throws astronomy::AstronomyError, which is not caught.
EclipseTable eclipseTableFor(int westernYear, std::string_view zone);

// The eclipse of the civil day in the zone, or none. Builds and keeps the table of the day's year
// and zone on first use.
std::optional<EclipseRecord> eclipseOn(std::string_view day, std::string_view zone);

// How many tables the calling thread's cache holds (for tests: one per year and zone).
std::size_t cachedEclipseTables();

}  // namespace zenmora::model
