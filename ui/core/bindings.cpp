// The core's entry points for the page. Each returns JSON text from the shared writer; a failure
// comes back as {"error": message}, so no C++ exception ever unwinds into JavaScript and the module
// stays usable after one.
#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "cli/eclipse_catalogue.hpp"
#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "feed/calendar_feed.hpp"
#include "i18n/format.hpp"
#include "i18n/languages.hpp"
#include "i18n/translator.hpp"
#include "i18n/tray_title.hpp"
#include "model/calendar.hpp"
#include "model/eclipse_calendar.hpp"
#include "model/json.hpp"
#include "model/navigation.hpp"
#include "model/observances.hpp"
#include "model/sampled_zone_offsets.hpp"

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

// The JSON text of an answer as a JavaScript string handle, decoded once over its known length:
// embind's own std::string return copies the text into a fresh allocation and walks it byte by
// byte in JavaScript before decoding it.
EM_JS(emscripten::EM_VAL, zenmora_answer_text, (const char* text, std::size_t length), {
    // The writer escapes every control character, so the text holds no NUL to stop at and the
    // decoder can take the bytes as they are; a short text is quicker decoded in JavaScript.
    return Emval.toHandle(UTF8Decoder && length > 16 ? UTF8Decoder.decode(HEAPU8.subarray(text, text + length))
                                                     : UTF8ToString(text, length));
});

namespace {

using namespace zenmora;

// What every binding returns to JavaScript: the answer's JSON text as a string.
using Answer = emscripten::val;

Answer textOf(const std::string& json) {
    return Answer::take_ownership(zenmora_answer_text(json.data(), json.size()));
}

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

// The answer's text, or {"error": message} for a failure.
template <typename Body>
std::string answerText(Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        model::JsonWriter out;
        out.beginObject().field("error", error.what()).endObject();
        return out.take();
    }
}

