// Reading the tz database's compiled zone files (TZif, RFC 8536) and the POSIX TZ rule at their
// end. The bytes come from files outside the program, so every count and index is checked before
// it is used; a malformed file reads as nullopt, never as a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zenmora::model::tzif {

// A day of the year on which a daylight-saving change happens, and the local time of the change.
struct RuleDate {
    enum class Kind { JulianNoLeap, ZeroBased, MonthWeekDay } kind = Kind::MonthWeekDay;
    int day = 0;      // Jn: 1..365; n: 0..365; Mm.w.d: weekday 0..6
    int month = 0;    // Mm.w.d only
    int week = 0;     // Mm.w.d only, 1..5 (5 = last)
    std::int32_t timeSeconds = 7200;  // local time of day, may be negative or beyond 24 h
};

struct PosixRule {
    std::int32_t standardOffset = 0;  // seconds east of UTC
    std::optional<std::int32_t> daylightOffset;
    RuleDate start;  // in standard time
    RuleDate end;    // in daylight time
};

struct ZoneRules {
    std::vector<std::int64_t> transitions;      // UTC seconds, ascending
    std::vector<std::uint8_t> transitionTypes;  // index into offsets, one per transition
    std::vector<std::int32_t> offsets;          // seconds east of UTC, per local time type
    std::optional<PosixRule> footer;            // governs instants after the last transition
};

// The POSIX TZ text of a TZif footer ("EET-2EEST,M3.5.0/3,M10.5.0/4", "<+0545>-5:45").
std::optional<PosixRule> parsePosixRule(std::string_view text);

std::optional<ZoneRules> parse(std::string_view bytes);

// Local time minus UTC, in seconds, at an instant given in UTC seconds.
std::int32_t offsetAt(const ZoneRules& zone, std::int64_t utcSeconds);
std::int32_t offsetAt(const PosixRule& rule, std::int64_t utcSeconds);

}  // namespace zenmora::model::tzif
