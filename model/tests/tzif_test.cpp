/*
 * Checks the time zone code from the rule text up to the system's zone name. The lower tests call
 * tzif::parsePosixRule, tzif::parse and tzif::offsetAt directly; the later ones go through
 * isKnownZone, utcOffsetOrUtc and zoneOffsets, which add the name check and the choice between a
 * file and a rule. Real zones are read from /usr/share/zoneinfo, so the tests need a tz database
 * there. Expected offsets are seconds east of UTC.
 */
#include "model/tzif.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/civil.hpp"
#include "model/time_zone.hpp"

namespace zenmora::model {
namespace {

// The timestamp must parse, as the result is dereferenced unchecked. The division by 1000 is exact
// for the whole-second instants used here, including those before 1970.
std::int64_t utcSeconds(const char* timestamp) { return *engine::parseIsoTimestamp(timestamp) / 1000; }

// A file that cannot be opened gives an empty string, which tzif::parse refuses, so a missing zone
// shows up as a failed assertion in the caller.
std::string zoneFile(const std::string& zone) {
    std::ifstream file("/usr/share/zoneinfo/" + zone, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(PosixRules, ReadTheFootersOfTheTzDatabase) {
    struct Case {
        const char* text;
        const char* instant;
        std::int32_t offset;
    };
    // The pairs one second apart fix the exact moment of a change: 03:00 EET on 31 March 2030 is
    // 01:00 UTC, so 00:59:59 still has 7200 and 01:00:00 has 10800. Where the text gives no
    // daylight offset it is one hour ahead: NST3:30 is -12600, so NDT is -9000.
    const Case cases[] = {
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2030-01-15T12:00:00Z", 7200},
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2030-07-15T12:00:00Z", 10800},
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2030-03-31T00:59:59Z", 7200},   // last Sunday of March, 03:00 EET
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2030-03-31T01:00:00Z", 10800},
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2030-10-27T00:59:59Z", 10800},  // last Sunday of October, 04:00 EEST
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2030-10-27T01:00:00Z", 7200},
        {"<+0545>-5:45", "2030-07-15T12:00:00Z", 20700},
        {"<-03>3", "2030-07-15T12:00:00Z", -10800},
        {"NST3:30NDT,M3.2.0,M11.1.0", "2030-07-15T12:00:00Z", -9000},
        {"NST3:30NDT,M3.2.0,M11.1.0", "2030-01-15T12:00:00Z", -12600},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "2030-01-15T12:00:00Z", 39600},  // southern summer
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "2030-07-15T12:00:00Z", 36000},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", "2030-01-15T12:00:00Z", 0},        // Dublin: winter is the saving
        {"IST-1GMT0,M10.5.0,M3.5.0/1", "2030-07-15T12:00:00Z", 3600},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "2030-07-15T12:00:00Z", -3600},  // negative change times
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "2030-01-15T12:00:00Z", -7200},
        {"WET0WEST,J60/1,J300/2", "2032-03-01T00:59:59Z", 0},            // J60 is 1 March even in leap years
        {"WET0WEST,J60/1,J300/2", "2032-03-01T01:00:00Z", 3600},
        {"UTC0", "2030-07-15T12:00:00Z", 0},
    };
    for (const auto& c : cases) {
        const auto rule = tzif::parsePosixRule(c.text);
        ASSERT_TRUE(rule.has_value()) << c.text;
        EXPECT_EQ(tzif::offsetAt(*rule, utcSeconds(c.instant)), c.offset) << c.text << " at " << c.instant;
    }
    // Each text breaks one rule of the format: a name too short or unclosed, no offset after the
    // name, a second date left out, a month, week, weekday or J day out of range, or more than 167
    // hours.
    for (const char* bad : {"", "E", "EET", "EET-2EEST,M3.5.0", "EET-2EEST,M13.5.0,M10.5.0", "EET-2EEST,M3.6.0,M10.5.0",
                            "EET-2EEST,M3.5.7,M10.5.0", "<+05", "EET-2EEST,J0,J300", "EET-200"}) {
        EXPECT_FALSE(tzif::parsePosixRule(bad).has_value()) << bad;
    }
}

TEST(ZoneFiles, OffsetsOfRealZones) {
    struct Case {
        const char* zone;
        const char* instant;
        std::int32_t offset;
    };
    // The two Kiritimati cases lie on either side of a change of a whole day: -36000 and 50400 are
    // 86400 seconds apart. Etc/GMT+5 has the POSIX sense of the sign, so it is five hours behind
    // UTC.
    const Case cases[] = {
        {"Europe/Kyiv", "1990-07-01T00:00:00Z", 10800},   // listed transitions
        {"Europe/Kyiv", "2100-07-01T00:00:00Z", 10800},   // after the last one: the footer rule
        {"Europe/Kyiv", "2100-01-01T00:00:00Z", 7200},
        {"Europe/Kyiv", "1900-01-01T00:00:00Z", 7324},    // local mean time of Kyiv
        {"Pacific/Kiritimati", "2025-01-01T00:00:00Z", 50400},
        {"Pacific/Kiritimati", "1990-01-01T00:00:00Z", -36000},
        {"Asia/Kathmandu", "2025-01-01T00:00:00Z", 20700},
        {"America/St_Johns", "2150-07-01T00:00:00Z", -9000},
        {"UTC", "2025-01-01T00:00:00Z", 0},
        {"Etc/GMT+5", "2025-01-01T00:00:00Z", -18000},
    };
    for (const auto& c : cases) {
        const auto zone = tzif::parse(zoneFile(c.zone));
        ASSERT_TRUE(zone.has_value()) << c.zone;
        EXPECT_EQ(tzif::offsetAt(*zone, utcSeconds(c.instant)), c.offset) << c.zone << " at " << c.instant;
    }
}

