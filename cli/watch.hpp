// Lines that follow the calendar day: one at once, then a new one at each local midnight and
// whenever the zone or the system clock changes, sleeping in between.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zenmora::cli {

enum class Wake { atInstant, zoneChanged, clockChanged, outputClosed };

// What the watch needs of the world; the tests give it a fixed clock that jumps to each instant.
class WatchHost {
public:
    virtual ~WatchHost() = default;
    virtual std::int64_t nowMs() = 0;
    // The zone whose midnight counts, asked again after every wake.
    virtual std::string zone() = 0;
    // Sleeps until the instant (ms since 1970-01-01 UTC) or until something that may change the
    // day happens first, and says which.
    virtual Wake sleepUntil(std::int64_t instantMs) = 0;
    // Writes one line and its line end at once; false when nobody reads the output any more.
    virtual bool writeLine(const std::string& line) = 0;
};

// The first instant of the civil day after the one that holds `nowMs` in the zone. A day that
// begins later than 00:00 (a daylight-saving change at midnight) begins at its first instant.
std::int64_t nextMidnight(std::int64_t nowMs, std::string_view zone);

// Writes lineOf(today), then keeps writing: after each wake it works out today again and writes
// the new line when the day or the line differs. Returns when the output is gone. The model's
// configured zone follows the host's.
void watchLines(WatchHost& host, const std::function<std::string(const std::string& today)>& lineOf);

// The real clock: a timer on the system's wall clock that also fires when the clock is set, the
// system zone's files (when no zone is fixed) and the reader of stdout, all in one poll.
std::unique_ptr<WatchHost> systemWatchHost(std::optional<std::string> fixedZone);

}  // namespace zenmora::cli
