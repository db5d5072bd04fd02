/*
 * Lists eclipses for a span of civil years, one per line, as JSON or aligned text. The years,
 * their order and the zone are checked before the first line goes out. Each year's table is then
 * fetched for that zone and reduced to the dates of that year, so overlapping tables do not repeat
 * an eclipse.
 */
#include "cli/commands.hpp"
#include "model/calendar.hpp"
#include "model/eclipse_calendar.hpp"
#include "model/json.hpp"

namespace zenmora::cli {

namespace {

void runEclipses(const Arguments& args, Output& out) {
    const auto from = parseInteger(args.positional[0], "YEAR", -1000000, 1000000);
    const auto to = args.positional.size() > 1 ? parseInteger(args.positional[1], "TO_YEAR", -1000000, 1000000) : from;
    requireSupportedYear(from, "YEAR");
    requireSupportedYear(to, "TO_YEAR");
    // Without TO_YEAR both ends are equal, so this branch is reached only when positional[1]
    // exists.
    if (from > to) throw UsageError("YEAR " + args.positional[0] + " is after TO_YEAR " + args.positional[1]);
    const std::string zone = zoneOption(args);
    for (auto year = from; year <= to; ++year) {
        // A year's table also holds December before and January after; those days belong to the
        // neighbouring years' tables.
        for (const auto& [iso, eclipse] : model::eclipseTableFor(static_cast<int>(year), zone)) {
            const auto date = engine::parseIsoDate(iso);
            // A key that does not parse as a date is passed over as well.
            if (!date || date->year != year) continue;
            if (args.has("--json")) {
                model::JsonWriter json(out.buffer());
                json.beginObject()
                    .field("iso", iso)
                    .field("body", eclipse.body)
                    .field("kind", eclipse.kind)
                    .field("peak", eclipse.peak)
                    .endObject();
            } else {
                std::string text = iso + "  " + eclipse.body + "  " + eclipse.kind;
                // Pads the kind to nine characters so the peaks line up: a five-letter kind gets
                // four spaces. The size is unsigned, so a longer kind must take the zero branch,
                // or the subtraction would wrap to a huge count.
                text.append(eclipse.kind.size() < 9 ? 9 - eclipse.kind.size() : 0, ' ');
                out += text + "  peak " + eclipse.peak;
            }
            out += '\n';
        }
    }
}

}  // namespace

std::vector<Command> eclipseCommands() {
    return {
        {{"eclipses", 1, 2, {"--json"}, {"--zone"}},
         "eclipses YEAR [TO_YEAR] [--zone NAME] [--json]",
         "The lunar and solar eclipses filed under civil dates of those years in the zone, in date\n"
         "order: the local date of the peak, body, kind and the peak in UTC.",
         runEclipses},
    };
}

}  // namespace zenmora::cli
