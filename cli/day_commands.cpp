#include <optional>

#include "cli/commands.hpp"
#include "cli/day_text.hpp"
#include "engine/arithmetic.hpp"
#include "engine/civil.hpp"
#include "i18n/translator.hpp"
#include "model/calendar.hpp"
#include "model/json.hpp"

namespace zenmora::cli {

namespace {

using model::DayRecord;

engine::CivilDate supportedDate(const std::string& text, std::string_view what) {
    const auto date = parseDate(text, what);
    requireSupportedYear(date.year, what);
    return date;
}

void write(const Arguments& args, std::string& out, const std::vector<DayRecord>& records, bool block) {
    if (args.has("--json")) {
        for (const auto& record : records) out += model::toJson(record) + "\n";
        return;
    }
    const auto translator = i18n::makeTranslator(textLanguage(args));
    for (const auto& record : records) out += block ? dayBlock(record, translator) : dayLine(record, translator) + "\n";
}

void runDay(const Arguments& args, std::string& out) {
    applyCalendarOptions(args);
    const std::string day = args.positional.empty() ? model::todayIso()
                                                    : engine::isoOfCivil(supportedDate(args.positional[0], "DATE"));
    write(args, out, {model::dayRecordOf(day)}, true);
}

void runToday(const Arguments& args, std::string& out) {
    applyCalendarOptions(args);
    write(args, out, {model::todayRecord()}, true);
}

void runDays(const Arguments& args, std::string& out) {
    applyCalendarOptions(args);
    const auto from = supportedDate(args.positional[0], "FROM");
    const auto to = supportedDate(args.positional[1], "TO");
    const std::int64_t first = engine::jdnOfCivil(from);
    const std::int64_t last = engine::jdnOfCivil(to);
    if (first > last) throw UsageError("FROM " + args.positional[0] + " is after TO " + args.positional[1]);
    const std::string today = model::todayIso();
    const bool json = args.has("--json");
    const std::optional<i18n::Translator> translator =
        json ? std::nullopt : std::optional(i18n::makeTranslator(textLanguage(args)));
    out.reserve(static_cast<std::size_t>(last - first + 1) * (json ? 420 : 60));
    for (std::int64_t jdn = first; jdn <= last; ++jdn) {
        const DayRecord record = model::dayRecord(model::dayFacts(engine::isoOfJdn(jdn), today));
        out += translator ? dayLine(record, *translator) : model::toJson(record);
        out += '\n';
    }
}

void runMonth(const Arguments& args, std::string& out) {
    applyCalendarOptions(args);
    const auto year = parseInteger(args.positional[0], "YEAR", -1000000, 1000000);
    requireSupportedYear(year, "YEAR");
    const auto month = parseInteger(args.positional[1], "MONTH", 1, 12);
    write(args, out, model::monthDays(static_cast<int>(year), static_cast<int>(month)), false);
}

void runWeek(const Arguments& args, std::string& out) {
    applyCalendarOptions(args);
    const auto date = supportedDate(args.positional[0], "DATE");
    write(args, out, model::weekDays(engine::isoOfCivil(date)), false);
}

void runUpcoming(const Arguments& args, std::string& out) {
    applyCalendarOptions(args);
    const auto limit = args.option("--limit") ? parseInteger(*args.option("--limit"), "--limit", 0, 100000) : 5;
    const auto horizon =
        args.option("--horizon") ? parseInteger(*args.option("--horizon"), "--horizon", 0, 1000000) : 70;
    write(args, out, model::upcomingDays(static_cast<int>(limit), static_cast<int>(horizon)), false);
}

}  // namespace

std::string zoneOption(const Arguments& args) {
    const auto given = args.option("--zone");
    if (!given) return model::systemTimeZoneName();
    if (!model::isKnownZone(*given)) throw UsageError("unknown time zone '" + *given + "'");
    return *given;
}

void applyCalendarOptions(const Arguments& args) {
    const std::string zone = zoneOption(args);
    model::setTimeZone(zone);
    if (const auto today = args.option("--today")) {
        const auto date = parseDate(*today, "--today");
        requireSupportedYear(date.year, "--today");
        // Local noon of that day: the day it names in the zone, whatever the offset.
        const std::int64_t jdn = engine::jdnOfCivil(date);
        const std::int64_t noonUtc = engine::dateOfJulianDay(jdn, 0);
        const std::int64_t instant = engine::dateOfJulianDay(jdn, model::utcOffsetOrUtc(zone, noonUtc));
        model::setClock([instant] { return instant; });
    }
}

std::vector<Command> dayCommands() {
    const std::set<std::string_view> flags{"--json"};
    const std::set<std::string_view> options{"--zone", "--today", "--lang"};
    auto with = [](std::set<std::string_view> set, std::initializer_list<std::string_view> more) {
        set.insert(more);
        return set;
    };
    return {
        {{"day", 0, 1, flags, options},
         "day [DATE] [--lang CODE] [--zone NAME] [--today DATE] [--json]",
         "The day record of DATE (default today): Tibetan date, repeated or absorbed day, moon,\n"
         "observances, haircut reading and eclipse.",
         runDay},
        {{"days", 2, 2, flags, options},
         "days FROM TO [--lang CODE] [--zone NAME] [--today DATE] [--json]",
         "One day record per civil day from FROM to TO.",
         runDays},
        {{"month", 2, 2, flags, options},
         "month YEAR MONTH [--lang CODE] [--zone NAME] [--today DATE] [--json]",
         "The day records of a Western month.",
         runMonth},
        {{"week", 1, 1, flags, options},
         "week DATE [--lang CODE] [--zone NAME] [--today DATE] [--json]",
         "The seven day records of DATE's week, Monday first.",
         runWeek},
        {{"upcoming", 0, 0, flags, with(options, {"--limit", "--horizon"})},
         "upcoming [--limit N] [--horizon DAYS] [--lang CODE] [--zone NAME] [--today DATE] [--json]",
         "The next days with observances from today on: at most N (default 5) within DAYS\n"
         "(default 70).",
         runUpcoming},
        {{"today", 0, 0, flags, options},
         "today [--lang CODE] [--zone NAME] [--today DATE] [--json]",
         "Today's day record in the zone (default: the system's zone).",
         runToday},
    };
}

}  // namespace zenmora::cli
