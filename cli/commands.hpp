// The commands of zenmora-cal. Each writes its whole output into a buffer, so that bad input found
// halfway leaves stdout empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/args.hpp"

namespace zenmora::cli {

struct Command {
    CommandSpec spec;
    std::string_view usage;    // "tibetan FROM [TO] [--json]"
    std::string_view summary;  // what it prints
    void (*run)(const Arguments& args, std::string& out);
};

// The engine's conversions: tibetan, year, western.
std::vector<Command> engineCommands();

// The calendar model's day records: day, days, month, week, upcoming, today.
std::vector<Command> dayCommands();

// The eclipse calendar: eclipses.
std::vector<Command> eclipseCommands();

// Languages: title and the translator's view (i18n t|plural|missing|completeness).
std::vector<Command> i18nCommands();

// The zone of --zone, refused when unknown; without it, the system's zone.
std::string zoneOption(const Arguments& args);

// --zone (default: the system's zone) and --today fix the calendar's zone and today.
void applyCalendarOptions(const Arguments& args);

// The language of the readable text: --lang, else the one the environment prefers.
std::string textLanguage(const Arguments& args);

// Civil years the commands accept; the engine answers for exactly these.
void requireSupportedYear(std::int64_t westernYear, std::string_view what);

}  // namespace zenmora::cli
