// Time zones and "now" for the calendar model.
//
// A zone's offset from UTC at an instant comes through one small interface: natively from the
// system's tz database, in the page from the browser's Intl.DateTimeFormat. Instants are
// milliseconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zenmora::model {

class ZoneOffsets {
public:
    virtual ~ZoneOffsets() = default;
    // Local time minus UTC in seconds at the instant, or nullopt when the zone is unknown.
    virtual std::optional<std::int32_t> utcOffsetSeconds(std::string_view zone, std::int64_t instantMs) const = 0;
};

// The system's tz database (TZif files under a zoneinfo directory), including the rule that
// governs instants after a zone's last listed transition. A POSIX TZ rule such as "JST-9" counts
// as a zone too, as the C library takes it in TZ.
std::shared_ptr<ZoneOffsets> systemZoneOffsets(std::string zoneinfoDir = "/usr/share/zoneinfo");

// A zone name as the tz database spells them (Europe/Kyiv, Etc/GMT+5, UTC): letters, digits and
// "/_+-", no empty, "." or ".." part. Anything else is never looked up.
bool isWellFormedZoneName(std::string_view zone);

// Where the model reads offsets from; starts as the system's tz database (natively).
void setZoneOffsets(std::shared_ptr<ZoneOffsets> offsets);
const ZoneOffsets& zoneOffsets();

// Whether the offsets source knows the zone.
bool isKnownZone(std::string_view zone);

// The zone's offset at the instant; an unknown zone counts as UTC.
std::int32_t utcOffsetOrUtc(std::string_view zone, std::int64_t instantMs);

// The configured zone of the whole program: it decides what "today" is and under which local
// date an eclipse is filed. Starts as "Europe/Kyiv"; the front end sets it to the system's zone.
const std::string& timeZone();
void setTimeZone(std::string zone);

// The system's own zone: $TZ when set (a zone name, a path into the zone files, or a POSIX rule,
// returned as it is, so it may name no known zone: ask isKnownZone), else /etc/timezone or the
// zone /etc/localtime links to; "UTC" when neither names one.
std::string systemTimeZoneName();

// The current instant. Tests and the CLI's --today fix it.
using Clock = std::function<std::int64_t()>;
void setClock(Clock clock);  // an empty function restores the system clock
std::int64_t nowMs();

}  // namespace zenmora::model