template <typename Body>
Answer answer(Body&& body) {
    return textOf(answerText(std::forward<Body>(body)));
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
Answer tibetanDate(const std::string& iso) {
    return answer([&] { return model::toJson(engine::tibetanDateOfCivilDay(civilDay(iso))); });
}

Answer setTimeZone(const std::string& zone) {
    return answer([&] {
        model::setTimeZone(zone);
        return json(model::timeZone());
    });
}

Answer timeZone() { return answer([] { return json(model::timeZone()); }); }

Answer isKnownZone(const std::string& zone) { return answer([&] { return json(model::isKnownZone(zone)); }); }

Answer isoInZone(double instantMs, const std::string& zone) {
    return answer([&] {
        if (!std::isfinite(instantMs)) throw std::invalid_argument("not an instant");
        const auto instant = static_cast<std::int64_t>(std::floor(instantMs));
        return json(zone.empty() ? model::isoInZone(instant) : model::isoInZone(instant, zone));
    });
}

Answer todayIso() { return answer([] { return json(model::todayIso()); }); }

// The instants Date can hold, about 275,000 years either side of 1970, less the days the search
// for the next change looks ahead: the browser's zone offsets fail beyond them.
constexpr double kLatestInstantMs = 8.64e15 - 3 * 86.4e6;

Answer nextDateChange(double instantMs, const std::string& zone) {
    return answer([&] {
        if (!std::isfinite(instantMs) || std::abs(instantMs) > kLatestInstantMs) {
            throw std::invalid_argument("not an instant");
        }
        const auto instant = static_cast<std::int64_t>(std::floor(instantMs));
        return json(zone.empty() ? model::nextDateChange(instant) : model::nextDateChange(instant, zone));
    });
}

Answer localTimeOfDay(double instantMs) {
    return answer([&] {
        if (!std::isfinite(instantMs)) throw std::invalid_argument("not an instant");
        return json(model::localTimeOfDay(static_cast<std::int64_t>(std::floor(instantMs))));
    });
}

Answer addDays(const std::string& iso, int n) { return answer([&] { return json(model::addDays(iso, n)); }); }

Answer moonPhase(int tibetanDay) { return answer([&] { return json(model::moonPhase(tibetanDay)); }); }

Answer todayRecord() { return answer([] { return model::toJson(model::todayRecord()); }); }

Answer monthDays(int year, int month) {
    return answer([&] { return model::toJson(model::monthDays(year, month)); });
}

Answer weekDays(const std::string& iso) { return answer([&] { return model::toJson(model::weekDays(iso)); }); }

Answer yearDays(int year) {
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

Answer upcomingDays(int limit, int horizon) {
    return answer([&] { return model::toJson(model::upcomingDays(limit, horizon)); });
}

Answer yearAttributesOf(const std::string& iso) {
    return answer([&] { return model::toJson(model::yearAttributesOf(iso)); });
}

// The year, month and day of a date the calendar covers, or null for any other text.
Answer supportedDate(const std::string& iso) {
    return answer([&] {
        model::JsonWriter out;
        if (const auto date = model::supportedDate(iso)) {
            out.beginObject().field("year", date->year).field("month", date->month).field("day", date->day).endObject();
        } else {
            out.null();
        }
        return out.take();
    });
}

Answer shiftDay(const std::string& iso, int n) { return answer([&] { return json(model::shiftDay(iso, n)); }); }

Answer shiftMonth(int year, int month, int n) {
    return answer([&] {
        model::JsonWriter out;
        if (const auto shifted = model::shiftMonth(year, month, n)) {
            out.beginObject().field("year", shifted->year).field("month", shifted->month).endObject();
        } else {
            out.null();
        }
        return out.take();
    });
}

Answer observanceMatches(const std::string& filter, const std::string& key, const std::string& kind) {
    return answer([&] { return json(model::observanceMatches(filter, model::Observance{key, kind})); });
}

// --- Languages, catalogs, formatting ------------------------------------------------------

using emscripten::val;

template <typename Range>
std::string jsonList(const Range& items) {
    model::JsonWriter out;
    out.beginArray();
    for (const auto& item : items) out.value(std::string_view(item));
    out.endArray();
    return out.take();
}

std::vector<std::string> textsOf(const val& array) {
    std::vector<std::string> texts;
    if (!array.isArray()) return texts;
    const auto length = array["length"].as<unsigned>();
    for (unsigned i = 0; i < length; ++i) {
        const val item = array[i];
        if (item.isString()) texts.push_back(item.as<std::string>());
    }
    return texts;
}

// A plain object of texts and numbers; other values are not placeholders and are left out.
i18n::Params paramsOf(const val& object) {
    i18n::Params params;
    if (object.isNull() || object.isUndefined()) return params;
    const val keys = val::global("Object").call<val>("keys", object);
    const auto length = keys["length"].as<unsigned>();
    for (unsigned i = 0; i < length; ++i) {
        const auto name = keys[i].as<std::string>();
        const val value = object[name];
        if (value.isNumber()) params.emplace_back(name, value.as<double>());
        else if (value.isString()) params.emplace_back(name, value.as<std::string>());
    }
    return params;
}

Answer languages() {
    return answer([] {
        model::JsonWriter out;
        out.beginArray();
        for (const auto& language : i18n::languages) {
            out.beginObject()
                .field("code", language.code)
                .field("bcp47", language.bcp47)
                .field("native", language.native)
                .field("english", language.english)
                .field("pluralShape", language.pluralShape)
                .field("declinesMonths", language.declinesMonths)
                .field("draft", language.draft)
                .endObject();
        }
        out.endArray();
        return out.take();
    });
}

Answer checkLocale(const std::string& code) {
    return answer([&] {
        i18n::languageOf(code);
        return json(true);
    });
}

Answer isSupportedLocale(const std::string& value) {
    return answer([&] { return json(i18n::isSupportedLocale(value)); });
}

Answer localeFromPreferences(val tags) {
    return answer([&] { return json(i18n::localeFromPreferences(textsOf(tags))); });
}

Answer initialLocale(const std::string& stored, bool hasStored, val preferred) {
    return answer([&] {
        const std::optional<std::string> storedValue = hasStored ? std::optional<std::string>(stored) : std::nullopt;
        return json(i18n::initialLocale(storedValue, textsOf(preferred)));
    });
}

Answer t(const std::string& code, const std::string& key, val params, bool withParams) {
    return answer([&] {
        const auto translator = i18n::makeTranslator(code);
        // Without parameters a text keeps its placeholders, so "{n}" stays visible.
        return json(withParams ? translator.t(key, paramsOf(params)) : translator.t(key));
    });
}

Answer plural(const std::string& code, const std::string& key, double n, val params) {
    return answer([&] { return json(i18n::makeTranslator(code).plural(key, n, paramsOf(params))); });
}

Answer has(const std::string& code, const std::string& key) {
    return answer([&] { return json(i18n::makeTranslator(code).has(key)); });
}

Answer optionalText(const std::string& code, const std::string& key) {
    return answer([&] { return json(i18n::optionalText(i18n::makeTranslator(code), key)); });
}

Answer referenceText(const std::string& key) { return answer([&] { return json(i18n::referenceText(key)); }); }

Answer exemptKeys(const std::string& code) { return answer([&] { return jsonList(i18n::exemptKeys(code)); }); }
Answer expectedKeys(const std::string& code) { return answer([&] { return jsonList(i18n::expectedKeys(code)); }); }
Answer missingKeys(const std::string& code) { return answer([&] { return jsonList(i18n::missingKeys(code)); }); }
Answer completeness(const std::string& code) { return answer([&] { return json(i18n::completeness(code)); }); }

// Formatting operations of one language and one number, e.g. monthNominative(code, 3).
template <std::string (*Format)(const i18n::Translator&, int)>
Answer formatNumber(const std::string& code, int value) {
    return answer([&] { return json(Format(i18n::makeTranslator(code), value)); });
}

Answer formatDate(const std::string& code, const std::string& iso, bool shortMonth, bool withYear) {
    return answer([&] {
        return json(i18n::formatDate(i18n::makeTranslator(code), iso, i18n::DateOptions{shortMonth, withYear}));
    });
}

Answer tibetanWeekday(const std::string& code, int weekday) {
    return answer([&] {
        const auto names = i18n::tibetanWeekday(i18n::makeTranslator(code), weekday);
        model::JsonWriter out;
        out.beginObject().field("latin", names.latin).field("planet", names.planet).endObject();
        return out.take();
    });
}

Answer tibetanWeekdayScript(int weekday) {
    return answer([&] {
        const auto names = i18n::tibetanWeekdayScript(weekday);
        model::JsonWriter out;
        out.beginObject().field("full", names.full).field("short", names.shortForm).endObject();
        return out.take();
    });
}

Answer tibetanNumerals(double n) {
    return answer([&] {
        if (!(n >= 0) || n != std::floor(n) || n > 9e15) throw std::invalid_argument("not a whole number ≥ 0");
        return json(i18n::tibetanNumerals(static_cast<std::int64_t>(n)));
    });
}

Answer yearLabel(const std::string& code, const std::string& element, const std::string& animal, int number,
                      bool withNumber) {
    return answer([&] {
        model::YearAttributes year;
        if (!element.empty()) year.element = element;
        if (!animal.empty()) year.animal = animal;
        year.number = number;
        return json(i18n::yearLabel(i18n::makeTranslator(code), year, i18n::YearLabelOptions{withNumber}));
    });
}

Answer moonPhaseText(const std::string& code, const std::string& phase) {
    return answer([&] { return json(i18n::moonPhaseText(i18n::makeTranslator(code), phase)); });
}

Answer eclipseLabel(const std::string& code, const std::string& body, const std::string& kind) {
    return answer([&] { return json(i18n::eclipseLabel(i18n::makeTranslator(code), model::EclipseRecord{body, kind, ""})); });
}

Answer eclipsePeakText(const std::string& code, const std::string& peak) {
    return answer([&] {
        return json(i18n::eclipsePeakText(i18n::makeTranslator(code), model::EclipseRecord{"", "", peak}));
    });
}

template <std::string (*Format)(const i18n::Translator&, const model::HaircutAdvice&)>
Answer formatHaircut(const std::string& code, int day, bool favourable) {
    return answer([&] { return json(Format(i18n::makeTranslator(code), model::HaircutAdvice{day, favourable})); });
}

template <typename Result, Result (*Format)(const i18n::Translator&, const model::Observance&)>
Answer formatObservance(const std::string& code, const std::string& key, const std::string& kind) {
    return answer([&] { return json(Format(i18n::makeTranslator(code), model::Observance{key, kind})); });
}

Answer countdownText(const std::string& code, double days) {
    return answer([&] {
        if (!(days >= 0) || days != std::floor(days) || days > 1e9) throw std::invalid_argument("not a whole number of days ≥ 0");
        return json(i18n::countdownText(i18n::makeTranslator(code), static_cast<std::int64_t>(days)));
    });
}

Answer daysBetween(const std::string& from, const std::string& to) {
    return answer([&] { return json(i18n::daysBetween(from, to)); });
}

// The day's number and its observances as [key, kind] pairs: all the title reads.
Answer trayTitle(const std::string& code, int tibetanDay, val observances) {
    return answer([&] {
        std::vector<std::string> keys;
        std::vector<std::string> kinds;
        if (observances.isArray()) {
            const auto length = observances["length"].as<unsigned>();
            for (unsigned i = 0; i < length; ++i) {
                const val pair = observances[i];
                keys.push_back(pair[0].isString() ? pair[0].as<std::string>() : std::string());
                kinds.push_back(pair[1].isString() ? pair[1].as<std::string>() : std::string());
            }
        }
        model::DayRecord day;
        day.tibetanDay = tibetanDay;
        for (std::size_t i = 0; i < keys.size(); ++i) day.observances.push_back({keys[i], kinds[i]});
        return json(i18n::trayTitle(day, i18n::makeTranslator(code)));
    });
}

// --- The calendar feed -----------------------------------------------------------------------

// The iCalendar document `zenmora-cal feed` writes, stamped now. A year of 0 is not given: the
// feed then covers this year of the configured zone and the next two.
Answer calendarFeed(const std::string& kind, int fromYear, int toYear, const std::string& code, bool eclipses) {
    return answer([&] {
        const auto today = engine::parseIsoDate(model::todayIso());
        if (!today) throw std::runtime_error("today lies outside the years the calendar covers");
        const int thisYear = today->year;
        const auto given = [](int year) { return year == 0 ? std::nullopt : std::optional<int>(year); };
        const auto span = feed::feedSpan(thisYear, given(fromYear), given(toYear));
        return json(feed::calendarFeed({kind, span.fromYear, span.toYear, code, eclipses, model::nowMs()}));
    });
}

}  // namespace

EMSCRIPTEN_BINDINGS(zenmora_feed) {
    emscripten::function("calendarFeed", &calendarFeed);
}

EMSCRIPTEN_BINDINGS(zenmora_localization) {
    using namespace emscripten;
    function("languages", &languages);
    function("checkLocale", &checkLocale);
    function("isSupportedLocale", &isSupportedLocale);
    function("localeFromPreferences", &localeFromPreferences);
    function("initialLocale", &initialLocale);
    function("t", &t);
    function("plural", &plural);
    function("has", &has);
    function("optionalText", &optionalText);
    function("referenceText", &referenceText);
    function("exemptKeys", &exemptKeys);
    function("expectedKeys", &expectedKeys);
    function("missingKeys", &missingKeys);
    function("completeness", &completeness);
    function("monthNominative", &formatNumber<i18n::monthNominative>);
    function("monthShort", &formatNumber<i18n::monthShort>);
    function("monthForDate", &formatNumber<i18n::monthForDate>);
    function("formatDate", &formatDate);
    function("weekdayLong", &formatNumber<i18n::weekdayLong>);
    function("weekdayShort", &formatNumber<i18n::weekdayShort>);
    function("weekdayInitial", &formatNumber<i18n::weekdayInitial>);
    function("tibetanWeekday", &tibetanWeekday);
    function("tibetanWeekdayScript", &tibetanWeekdayScript);
    function("tibetanNumerals", &tibetanNumerals);
    function("tibetanMonthName", &formatNumber<i18n::tibetanMonthName>);
    function("tibetanMonthOrdinal", &formatNumber<i18n::tibetanMonthOrdinal>);
    function("yearLabel", &yearLabel);
    function("moonPhaseText", &moonPhaseText);
    function("eclipseLabel", &eclipseLabel);
    function("eclipsePeakText", &eclipsePeakText);
    function("haircutReading", &formatHaircut<i18n::haircutReading>);
    function("haircutVerdict", &formatHaircut<i18n::haircutVerdict>);
    function("observanceTitle", &formatObservance<std::string, i18n::observanceTitle>);
    function("observanceNote", &formatObservance<std::string, i18n::observanceNote>);
    function("observanceDetail", &formatObservance<std::optional<std::string>, i18n::observanceDetail>);
    function("observanceShortTitle", &formatObservance<std::string, i18n::observanceShortTitle>);
    function("countdownText", &countdownText);
    function("daysBetween", &daysBetween);
    function("trayTitle", &trayTitle);
}

EMSCRIPTEN_BINDINGS(zenmora_core) {
    // Each question to Intl costs tens of microseconds; the table asks once per day seen.
    model::setZoneOffsets(std::make_shared<model::SampledZoneOffsets>(std::make_shared<BrowserZoneOffsets>()));
    // The C library's clock counts seconds in a 32-bit time_t here, which wraps in January 2038;
    // the browser's own clock counts milliseconds in a double.
    model::setClock([] { return static_cast<std::int64_t>(std::floor(emscripten_date_now())); });
    // The first drawing of either window needs this year's eclipse table: searched there, the
    // searches and their code's compilation held the page's first picture back.
    model::installEclipseCatalogue(&cli::builtEclipseCatalogue());
    emscripten::function("tibetanDate", &tibetanDate);
    emscripten::function("setTimeZone", &setTimeZone);
    emscripten::function("timeZone", &timeZone);
    emscripten::function("isKnownZone", &isKnownZone);
    emscripten::function("isoInZone", &isoInZone);
    emscripten::function("todayIso", &todayIso);
    emscripten::function("nextDateChange", &nextDateChange);
    emscripten::function("localTimeOfDay", &localTimeOfDay);
    emscripten::function("addDays", &addDays);
    emscripten::function("moonPhase", &moonPhase);
    emscripten::function("todayRecord", &todayRecord);
    emscripten::function("monthDays", &monthDays);
    emscripten::function("weekDays", &weekDays);
    emscripten::function("yearDays", &yearDays);
    emscripten::function("upcomingDays", &upcomingDays);
    emscripten::function("yearAttributesOf", &yearAttributesOf);
    emscripten::function("observanceMatches", &observanceMatches);
    emscripten::function("supportedDate", &supportedDate);
    emscripten::function("shiftDay", &shiftDay);
    emscripten::function("shiftMonth", &shiftMonth);
}

// --- The per-day calls, without embind -------------------------------------------------------
//
// The views ask for day records in loops, and embind's generic wrappers cost more than the record
// itself. These plain exports take their text arguments from one reused buffer in the module's
// memory and leave the answer in another; lean-calls.js (after the module's own code) puts the
// page's dayRecordOf and dayRecordWithToday on them.

namespace {

std::string leanArguments;
std::string leanOverflow;
// The answer stays in the writer's buffer, where the caller reads it, unless it outgrows it.
model::JsonWriter leanWriter(leanOverflow, model::JsonWriter::kKeep);
std::uint32_t leanAnswerLength = 0;

template <typename Write>
const char* leanAnswerOf(Write&& write) {
    leanWriter.restart();
    try {
        write(leanWriter);
    } catch (const std::exception& error) {
        leanWriter.restart();
        leanWriter.beginObject().field("error", error.what()).endObject();
    }
    const std::string_view answer = leanWriter.written();
    leanAnswerLength = static_cast<std::uint32_t>(answer.size());
    return answer.data();
}

}  // namespace

extern "C" {

// Room for at least `size` bytes of arguments, keeping the bytes already there; the caller writes
// the texts one after another and passes their lengths.
EMSCRIPTEN_KEEPALIVE char* zm_argument_buffer(std::size_t size) {
    if (leanArguments.size() < size) leanArguments.resize(size);
    return leanArguments.data();
}

// Where the length of the last answer is found, read after each call.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* zm_answer_length() { return &leanAnswerLength; }

// The day record of the day whose text fills the first `length` bytes, with today as the
// configured zone's date at `nowMs` (the caller's reading of the clock, as todayIso reads it).
EMSCRIPTEN_KEEPALIVE const char* zm_day_record(std::size_t length, double nowMs) {
    return leanAnswerOf([&](model::JsonWriter& out) {
        const std::string_view day(leanArguments.data(), std::min(length, leanArguments.size()));
        if (!std::isfinite(nowMs)) throw std::invalid_argument("not an instant");
        const auto today = model::isoInZone(static_cast<std::int64_t>(std::floor(nowMs)));
        model::writeJson(out, model::dayRecord(model::dayFacts(day, today)));
    });
}

// The day record of a day (first `dayLength` bytes) as seen on another today (the next
// `todayLength` bytes).
EMSCRIPTEN_KEEPALIVE const char* zm_day_record_with_today(std::size_t dayLength, std::size_t todayLength) {
    return leanAnswerOf([&](model::JsonWriter& out) {
        const std::string_view all(leanArguments.data(), std::min(dayLength + todayLength, leanArguments.size()));
        const std::string_view day = all.substr(0, dayLength);
        const std::string_view today = all.substr(std::min(dayLength, all.size()));
        model::writeJson(out, model::dayRecord(model::dayFacts(day, today)));
    });
}

}  // extern "C"
