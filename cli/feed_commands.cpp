/*
 * Serves status bars, scripts and calendar applications with a title line, the next practice day
 * and an iCalendar feed. The runners validate their options and resolve the language first.
 * Outside watch mode they then apply the zone and today before asking the model for the date,
 * since that date depends on both. Watch mode takes its own path, with a host that supplies the
 * zone and the clock.
 */
#include <algorithm>

#include "cli/commands.hpp"
#include "cli/feed_text.hpp"
#include "cli/watch.hpp"
#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "feed/calendar_feed.hpp"
#include "feed/status_line.hpp"
#include "i18n/translator.hpp"
#include "model/calendar.hpp"
#include "model/json.hpp"
#include "model/observances.hpp"

namespace zenmora::cli {

namespace {

// The filter defaults to all kinds. An unknown one is refused here, before the model searches with
// it.
std::string kindOption(const Arguments& args) {
    const std::string kind = args.option("--kind").value_or(std::string(model::kFilterAll));
    if (!model::isObservanceFilter(kind)) {
        throw UsageError("unknown --kind '" + kind + "'; the kinds are all, tsog, festivals");
    }
    return kind;
}

// An absent option stays empty instead of becoming a year, which leaves the choice of default to
// feedSpan.
std::optional<int> yearOption(const Arguments& args, std::string_view name) {
    const auto text = args.option(name);
    if (!text) return std::nullopt;
    const auto year = parseInteger(*text, name, -1000000, 1000000);
    requireSupportedYear(year, name);
    return static_cast<int>(year);
}

int yearOf(const std::string& iso) { return parseDate(iso, "today").year; }

void runFeed(const Arguments& args, Output& out) {
    const std::string language = textLanguage(args);
    const std::string kind = kindOption(args);
    applyCalendarOptions(args);
    // Today is read only now, after --zone and --today have taken effect, because its year is the
    // starting point for the defaults.
    const auto span = feed::feedSpan(yearOf(model::todayIso()), yearOption(args, "--from"), yearOption(args, "--to"));
    // Giving --to alone can end up here: with today in 2025, --to 2020 leaves the first year at
    // 2025.
    if (span.fromYear > span.toYear) {
        throw UsageError("the first year " + std::to_string(span.fromYear) + " is after the last year " +
                         std::to_string(span.toYear) + " (--from defaults to this year)");
    }
    // The feed arrives in parts that are appended as they are made, so the document is not first
    // built as one string here.
    feed::writeCalendarFeed({kind, span.fromYear, span.toYear, language, args.has("--eclipses"), model::nowMs()},
                            [&out](std::string_view part) { out += part; });
}

void runNext(const Arguments& args, Output& out) {
    const std::string language = textLanguage(args);
    const std::string kind = kindOption(args);
    applyCalendarOptions(args);
    const auto next = feed::nextPracticeDay(model::todayIso(), kind);
    // The arguments are valid when nothing is found, so this is a runtime_error and not a
    // UsageError.
    if (!next) {
        throw std::runtime_error("no day of kind " + kind + " within " +
                                 std::to_string(feed::kPracticeDaySearchDays) +
                                 " days or before the end of the years the calendar covers");
    }
    // JSON carries the day record alone, while the text form receives the whole result, which also
    // tells how far off the day is.
    out += args.has("--json") ? model::toJson(next->record)
                              : feed::practiceDayText(i18n::makeTranslator(language), *next);
    out += '\n';
}

void runTitle(const Arguments& args, Output& out) {
    const auto translator = i18n::makeTranslator(textLanguage(args));
    const std::string format = args.option("--format").value_or("text");
    if (format != "text" && format != "waybar") {
        throw UsageError("unknown --format '" + format + "'; the formats are text, waybar");
    }
    // Both modes share this formatter. It holds format and translator by reference, so it must not
    // outlive this call.
    const auto lineOf = [&](const std::string& day) { return titleLine(day, format, translator); };
    // This branch returns before applyCalendarOptions, so options that fix the day are refused
    // rather than silently dropped. The lines go out through watchLines, not through `out`.
    if (args.has("--watch")) {
        if (!args.positional.empty()) throw UsageError("--watch follows today and takes no DATE");
        if (args.option("--today")) throw UsageError("--watch follows the clock and cannot take --today");
        // The zone is passed only when the user gave one. Calling zoneOption regardless would turn
        // the system's zone into a fixed name, and the watch could no longer follow a change of
        // zone.
        const auto zone = args.option("--zone") ? std::optional<std::string>(zoneOption(args)) : std::nullopt;
        const auto host = systemWatchHost(zone);
        watchLines(*host, lineOf);
        return;
    }
    // Must precede todayIso, which would otherwise answer for the wrong zone or ignore --today.
    applyCalendarOptions(args);
    std::string day = model::todayIso();
    if (!args.positional.empty()) {
        const auto date = parseDate(args.positional[0], "DATE");
        requireSupportedYear(date.year, "DATE");
        day = engine::isoOfCivil(date);
    }
    out += lineOf(day) + "\n";
}

}  // namespace

// Only title accepts a positional argument, and since it is optional the runner tests for it
// before indexing.
std::vector<Command> feedCommands() {
    return {
        {{"title", 0, 1, {"--watch"}, {"--lang", "--zone", "--today", "--format"}},
         "title [DATE] [--format text|waybar] [--watch] [--lang CODE] [--zone NAME] [--today DATE]",
         "The status-item title of DATE (default today): the lunar day and, on practice days, a marker\n"
         "or the festival's short name, as in 15 · Chotrul. --format waybar writes a JSON object\n"
         "for waybar's custom module (text, tooltip, class, alt); --watch writes a new line at each\n"
         "local midnight and when the zone changes, and sleeps in between.",
         runTitle},
        {{"next", 0, 0, {"--json"}, {"--kind", "--lang", "--zone", "--today"}},
         "next [--kind all|tsog|festivals] [--lang CODE] [--zone NAME] [--today DATE] [--json]",
         "The next practice day from today on in one line: date, observances and how far off.",
         runNext},
        {{"feed", 0, 0, {"--eclipses"}, {"--kind", "--from", "--to", "--lang", "--zone", "--today"}},
         "feed [--kind all|tsog|festivals] [--from YEAR] [--to YEAR] [--eclipses] [--lang CODE]\n"
         "              [--zone NAME] [--today DATE]",
         "An iCalendar (RFC 5545) document with one all-day event per practice day or festival of\n"
         "the years (default: this year and the next two); --eclipses adds the eclipses as timed\n"
         "events at their peak.",
         runFeed},
    };
}

}  // namespace zenmora::cli
