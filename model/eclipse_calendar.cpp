#include "model/eclipse_calendar.hpp"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "astronomy/eclipses.hpp"
#include "astronomy/search.hpp"
#include "engine/civil.hpp"
#include "model/calendar.hpp"
#include "model/eclipse_catalogue.hpp"

namespace zenmora::model {

namespace {

// More eclipses of one body than fit in fourteen months means the search went wrong; stop there.
constexpr int kMaxEclipsesPerBody = 40;
// A peak lies within an hour of its phase.
constexpr double kPeakFromPhaseDays = 0.1;

std::int64_t midnightUtc(std::int64_t year, int month) {
    return (engine::jdnOfCivil(year, month, 1) - engine::kJdnOfUnixEpoch) * engine::kMillisecondsPerDay;
}

template <typename Result>
void file(EclipseTable& table, std::string_view zone, std::string_view body, const Result& eclipse) {
    const std::int64_t peak = eclipse.peak.date;
    table[isoInZone(peak, zone)] = EclipseRecord{std::string(body), normalizeEclipseKind(eclipse.kind),
                                                 engine::isoTimestampOf(peak)};
}

const EclipseCatalogue* installedCatalogue = nullptr;

// The eclipse of lunation k from the installed catalogue: none when k lies outside it, an empty
// optional inside it when the lunation has no eclipse.
template <typename Result>
std::optional<std::optional<Result>> catalogued(std::span<const CataloguedEclipse> EclipseCatalogue::*body,
                                                std::int64_t k) {
    const EclipseCatalogue* catalogue = installedCatalogue;
    if (!catalogue || k < catalogue->firstLunation || k > catalogue->lastLunation) return std::nullopt;
    const std::span<const CataloguedEclipse> eclipses = catalogue->*body;
    const auto found = std::lower_bound(eclipses.begin(), eclipses.end(), k,
                                        [](const CataloguedEclipse& eclipse, std::int64_t lunation) {
                                            return eclipse.lunation < lunation;
                                        });
    if (found == eclipses.end() || found->lunation != k) return std::optional<Result>{};
    return std::optional<Result>{Result{std::string(found->kind), found->peak, found->phase}};
}

// The eclipses of each lunation searched lately. The windows of neighbouring years and of
// several zones overlap, and a lunation's eclipse is the same in all of them; the cache only has
// to span a few windows, so it starts afresh when it grows past that. A long listing builds the
// tables of neighbouring years on two threads, which meet in the lunations between their years,
// so the cache is shared between threads; a search runs outside the lock (two threads may both
// search one lunation, finding the same).
class LunationCache {
public:
    std::optional<astronomy::LunarEclipseResult> lunar(std::int64_t k) {
        if (auto found = catalogued<astronomy::LunarEclipseResult>(&EclipseCatalogue::lunar, k)) return *found;
        return lookup(lunar_, k, astronomy::lunarEclipseOfLunation);
    }
    std::optional<astronomy::SolarEclipseResult> solar(std::int64_t k) {
        if (auto found = catalogued<astronomy::SolarEclipseResult>(&EclipseCatalogue::solar, k)) return *found;
        return lookup(solar_, k, astronomy::solarEclipseOfLunation);
    }

private:
    static constexpr std::size_t kMaxLunations = 512;  // some three dozen years

    template <typename Result>
    std::optional<Result> lookup(std::unordered_map<std::int64_t, std::optional<Result>>& map, std::int64_t k,
                                 std::optional<Result> (*search)(std::int64_t)) {
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = map.find(k); found != map.end()) return found->second;
        }
        std::optional<Result> result = search(k);
        const std::lock_guard lock(mutex_);
        if (map.size() >= kMaxLunations) map.clear();
        map.emplace(k, result);
        return result;
    }

    std::mutex mutex_;
    std::unordered_map<std::int64_t, std::optional<astronomy::LunarEclipseResult>> lunar_;
    std::unordered_map<std::int64_t, std::optional<astronomy::SolarEclipseResult>> solar_;
};

LunationCache& lunations() {
    static LunationCache cache;
    return cache;
}

