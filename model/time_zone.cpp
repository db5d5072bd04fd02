#include "model/time_zone.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/civil.hpp"
#include "model/tzif.hpp"

#ifndef __EMSCRIPTEN__
#include <stdlib.h>
#endif

namespace zenmora::model {

namespace {

constexpr const char* kInitialZone = "Europe/Kyiv";

// Reads each zone's file once; a name that has no readable, well-formed file is remembered as
// unknown too, so a bad name costs one failed open.
class TzdbOffsets final : public ZoneOffsets {
public:
    explicit TzdbOffsets(std::string dir) : dir_(std::move(dir)) {}

    std::optional<std::int32_t> utcOffsetSeconds(std::string_view zone, std::int64_t instantMs) const override {
        const tzif::ZoneRules* rules = find(zone);
        if (!rules) return std::nullopt;
        return tzif::offsetAt(*rules, engine::floorDiv(instantMs, 1000));
    }

private:
    const tzif::ZoneRules* find(std::string_view zone) const {
        if (zone.empty() || zone.size() > kLongestZoneText) return nullptr;
        const std::lock_guard lock(mutex_);
        const std::string key(zone);
        auto it = zones_.find(key);
        if (it == zones_.end()) it = zones_.emplace(key, load(key)).first;
        return it->second ? &*it->second : nullptr;
    }

    // A zone file by its name; else a POSIX TZ rule ("JST-9", "EET-2EEST,M3.5.0/3,M10.5.0/4"),
    // which TZ may hold instead of a name, as the C library reads it. Only a well-formed name is
    // ever looked up as a file.
    std::optional<tzif::ZoneRules> load(const std::string& zone) const {
        if (isWellFormedZoneName(zone)) {
            if (std::ifstream file(dir_ + "/" + zone, std::ios::binary); file) {
                std::ostringstream bytes;
                bytes << file.rdbuf();
                return tzif::parse(bytes.str());
            }
        }
        const auto rule = tzif::parsePosixRule(zone);
        if (!rule || !isPlausibleOffset(rule->standardOffset) ||
            (rule->daylightOffset && !isPlausibleOffset(*rule->daylightOffset))) {
            return std::nullopt;
        }
        tzif::ZoneRules rules;
        rules.offsets.push_back(rule->standardOffset);
        rules.footer = rule;
        return rules;
    }

    // The bounds zone files keep to (about a day either way); a rule's hours may run to 167.
    static bool isPlausibleOffset(std::int32_t seconds) { return seconds > -89999 && seconds < 93600; }

    static constexpr std::size_t kLongestZoneText = 256;

    std::string dir_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::optional<tzif::ZoneRules>> zones_;
};

// Until the page hands over its own source, only UTC is known.
class UtcOnly final : public ZoneOffsets {
public:
    std::optional<std::int32_t> utcOffsetSeconds(std::string_view zone, std::int64_t) const override {
        if (zone == "UTC" || zone == "Etc/UTC") return 0;
        return std::nullopt;
    }
};

std::shared_ptr<ZoneOffsets> defaultOffsets() {
#ifdef __EMSCRIPTEN__
    return std::make_shared<UtcOnly>();
#else
    return systemZoneOffsets();
#endif
}

struct ModelState {
    std::shared_ptr<ZoneOffsets> offsets = defaultOffsets();
    std::string zone = kInitialZone;
    Clock clock;
};

ModelState& state() {
    static ModelState instance;
    return instance;
}

}  // namespace

std::shared_ptr<ZoneOffsets> systemZoneOffsets(std::string zoneinfoDir) {
    return std::make_shared<TzdbOffsets>(std::move(zoneinfoDir));
}

bool isWellFormedZoneName(std::string_view zone) {
    if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.back() == '/') return false;
    std::size_t partStart = 0;
    for (std::size_t i = 0; i <= zone.size(); ++i) {
        if (i == zone.size() || zone[i] == '/') {
            const std::string_view part = zone.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
            continue;
        }
        const char c = zone[i];
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '+' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

void setZoneOffsets(std::shared_ptr<ZoneOffsets> offsets) {
    state().offsets = offsets ? std::move(offsets) : defaultOffsets();
}

const ZoneOffsets& zoneOffsets() { return *state().offsets; }

bool isKnownZone(std::string_view zone) { return zoneOffsets().utcOffsetSeconds(zone, 0).has_value(); }

std::int32_t utcOffsetOrUtc(std::string_view zone, std::int64_t instantMs) {
    return zoneOffsets().utcOffsetSeconds(zone, instantMs).value_or(0);
}

const std::string& timeZone() { return state().zone; }

void setTimeZone(std::string zone) { state().zone = std::move(zone); }

#ifndef __EMSCRIPTEN__
namespace {

// The zone name of a path into the zone files ("/usr/share/zoneinfo/Asia/Tokyo", or a link to one
// such as /etc/localtime); empty when it leads elsewhere.
std::string zoneNameOfPath(const std::string& path) {
    std::string resolved = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    const auto at = resolved.rfind("/zoneinfo/");
    if (at == std::string::npos) return {};
    std::string name = resolved.substr(at + 10);
    // Debian also keeps the zones under posix/ and right/ (with leap seconds); the names agree.
    if (name.rfind("posix/", 0) == 0) name.erase(0, 6);
    return isWellFormedZoneName(name) ? name : std::string();
}

}  // namespace
#endif

std::string systemTimeZoneName() {
#ifdef __EMSCRIPTEN__
    return "UTC";
#else
    // TZ, when set, decides, as it does for the C library: a zone name, a path into the zone
    // files, or a POSIX rule. Whether it names a zone is for the caller to ask (isKnownZone).
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        const std::string value = tz[0] == ':' ? tz + 1 : tz;
        if (!value.empty() && value.front() == '/') {
            const std::string name = zoneNameOfPath(value);
            return name.empty() ? value : name;
        }
        return value;
    }
    if (std::ifstream file("/etc/timezone"); file) {
        std::string name;
        file >> name;
        if (isWellFormedZoneName(name)) return name;
    }
    const std::string name = zoneNameOfPath("/etc/localtime");
    return name.empty() ? "UTC" : name;
#endif
}

void setClock(Clock clock) { state().clock = std::move(clock); }

std::int64_t nowMs() {
    if (state().clock) return state().clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace zenmora::model