// Every cut of a real file and a file with each byte flipped must read as nullopt or as some zone,
// never read out of bounds (the sanitizer build checks the bounds).
TEST(ZoneFiles, DamagedFilesNeverCrash) {
    // The loops below need a real file to damage; the size check keeps them from passing on an
    // empty string when the zone is missing.
    const std::string bytes = zoneFile("Europe/Kyiv");
    ASSERT_GT(bytes.size(), 100u);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const auto zone = tzif::parse(std::string_view(bytes).substr(0, length));
        // The offset itself is not compared, since a cut or altered file may still be well formed.
        // The call is there to walk the tables that parse let through.
        if (zone) tzif::offsetAt(*zone, 0);
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        // XOR with a mask other than zero changes the byte whatever its value, so no round tests
        // the undamaged file.
        damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
        const auto zone = tzif::parse(damaged);
        if (zone) tzif::offsetAt(*zone, utcSeconds("2030-06-01T00:00:00Z"));
    }
    EXPECT_FALSE(tzif::parse("not a zone file").has_value());
}

TEST(ZoneNames, OnlyWellFormedNamesAreLookedUp) {
    for (const char* good : {"Europe/Kyiv", "UTC", "Etc/GMT+5", "America/Argentina/Buenos_Aires", "Etc/GMT-14"}) {
        EXPECT_TRUE(isWellFormedZoneName(good)) << good;
        // isKnownZone asks the offsets source for the offset at instant 0, so these names must
        // also exist in the tz database.
        EXPECT_TRUE(isKnownZone(good)) << good;
    }
    for (const char* bad : {"", "/etc/passwd", "../../etc/passwd", "Europe/../../etc/passwd", "Europe//Kyiv",
                            "Europe/Kyiv/", "Europe/Kyiv\n", "Europe/Kyiv ", "Europe/./Kyiv", "Europe\\Kyiv"}) {
        EXPECT_FALSE(isWellFormedZoneName(bad)) << bad;
        // A malformed name skips the file lookup but is still tried as a POSIX rule, so this also
        // checks that none of these reads as one.
        EXPECT_FALSE(isKnownZone(bad)) << bad;
    }
    // Well formed, but there is no such file and the text is no rule either. An unknown zone then
    // counts as UTC in utcOffsetOrUtc, hence the 0 below.
    EXPECT_FALSE(isKnownZone("Mars/Olympus_Mons"));
    EXPECT_FALSE(isKnownZone("zone.tab")) << "a file of the database that is not a zone";
    EXPECT_EQ(utcOffsetOrUtc("Mars/Olympus_Mons", 0), 0);
}

// TZ may hold a POSIX rule instead of a name; the C library honours it, and so does the model.
TEST(ZoneNames, PosixRulesCountAsZones) {
    struct Case {
        const char* zone;
        const char* instant;
        std::optional<std::int32_t> offset;
    };
    // "JST-100" does parse, since a rule's hours may run to 167, but 360000 seconds is beyond the
    // bounds set on a zone's offset. "JS-9" fails on its two-letter name, and in "JST-9,garbage"
    // the comma stands where a daylight name should begin.
    const Case cases[] = {
        {"JST-9", "2027-02-20T23:12:00Z", 9 * 3600},
        {"<+0545>-5:45", "2025-01-01T00:00:00Z", 5 * 3600 + 45 * 60},
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2025-07-01T00:00:00Z", 3 * 3600},
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", "2025-01-01T00:00:00Z", 2 * 3600},
        {"EST5EDT", "2025-07-01T00:00:00Z", -4 * 3600},  // a file of that name comes first
        {"UTC0", "2025-07-01T00:00:00Z", 0},
        {"JST-100", "2025-07-01T00:00:00Z", std::nullopt},  // more than a day away
        {"JS-9", "2025-07-01T00:00:00Z", std::nullopt},
        {"JST-9,garbage", "2025-07-01T00:00:00Z", std::nullopt},
        {"../../etc/passwd", "2025-07-01T00:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zoneOffsets().utcOffsetSeconds(c.zone, *engine::parseIsoTimestamp(c.instant)), c.offset)
            << c.zone << " at " << c.instant;
    }
}

// The system's zone comes from TZ when it is set, whether or not it names a zone (the caller asks).
TEST(ZoneNames, SystemZoneFollowsTz) {
    const char* saved = std::getenv("TZ");
    // Copied before the loop because setenv may invalidate the pointer from getenv; afterwards
    // saved is only tested for null.
    const std::string before = saved ? saved : "";
    struct Case {
        const char* tz;
        const char* name;
    };
    // A leading colon is dropped and a path is cut down to the part after "/zoneinfo/". Other
    // values come back as they are, even when no such zone exists.
    const Case cases[] = {
        {"Asia/Tokyo", "Asia/Tokyo"},
        {":Asia/Tokyo", "Asia/Tokyo"},
        {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
        {"JST-9", "JST-9"},
        {"Nowhere/Zone", "Nowhere/Zone"},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.tz, 1);
        EXPECT_EQ(systemTimeZoneName(), c.name) << c.tz;
    }
    // The environment belongs to the whole process, so TZ is put back for later tests, and a
    // variable that was unset is unset again rather than left empty. The EXPECT in the loop does
    // not return on failure, so this point is still reached.
    if (saved) {
        setenv("TZ", before.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}

}  // namespace
}  // namespace zenmora::model
