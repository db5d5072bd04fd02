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
#include <unistd.h>

#include <climits>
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
        if (!isWellFormedZoneName(zone)) return nullptr;
        const std::lock_guard lock(mutex_);
        const std::string key(zone);
        auto it = zones_.find(key);
        if (it == zones_.end()) it = zones_.emplace(key, load(key)).first;
        return it->second ? &*it->second : nullptr;
    }

    std::optional<tzif::ZoneRules> load(const std::string& zone) const {
        std::ifstream file(dir_ + "/" + zone, std::ios::binary);
        if (!file) return std::nullopt;
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return tzif::parse(bytes.str());
    }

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

std::string systemTimeZoneName() {
#ifdef __EMSCRIPTEN__
    return "UTC";
#else
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        const std::string prefix = "/usr/share/zoneinfo/";
        if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
        if (isWellFormedZoneName(name)) return name;
    }
    if (std::ifstream file("/etc/timezone"); file) {
        std::string name;
        file >> name;
        if (isWellFormedZoneName(name)) return name;
    }
    char target[PATH_MAX];
    const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
    if (length > 0) {
        const std::string path(target, static_cast<std::size_t>(length));
        const auto at = path.find("zoneinfo/");
        if (at != std::string::npos) {
            const std::string name = path.substr(at + 9);
            if (isWellFormedZoneName(name)) return name;
        }
    }
    return "UTC";
#endif
}

void setClock(Clock clock) { state().clock = std::move(clock); }

std::int64_t nowMs() {
    if (state().clock) return state().clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace zenmora::model
