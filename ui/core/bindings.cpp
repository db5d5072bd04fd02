// The core's entry points for the page. Each returns JSON text from the shared writer; a failure
// comes back as {"error": message}, so no C++ exception ever unwinds into JavaScript and the module
// stays usable after one.
#include <emscripten.h>
#include <emscripten/bind.h>

#include <cmath>
#include <exception>
#include <string>

#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "model/calendar.hpp"
#include "model/json.hpp"
#include "model/observances.hpp"

// A zone's offset from the browser's own tz data: the wall-clock time Intl.DateTimeFormat shows
// for the instant, minus the instant. NaN for a zone the browser does not know.
EM_JS(double, zenmora_zone_offset_seconds, (const char* zonePtr, double instantMs), {
    const zone = UTF8ToString(zonePtr);
    const cache = Module.zoneFormats || (Module.zoneFormats = new Map());
    let format = cache.get(zone);
    if (format === undefined) {
        try {
            format = new Intl.DateTimeFormat('en-US', {
                timeZone: zone, hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric',
                hour: 'numeric', minute: 'numeric', second: 'numeric', era: 'short'
            });
        } catch (e) {
            format = null;
        }
        cache.set(zone, format);
    }
    if (format === null) return NaN;
    const seconds = Math.floor(instantMs / 1000);
    const parts = {};
    for (const part of format.formatToParts(seconds * 1000)) parts[part.type] = part.value;
    let year = Number(parts.year);
    if (parts.era === 'BC' || parts.era === 'B') year = 1 - year;
    const local = new Date(0);
    local.setUTCFullYear(year, Number(parts.month) - 1, Number(parts.day));
    local.setUTCHours(Number(parts.hour), Number(parts.minute), Number(parts.second), 0);
    return (local.getTime() / 1000) - seconds;
});

namespace {

using namespace zenmora;

class BrowserZoneOffsets final : public model::ZoneOffsets {
public:
    std::optional<std::int32_t> utcOffsetSeconds(std::string_view zone, std::int64_t instantMs) const override {
        if (!model::isWellFormedZoneName(zone)) return std::nullopt;
        const std::string name(zone);
        const double offset = zenmora_zone_offset_seconds(name.c_str(), static_cast<double>(instantMs));
        if (!std::isfinite(offset)) return std::nullopt;
        return static_cast<std::int32_t>(offset);
    }
};

template <typename Body>
std::string answer(Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        model::JsonWriter out;
        out.beginObject().field("error", error.what()).endObject();
        return out.take();
    }
}

template <typename T>
std::string json(const T& value) {
    model::JsonWriter out;
    out.value(value);
    return out.take();
}

std::int64_t civilDay(const std::string& iso) {
    const auto date = engine::parseIsoDate(iso);
    if (!date) throw std::invalid_argument("not a date of the form YYYY-MM-DD: '" + iso + "'");
    return engine::jdnOfCivil(*date);
}

// The Tibetan date of a civil day, as `zenmora-cal tibetan --json` writes it.
std::string tibetanDate(const std::string& iso) {
    return answer([&] { return model::toJson(engine::tibetanDateOfCivilDay(civilDay(iso))); });
}

std::string setTimeZone(const std::string& zone) {
    return answer([&] {
        model::setTimeZone(zone);
        return json(model::timeZone());
    });
}

std::string timeZone() { return answer([] { return json(model::timeZone()); }); }

std::string isKnownZone(const std::string& zone) { return answer([&] { return json(model::isKnownZone(zone)); }); }

std::string isoInZone(double instantMs, const std::string& zone) {
    return answer([&] {
        if (!std::isfinite(instantMs)) throw std::invalid_argument("not an instant");
        const auto instant = static_cast<std::int64_t>(std::floor(instantMs));
        return json(zone.empty() ? model::isoInZone(instant) : model::isoInZone(instant, zone));
    });
}

std::string todayIso() { return answer([] { return json(model::todayIso()); }); }

std::string addDays(const std::string& iso, int n) { return answer([&] { return json(model::addDays(iso, n)); }); }

std::string moonPhase(int tibetanDay) { return answer([&] { return json(model::moonPhase(tibetanDay)); }); }

std::string dayRecordOf(const std::string& iso) { return answer([&] { return model::toJson(model::dayRecordOf(iso)); }); }

std::string dayRecordWithToday(const std::string& iso, const std::string& today) {
    return answer([&] { return model::toJson(model::dayRecord(model::dayFacts(iso, today))); });
}

std::string todayRecord() { return answer([] { return model::toJson(model::todayRecord()); }); }

std::string monthDays(int year, int month) {
    return answer([&] { return model::toJson(model::monthDays(year, month)); });
}

std::string weekDays(const std::string& iso) { return answer([&] { return model::toJson(model::weekDays(iso)); }); }

std::string yearDays(int year) {
    return answer([&] {
        model::JsonWriter out;
        out.beginArray();
        for (const auto& month : model::yearDays(year)) {
            out.beginArray();
            for (const auto& record : month) model::writeJson(out, record);
            out.endArray();
        }
        out.endArray();
        return out.take();
    });
}

std::string upcomingDays(int limit, int horizon) {
    return answer([&] { return model::toJson(model::upcomingDays(limit, horizon)); });
}

std::string yearAttributesOf(const std::string& iso) {
    return answer([&] { return model::toJson(model::yearAttributesOf(iso)); });
}

std::string observanceMatches(const std::string& filter, const std::string& key, const std::string& kind) {
    return answer([&] { return json(model::observanceMatches(filter, model::Observance{key, kind})); });
}

}  // namespace

EMSCRIPTEN_BINDINGS(zenmora_core) {
    model::setZoneOffsets(std::make_shared<BrowserZoneOffsets>());
    emscripten::function("tibetanDate", &tibetanDate);
    emscripten::function("setTimeZone", &setTimeZone);
    emscripten::function("timeZone", &timeZone);
    emscripten::function("isKnownZone", &isKnownZone);
    emscripten::function("isoInZone", &isoInZone);
    emscripten::function("todayIso", &todayIso);
    emscripten::function("addDays", &addDays);
    emscripten::function("moonPhase", &moonPhase);
    emscripten::function("dayRecordOf", &dayRecordOf);
    emscripten::function("dayRecordWithToday", &dayRecordWithToday);
    emscripten::function("todayRecord", &todayRecord);
    emscripten::function("monthDays", &monthDays);
    emscripten::function("weekDays", &weekDays);
    emscripten::function("yearDays", &yearDays);
    emscripten::function("upcomingDays", &upcomingDays);
    emscripten::function("yearAttributesOf", &yearAttributesOf);
    emscripten::function("observanceMatches", &observanceMatches);
}