// The tables are per thread: each thread of a long listing keeps the tables of its own years, and
// the lookup every day makes needs no lock.
std::map<std::string, EclipseTable>& cache() {
    thread_local std::map<std::string, EclipseTable> tables;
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

// Fourteen months, so that every eclipse whose peak falls on a day of the year in any zone is in
// the year's table.
std::int64_t windowStart(int westernYear) { return midnightUtc(westernYear - 1, 12); }
std::int64_t windowEnd(int westernYear) { return midnightUtc(westernYear + 1, 2); }

LunationSpan eclipseWindowLunations(int westernYear) {
    const astronomy::AstroMoment from = astronomy::momentFromInstant(windowStart(westernYear));
    const astronomy::AstroMoment until = astronomy::momentFromInstant(windowEnd(westernYear));
    return {astronomy::lunationFrom(from, astronomy::kPhaseFromMeanDays),
            astronomy::lunationFrom(until, -astronomy::kPhaseFromMeanDays - kPeakFromPhaseDays) + 2};
}

EclipseTable eclipseTableFor(int westernYear, std::string_view zone) {
    const std::int64_t end = windowEnd(westernYear);
    EclipseTable table;

    // The eclipses of the window are those at a phase from its start on that peak before its end.
    const astronomy::AstroMoment from = astronomy::momentFromInstant(windowStart(westernYear));
    const auto [first, last] = eclipseWindowLunations(westernYear);
    const auto inWindow = [&](const auto& eclipse) {
        return eclipse && eclipse->phase.ut >= from.ut && eclipse->peak.date < end;
    };
    int filed = 0;
    for (std::int64_t k = first; k <= last && filed < kMaxEclipsesPerBody; ++k) {
        const auto lunar = lunations().lunar(k);
        if (inWindow(lunar)) {
            file(table, zone, "lunar", *lunar);
            ++filed;
        }
    }
    // Solar eclipses are filed after the lunar ones so that on a shared date the solar one stands.
    filed = 0;
    for (std::int64_t k = first; k <= last && filed < kMaxEclipsesPerBody; ++k) {
        const auto solar = lunations().solar(k);
        if (inWindow(solar)) {
            file(table, zone, "solar", *solar);
            ++filed;
        }
    }
    return table;
}

namespace {

// A date as one number, in the order of dates: day and month each in a field of their own.
std::int64_t dateNumber(const engine::CivilDate& date) {
    return (std::int64_t{date.year} * 16 + date.month) * 32 + date.day;
}

}  // namespace

std::optional<EclipseRecord> eclipseOn(std::string_view day, std::string_view zone) {
    const auto date = engine::parseIsoDate(day);
    if (!date) throw std::invalid_argument("not a date of the form YYYY-MM-DD: '" + std::string(day) + "'");
    // Lookups come in runs of days of one year and zone: the table of the last one answers the
    // next without its key being built (the cache's tables never move or go). Its few dates are
    // kept beside it as numbers, which a day is looked up among: comparing texts is a chain of
    // calls in the WebAssembly build's C++ library. A date and its text say the same, as both
    // are written in the one form parseIsoDate reads.
    struct Last {
        int year = 0;
        std::string zone;
        std::vector<std::pair<std::int64_t, const EclipseRecord*>> days;
        bool filled = false;
    };
    thread_local Last last;
    if (!last.filled || last.year != date->year || last.zone != zone) {
        const std::string key = std::to_string(date->year) + "@" + std::string(zone);
        auto it = cache().find(key);
        if (it == cache().end()) it = cache().emplace(key, eclipseTableFor(date->year, zone)).first;
        last.filled = false;
        last.days.clear();
        for (const auto& [filed, eclipse] : it->second) {
            const auto filedDate = engine::parseIsoDate(filed);
            if (!filedDate) throw std::logic_error("an eclipse filed under '" + filed + "'");
            last.days.emplace_back(dateNumber(*filedDate), &eclipse);
        }
        last.year = date->year;
        last.zone = std::string(zone);
        last.filled = true;
    }
    const std::int64_t number = dateNumber(*date);
    for (const auto& [filed, eclipse] : last.days) {
        if (filed == number) return *eclipse;
    }
    return std::nullopt;
}

void installEclipseCatalogue(const EclipseCatalogue* catalogue) { installedCatalogue = catalogue; }

std::size_t cachedEclipseTables() { return cache().size(); }

}  // namespace zenmora::model
