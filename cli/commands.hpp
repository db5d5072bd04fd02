// The commands of zenmora-cal. Each checks all its arguments before it writes anything, so that
// bad input leaves stdout empty; long lists then go out in chunks as they are made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/args.hpp"
#include "cli/output.hpp"
#include "model/json.hpp"

namespace zenmora::cli {

struct Command {
    CommandSpec spec;
    std::string_view usage;    // "tibetan FROM [TO] [--json]"
    std::string_view summary;  // what it prints
    void (*run)(const Arguments& args, Output& out);
};

// One JSON line of a record, written straight into the output.
template <typename Record>
void writeJsonLine(Output& out, const Record& record) {
    model::JsonWriter json(out.buffer());
    model::writeJson(json, record);
    out += '\n';
}

// The engine's conversions: tibetan, year, western.
std::vector<Command> engineCommands();

// The calendar model's day records: day, days, month, week, upcoming, today.
std::vector<Command> dayCommands();

// The eclipse calendar: eclipses.
std::vector<Command> eclipseCommands();

// The translator's view (i18n t|plural|missing|completeness).
std::vector<Command> i18nCommands();

// The calendar for status bars, scripts and calendar applications: title, next, feed.
std::vector<Command> feedCommands();

// The zone of --zone, refused when unknown; without it, the system's zone, or UTC (said once on
// stderr) when the system names a zone that is not known.
std::string zoneOption(const Arguments& args);

// --zone (default: the system's zone) and --today fix the calendar's zone and today.
void applyCalendarOptions(const Arguments& args);

// The language of the readable text: --lang, else the one the environment prefers.
std::string textLanguage(const Arguments& args);

// Civil years the commands accept; the engine answers for exactly these.
void requireSupportedYear(std::int64_t westernYear, std::string_view what);

}  // namespace zenmora::cli
