#include <algorithm>
#include <limits>
#include <optional>

#include "cli/blocks.hpp"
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

// One JSON line of a record at the end of a text.
void writeJsonLine(std::string& text, const DayRecord& record) {
    {
        model::JsonWriter json(text);
        model::writeJson(json, record);
    }
    text += '\n';
}

// A record as the command writes it: a JSON line, a block of text, or a line of a list, into the
// output or into a text (a block of a long listing).
template <typename Sink>
class RecordWriter {
public:
    RecordWriter(const Arguments& args, Sink& out, bool block) : out_(out), block_(block) {
        if (!args.has("--json")) translator_.emplace(i18n::makeTranslator(textLanguage(args)));
    }

    void operator()(const DayRecord& record) {
        if (!translator_) {
            writeJsonLine(out_, record);
        } else if (block_) {
            out_ += dayBlock(record, *translator_);
        } else {
            out_ += dayLine(record, *translator_);
            out_ += '\n';
        }
    }

private:
    Sink& out_;
    bool block_;
    std::optional<i18n::Translator> translator_;
};

void write(const Arguments& args, Output& out, const std::vector<DayRecord>& records, bool block) {
    RecordWriter<Output> writer(args, out, block);
    for (const auto& record : records) writer(record);
}

void runDay(const Arguments& args, Output& out) {
    applyCalendarOptions(args);
    const std::string day = args.positional.empty() ? model::todayIso()
                                                    : engine::isoOfCivil(supportedDate(args.positional[0], "DATE"));
    write(args, out, {model::dayRecordOf(day)}, true);
}

void runToday(const Arguments& args, Output& out) {
    applyCalendarOptions(args);
    write(args, out, {model::todayRecord()}, true);
}

// Some 110 kB of JSON a year, so the blocks in flight stay under a megabyte. The threads share the
// eclipse searches of the lunations between their blocks (a year's table reaches into the months
// around it), so shorter blocks cost no more searches.
constexpr std::int64_t kYearsPerBlock = 2;

void runDays(const Arguments& args, Output& out) {
    applyCalendarOptions(args);
    const auto from = supportedDate(args.positional[0], "FROM");
    const auto to = supportedDate(args.positional[1], "TO");
    const std::int64_t first = engine::jdnOfCivil(from);
    const std::int64_t last = engine::jdnOfCivil(to);
    if (first > last) throw UsageError("FROM " + args.positional[0] + " is after TO " + args.positional[1]);
    const std::string today = model::todayIso();
    // Blocks of whole years, each listed by one thread, which searches its eclipses once.
    const auto yearStart = [](std::int64_t year) { return engine::jdnOfCivil(year, 1, 1); };
    const auto blocks = static_cast<std::size_t>((to.year - from.year) / kYearsPerBlock + 1);
    writeBlocks(out, blocks, [&](std::size_t i, std::string& text) {
        const std::int64_t year = from.year + static_cast<std::int64_t>(i) * kYearsPerBlock;
        const std::int64_t start = std::max(first, yearStart(year));
        const std::int64_t end = std::min(last, yearStart(year + kYearsPerBlock) - 1);
        RecordWriter<std::string> writer(args, text, false);
        for (std::int64_t jdn = start; jdn <= end; ++jdn) writer(model::dayRecordOfCivilDay(jdn, today));
    });
}

void runMonth(const Arguments& args, Output& out) {
    applyCalendarOptions(args);
    const auto year = parseInteger(args.positional[0], "YEAR", -1000000, 1000000);
    requireSupportedYear(year, "YEAR");
    const auto month = parseInteger(args.positional[1], "MONTH", 1, 12);
    write(args, out, model::monthDays(static_cast<int>(year), static_cast<int>(month)), false);
}

void runWeek(const Arguments& args, Output& out) {
    applyCalendarOptions(args);
    const auto date = supportedDate(args.positional[0], "DATE");
    write(args, out, model::weekDays(engine::isoOfCivil(date)), false);
}

void runUpcoming(const Arguments& args, Output& out) {
    applyCalendarOptions(args);
    constexpr auto kMost = std::numeric_limits<int>::max();
    const auto limit = args.option("--limit") ? parseInteger(*args.option("--limit"), "--limit", 0, kMost) : 5;
    // A horizon past the last supported day ends there.
    const auto horizon = args.option("--horizon") ? parseInteger(*args.option("--horizon"), "--horizon", 0, kMost) : 70;
    RecordWriter<Output> writer(args, out, false);
    model::forEachUpcomingDay(static_cast<int>(limit), static_cast<int>(horizon),
                              [&writer](DayRecord&& record) { writer(record); });
}

}  // namespace

std::string zoneOption(const Arguments& args) {
    if (const auto given = args.option("--zone")) {
        if (!model::isKnownZone(*given)) throw UsageError("unknown time zone '" + *given + "'");
        return *given;
    }
    const std::string system = model::systemTimeZoneName();
    if (model::isKnownZone(system)) return system;
    // The C library takes an unknown TZ as UTC as well, but silently; a calendar that would file
    // the days under other dates than the user expects says so, once.
    remark("the system's time zone '" + system + "' is unknown; using UTC");
    return "UTC";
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
         "(default 70), which end at the last day the calendar covers.",
         runUpcoming},
        {{"today", 0, 0, flags, options},
         "today [--lang CODE] [--zone NAME] [--today DATE] [--json]",
         "Today's day record in the zone (default: the system's zone).",
         runToday},
    };
}

}  // namespace zenmora::cli
