#include "model/eclipse_calendar.hpp"

#include <stdexcept>

#include "astronomy/eclipses.hpp"
#include "engine/civil.hpp"
#include "model/calendar.hpp"

namespace zenmora::model {

namespace {

// More eclipses of one body than fit in fourteen months means the search went wrong; stop there.
constexpr int kMaxEclipsesPerBody = 40;

std::int64_t midnightUtc(std::int64_t year, int month) {
    return (engine::jdnOfCivil(year, month, 1) - engine::kJdnOfUnixEpoch) * engine::kMillisecondsPerDay;
}

template <typename Result>
void file(EclipseTable& table, std::string_view zone, std::string_view body, const Result& eclipse) {
    const std::int64_t peak = eclipse.peak.date;
    table[isoInZone(peak, zone)] = EclipseRecord{std::string(body), normalizeEclipseKind(eclipse.kind),
                                                 engine::isoTimestampOf(peak)};
}

std::map<std::string, EclipseTable>& cache() {
    static std::map<std::string, EclipseTable> tables;
    return tables;
}

}  // namespace

std::string normalizeEclipseKind(std::string_view kind) {
    std::string lower(kind);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "total" || lower == "annular" || lower == "penumbral") return lower;
    return "partial";
}

EclipseTable eclipseTableFor(int westernYear, std::string_view zone) {
    // Fourteen months, so that every eclipse whose peak falls on a day of the year in any zone
    // is in the table.
    const std::int64_t start = midnightUtc(westernYear - 1, 12);
    const std::int64_t end = midnightUtc(westernYear + 1, 2);
    EclipseTable table;

    // The searches stop at the end of the window rather than go on to the next eclipse beyond it;
    // what they find is the same.
    const astronomy::AstroMoment from = astronomy::momentFromInstant(start);
    const astronomy::AstroMoment until = astronomy::momentFromInstant(end);
    auto lunar = astronomy::findLunarEclipseBefore(from, until);
    for (int i = 0; i < kMaxEclipsesPerBody && lunar && lunar->peak.date < end; ++i) {
        file(table, zone, "lunar", *lunar);
        if (i + 1 < kMaxEclipsesPerBody) lunar = astronomy::findNextLunarEclipseBefore(lunar->peak, until);
    }
    // Solar eclipses are filed after the lunar ones so that on a shared date the solar one stands.
    auto solar = astronomy::findSolarEclipseBefore(from, until);
    for (int i = 0; i < kMaxEclipsesPerBody && solar && solar->peak.date < end; ++i) {
        file(table, zone, "solar", *solar);
        if (i + 1 < kMaxEclipsesPerBody) solar = astronomy::findNextSolarEclipseBefore(solar->peak, until);
    }
    return table;
}

std::optional<EclipseRecord> eclipseOn(std::string_view day, std::string_view zone) {
    const auto date = engine::parseIsoDate(day);
    if (!date) throw std::invalid_argument("not a date of the form YYYY-MM-DD: '" + std::string(day) + "'");
    // Lookups come in runs of days of one year and zone: the table of the last one answers the
    // next without its key being built (the cache's tables never move or go).
    struct Last {
        int year = 0;
        std::string zone;
        const EclipseTable* table = nullptr;
    };
    static Last last;
    if (!last.table || last.year != date->year || last.zone != zone) {
        const std::string key = std::to_string(date->year) + "@" + std::string(zone);
        auto it = cache().find(key);
        if (it == cache().end()) it = cache().emplace(key, eclipseTableFor(date->year, zone)).first;
        last = {date->year, std::string(zone), &it->second};
    }
    const auto found = last.table->find(day);
    if (found == last.table->end()) return std::nullopt;
    return found->second;
}

std::size_t cachedEclipseTables() { return cache().size(); }

}  // namespace zenmora::model
