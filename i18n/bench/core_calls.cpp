// The page's calls into the core, made natively the way the WebAssembly bindings make them (the
// same model and i18n functions, the same JSON text), so that ui/scripts/measure-core.mjs can set
// each call's cost in WebAssembly beside its native cost, round by round.
//
//   core_calls_bench [--zone ZONE] [--budget-ms N] [--round R] CALL...
//
// prints one line per call: "<call> <nanoseconds per call> <calls made>". The calls and their
// arguments are those of measure-core.mjs; a round's eclipse tables are of years no earlier round
// used, so every "eclipseTable" call builds a table afresh.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/civil.hpp"
#include "i18n/format.hpp"
#include "i18n/translator.hpp"
#include "i18n/tray_title.hpp"
#include "model/calendar.hpp"
#include "model/json.hpp"

namespace {

using namespace zenmora;

template <typename T>
std::string json(const T& value) {
    model::JsonWriter out;
    out.value(value);
    return out.take();
}

// The days of 2025, which the day calls walk through. Their texts are made once, before any call
// is timed, here as in the WebAssembly half: making an argument is no part of the call (in
// JavaScript, a date's text from Date costs about as much as the day record itself).
const std::string& dayOf2025(long i) {
    static const std::vector<std::string> days = [] {
        std::vector<std::string> texts;
        const std::int64_t first = engine::jdnOfCivil(engine::CivilDate{2025, 1, 1});
        for (int d = 0; d < 365; ++d) texts.push_back(engine::isoOfJdn(first + d));
        return texts;
    }();
    return days[static_cast<std::size_t>(i % 365)];
}

// 2025-01-01T00:00Z plus i hours and a little, so the instants cross both changes of the clocks.
double instantOf(long i) {
    return 1735689600000.0 + static_cast<double>(i % 8760) * 3600000.0 + 1234.0;
}

using Call = std::function<std::string(long i)>;

std::map<std::string, Call> calls(int round) {
    const int firstTableYear = 1000 + round * 150;
    return {
        {"dayRecordOf", [](long i) { return model::toJson(model::dayRecordOf(dayOf2025(i))); }},
        {"todayRecord", [](long) { return model::toJson(model::todayRecord()); }},
        {"monthDays", [](long i) { return model::toJson(model::monthDays(2025, static_cast<int>(i % 12) + 1)); }},
        {"yearDays",
         [](long) {
             model::JsonWriter out;
             out.beginArray();
             for (const auto& month : model::yearDays(2025)) {
                 out.beginArray();
                 for (const auto& record : month) model::writeJson(out, record);
                 out.endArray();
             }
             out.endArray();
             return out.take();
         }},
        {"upcomingDays", [](long) { return model::toJson(model::upcomingDays(7, 240)); }},
        {"isoInZone",
         [](long i) { return json(model::isoInZone(static_cast<std::int64_t>(instantOf(i)))); }},
        {"formatDate",
         [](long i) {
             return json(i18n::formatDate(i18n::makeTranslator("en"), dayOf2025(i), i18n::DateOptions{false, true}));
         }},
        {"t", [](long) { return json(i18n::makeTranslator("en").t("today.label")); }},
        {"trayTitle",
         [](long i) {
             model::DayRecord day;
             day.tibetanDay = static_cast<int>(i % 30) + 1;
             return json(i18n::trayTitle(day, i18n::makeTranslator("en")));
         }},
        {"eclipseTable",
         [firstTableYear](long i) {
             const std::string day = std::to_string(firstTableYear + i) + "-06-15";
             return model::toJson(model::dayRecordOf(day));
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    std::string zone = "Europe/Kyiv";
    double budgetMs = 300;
    int round = 0;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--zone" && i + 1 < argc) zone = argv[++i];
        else if (arg == "--budget-ms" && i + 1 < argc) budgetMs = std::atof(argv[++i]);
        else if (arg == "--round" && i + 1 < argc) round = std::atoi(argv[++i]);
        else wanted.push_back(arg);
    }
    model::setTimeZone(zone);
    const auto table = calls(round);
    for (const auto& name : wanted) {
        const auto found = table.find(name);
        if (found == table.end()) {
            std::fprintf(stderr, "core_calls_bench: no call %s\n", name.c_str());
            return 2;
        }
        const Call& call = found->second;
        // A first call outside the clock: the tables of 2025 and the catalogs are then in place,
        // as they are in a page that has drawn.
        std::size_t bytes = call(0).size();
        const bool fresh = name == "eclipseTable";
        long made = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsedMs = 0;
        // At most 150 tables a round: the next round's years start there.
        while ((elapsedMs < budgetMs || made < 3) && !(fresh && made >= 149)) {
            bytes += call(made + 1).size();
            ++made;
            elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("%s %.0f %ld %zu\n", name.c_str(), elapsedMs * 1e6 / static_cast<double>(made), made,
                    bytes % 10);
    }
    return 0;
}
