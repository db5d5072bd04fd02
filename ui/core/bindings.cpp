// The core's entry points for the page. Each returns JSON text; failures come back as
// {"error": message} so that no C++ exception ever unwinds into JavaScript.
#include <emscripten/bind.h>

#include <exception>
#include <string>

#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "model/json.hpp"

namespace {

using namespace zenmora;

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

std::int64_t civilDay(const std::string& iso) {
    const auto date = engine::parseIsoDate(iso);
    if (!date) throw std::invalid_argument("not a date: " + iso);
    return engine::jdnOfCivil(*date);
}

// The Tibetan date of a civil day, as `zenmora-cal tibetan --json` writes it.
std::string tibetanDate(const std::string& iso) {
    return answer([&] { return model::toJson(engine::tibetanDateOfCivilDay(civilDay(iso))); });
}

}  // namespace

EMSCRIPTEN_BINDINGS(zenmora_core) {
    emscripten::function("tibetanDate", &tibetanDate);
}
