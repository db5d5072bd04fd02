/*
 * Finds the next day with a practice and turns a day's record into a line for a status bar.
 * nextPracticeDay walks forward one civil day at a time and stops at the first whose observances
 * pass the filter. statusLine does no search of its own: the caller runs nextPracticeDay first and
 * hands over its result, which ends up as the tooltip's last line through practiceDayText. A
 * StatusLine holds plain text; markup escaping is left to waybarJson, so escaping earlier would
 * escape twice.
 */
#include "feed/status_line.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "i18n/format.hpp"
#include "i18n/tray_title.hpp"
#include "model/calendar.hpp"
#include "model/json.hpp"
#include "model/observances.hpp"

namespace zenmora::feed {

namespace {

// Any kind other than "monthly" counts as a festival, so a new kind in the model would be shown as
// one here until this test changes.
bool isFestival(const model::Observance& observance) { return observance.kind != "monthly"; }

std::string titlesOf(const i18n::Translator& t, const std::vector<model::Observance>& observances) {
    std::string titles;
    for (const auto& observance : observances) {
        if (!titles.empty()) titles += " \u00B7 ";
        titles += i18n::observanceTitle(t, observance);
    }
    return titles;
}

// Works in one pass, so the & of an entity just written is not escaped again: "<b>&" becomes
// "&lt;b&gt;&amp;". The octets of a multi-byte UTF-8 character are 0x80 or above and pass through
// unchanged. Quotes and line ends are left to the JSON writer.
std::string markupEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<PracticeDay> nextPracticeDay(std::string_view today, std::string_view filter, Counting counting) {
    if (!model::isObservanceFilter(filter)) {
        throw std::invalid_argument("unknown kind '" + std::string(filter) + "'; the kinds are all, tsog, festivals");
    }
    const auto date = engine::parseIsoDate(today);
    if (!date) throw std::invalid_argument("not a date of the form YYYY-MM-DD: '" + std::string(today) + "'");
    const std::int64_t todayJdn = engine::jdnOfCivil(*date);
    if (todayJdn < engine::firstSupportedCivilDay() || todayJdn > engine::lastSupportedCivilDay()) {
        throw std::out_of_range("civil day " + std::string(today) + " is outside the years " +
                                std::to_string(engine::kFirstWesternYear) + "–" +
                                std::to_string(engine::kLastWesternYear));
    }
    // Counting from tomorrow on the calendar's last day puts first one past last; the loop then
    // does not run and the answer is nullopt, not an exception.
    const std::int64_t first = todayJdn + (counting == Counting::fromTomorrow ? 1 : 0);
    // The search stops at the last day the calendar covers rather than failing beyond it.
    const std::int64_t last = std::min(first + kPracticeDaySearchDays - 1, engine::lastSupportedCivilDay());
    // last is included, so up to 400 days are tried: 0 to 399 days ahead counting from today, 1 to
    // 400 from tomorrow.
    for (std::int64_t jdn = first; jdn <= last; ++jdn) {
        const model::DayFacts facts = model::dayFacts(engine::isoOfJdn(jdn), today);
        std::vector<model::Observance> passing;
        for (const auto& observance : model::dayObservances(facts)) {
            if (model::observanceMatches(filter, observance)) passing.push_back(observance);
        }
        // The distance is taken from today, not from first, so a hit on the first day tried gives
        // 0 or 1 depending on the counting.
        if (!passing.empty()) return PracticeDay{model::dayRecord(facts), std::move(passing), jdn - todayJdn};
    }
    return std::nullopt;
}

std::string practiceDayText(const i18n::Translator& t, const PracticeDay& day) {
    return t.t("bot.digest.nextItem", {{"date", i18n::formatDate(t, day.record.iso)},
                                       {"name", titlesOf(t, day.observances)},
                                       {"countdown", i18n::countdownText(t, day.daysAhead)}});
}

StatusLine statusLine(const model::DayRecord& today, const std::optional<PracticeDay>& next,
                      const i18n::Translator& t) {
    StatusLine line;
    line.text = i18n::trayTitle(today, t);

    const auto& observances = today.observances;
    // A festival decides the class wherever it stands in the list: new-moon before losar still
    // gives "festival" and "losar".
    const auto festival = std::find_if(observances.begin(), observances.end(), isFestival);
    if (festival != observances.end()) {
        // cssClass is a view that owns nothing, so it may be given string literals but not a
        // temporary string.
        line.cssClass = "festival";
        line.alt = festival->key;
    } else if (!observances.empty()) {
        line.cssClass = "practice";
        const bool tsog = std::any_of(observances.begin(), observances.end(), [](const model::Observance& o) {
            return model::observanceMatches(model::kFilterTsog, o);
        });
        line.alt = tsog ? "tsog" : "practice";
    } else {
        line.cssClass = "plain";
        line.alt = "plain";
    }

    line.tooltip = i18n::formatDate(t, today.iso, {false, true}) + " \u00B7 " + i18n::weekdayLong(t, today.weekday);
    line.tooltip += "\n" + t.t("day.tibetanDate") + ": " +
                    i18n::tibetanDateText(t, today, i18n::yearLabel(t, model::yearAttributesOf(today.iso), {true}));
    for (const auto& observance : observances) line.tooltip += "\n" + i18n::observanceTitle(t, observance);
    if (today.eclipse) line.tooltip += "\n\u25CD " + i18n::eclipseLabel(t, *today.eclipse);
    // Without a next day the heading is left out too.
    if (next) line.tooltip += "\n" + t.t("bot.digest.nextHeading") + " " + practiceDayText(t, *next);
    return line;
}

std::string waybarJson(const StatusLine& line) {
    model::JsonWriter out;
    out.beginObject()
        .field("text", markupEscaped(line.text))
        .field("tooltip", markupEscaped(line.tooltip))
        .field("class", line.cssClass)
        .field("alt", line.alt)
        .endObject();
    return out.take();
}

}  // namespace zenmora::feed
