/*
 * Converts between civil and Tibetan dates and describes a Tibetan year, printing what the engine
 * returns as JSON or text. Each runner parses and checks its arguments first, asks the engine for
 * a record, and only then writes. The year check defined here is also what the other command
 * sources use to refuse dates outside the engine's range.
 */
#include <algorithm>

#include "cli/commands.hpp"
#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "model/json.hpp"

namespace zenmora::cli {

using engine::jdnOfCivil;

// Both limits are themselves accepted. `what` names the offending argument in the message, so
// callers pass the placeholder or option the user typed. It stands outside the unnamed namespace
// because other sources call it.
void requireSupportedYear(std::int64_t westernYear, std::string_view what) {
    if (westernYear < engine::kFirstWesternYear || westernYear > engine::kLastWesternYear) {
        throw UsageError(std::string(what) + " lies in year " + std::to_string(westernYear) +
                         "; the calendar covers the years " + std::to_string(engine::kFirstWesternYear) + "–" +
                         std::to_string(engine::kLastWesternYear));
    }
}

namespace {

void line(Output& out, std::string_view text) {
    out += text;
    out += '\n';
}

void runTibetan(const Arguments& args, Output& out) {
    const auto from = parseDate(args.positional[0], "FROM");
    const auto to = args.positional.size() > 1 ? parseDate(args.positional[1], "TO") : from;
    requireSupportedYear(from.year, "FROM");
    requireSupportedYear(to.year, "TO");
    // Day numbers make the range a plain integer loop across month and year ends. With TO left
    // out, first equals last and one line is printed.
    const std::int64_t first = jdnOfCivil(from);
    const std::int64_t last = jdnOfCivil(to);
    if (first > last) throw UsageError("FROM " + args.positional[0] + " is after TO " + args.positional[1]);
    const bool json = args.has("--json");
    for (std::int64_t day = first; day <= last; ++day) {
        const engine::TibetanDate date = engine::tibetanDateOfCivilDay(day);
        if (json) {
            writeJsonLine(out, date);
        } else {
            out += date.westernDateStr();
            out += ' ';
            line(out, date.toString());
        }
    }
}

void runYear(const Arguments& args, Output& out) {
    const auto westernYear = parseInteger(args.positional[0], "WESTERN_YEAR", -1000000, 1000000);
    requireSupportedYear(westernYear, "WESTERN_YEAR");
    // The cast to int cannot lose anything, as the year has already passed the range check.
    const auto year = engine::TibetanYear::fromWesternYear(static_cast<int>(westernYear));
    if (args.has("--json")) {
        writeJsonLine(out, year);
        return;
    }
    line(out, "Tibetan year " + year.toString() + ", beginning in " + std::to_string(year.westernYear));
    line(out, year.toRabjungString());
    line(out, std::string(year.element) + " " + std::string(year.animal) + ", " + std::string(year.gender));
    std::vector<engine::TibetanMonth> months;
    std::size_t beyond = 0;
    for (const auto& month : year.monthsInTimeOrder()) {
        // A month reaching outside the supported days is only counted, since its dates cannot all
        // be shown; the count is reported after the list. The JSON form has returned before this
        // split.
        if (month.isWithinSupportedDays()) {
            months.push_back(month);
        } else {
            ++beyond;
        }
    }
    // The dates start two spaces after the longest label (2156-11-leap).
    std::size_t width = 0;
    // Measured over the listed months alone; with none listed the width stays 0 and nothing is
    // printed below.
    for (const auto& month : months) width = std::max(width, month.toString().size());
    for (const auto& month : months) {
        std::string text = month.toString();
        // Pads each label to a common column: with a longest label of 12 characters the dates
        // start after 14, so a label of 6 gets 8 spaces.
        text.resize(width + 2, ' ');
        text += month.startDateStr() + " – " + month.endDateStr();
        // Only a doubled month is marked, since the two halves would otherwise be hard to tell
        // apart.
        if (month.isDoubledMonth) text += month.isLeapMonth ? "  leap" : "  main";
        line(out, text);
    }
    if (beyond > 0) {
        line(out, "and " + std::to_string(beyond) + (beyond == 1 ? " month" : " months") + " running past " +
                      engine::isoOfJdn(engine::lastSupportedCivilDay()) + ", the last day the calendar covers");
    }
}

// Looks up the civil day of a Tibetan date. The year is bounded by the Tibetan years the engine
// holds, not by requireSupportedYear, because the two counts differ. The leap flags are passed on
// as given, even where nothing is doubled.
void runWestern(const Arguments& args, Output& out) {
    const auto tibYear =
        parseInteger(args.positional[0], "TIB_YEAR", engine::kFirstTibetanYearHeld, engine::kLastTibetanYearHeld);
    const auto month = parseInteger(args.positional[1], "MONTH", 1, 12);
    const auto day = parseInteger(args.positional[2], "DAY", 1, 30);
    const auto date = engine::describeTibetanDate(static_cast<int>(tibYear), static_cast<int>(month),
                                                  args.has("--leap-month"), static_cast<int>(day),
                                                  args.has("--leap-day"));
    if (args.has("--json")) {
        writeJsonLine(out, date);
        return;
    }
    // The notes below are added one by one, so a date can carry several. They belong to the text
    // form; JSON output has already returned.
    std::string text = date.westernDateStr() + " " + date.toString();
    if (date.isSkippedDay) text += "  skipped: no civil day carries it; shown is the day that carries the day before";
    // The leap day is the first of the pair, matching what --leap-day selects.
    if (date.isDoubledDay) text += date.isLeapDay ? "  doubled day, first of two" : "  doubled day, second of two";
    if (date.isPreviousSkipped) text += "  the day before is skipped";
    // A flag that had nothing to choose between is reported, so the user does not take the result
    // for a leap date.
    if (args.has("--leap-month") && !date.monthObj.isDoubledMonth) text += "  (month not doubled: --leap-month ignored)";
    if (args.has("--leap-day") && !date.isDoubledDay) text += "  (day not doubled: --leap-day ignored)";
    line(out, text);
}

}  // namespace

// The two numbers in each entry are the fewest and most positional arguments. The runners index
// args.positional on the strength of them, so lowering a minimum needs a size check in the runner.
// The year limits in the western text are written out by hand and must follow the engine's
// constants.
std::vector<Command> engineCommands() {
    return {
        {{"tibetan", 1, 2, {"--json"}, {}},
         "tibetan FROM [TO] [--json]",
         "One line per civil day from FROM to TO (ISO dates; TO defaults to FROM): the date and its\n"
         "Tibetan date, as in 2025-04-15 2152-2-18-leap or 2024-07-06 2151-6-leap-1.",
         runTibetan},
        {{"year", 1, 1, {"--json"}, {}},
         "year WESTERN_YEAR [--json]",
         "The Tibetan year that begins in WESTERN_YEAR: rabjung cycle and year, number, element,\n"
         "animal and gender, and its months in time order with their first and last civil day.",
         runYear},
        {{"western", 3, 3, {"--json", "--leap-month", "--leap-day"}, {}},
         "western TIB_YEAR MONTH DAY [--leap-month] [--leap-day] [--json]",
         "The civil date of a Tibetan date, with its flags. --leap-month picks the first of a\n"
         "doubled month, --leap-day the first of a doubled day. TIB_YEAR runs from 933 to 3326,\n"
         "the years that hold days of 807–3199.",
         runWestern},
    };
}

}  // namespace zenmora::cli
