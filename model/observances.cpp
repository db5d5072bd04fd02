/*
 * Fixed tables keyed by Tibetan day, or by month and day, answer what is observed on a date and
 * whether the day favours a haircut. The filters work afterwards on the observances a record
 * already holds, by key or by kind, and do not consult the day tables again.
 */
#include "model/observances.hpp"

#include <algorithm>
#include <array>

namespace zenmora::model {

namespace {

struct MonthlyEntry {
    int day;
    Observance observance;
};

struct AnnualEntry {
    int month;
    int day;
    Observance observance;
};

constexpr std::array<MonthlyEntry, 6> kMonthly{{
    {8, {"medicine-buddha", "monthly"}},
    {10, {"guru-rinpoche", "monthly"}},
    {15, {"full-moon", "monthly"}},
    {25, {"dakini", "monthly"}},
    {29, {"protectors", "monthly"}},
    {30, {"new-moon", "monthly"}},
}};

constexpr std::array<AnnualEntry, 5> kAnnual{{
    {1, 1, {"losar", "losar"}},
    {1, 15, {"chotrul", "duchen"}},
    {4, 15, {"saga-dawa", "duchen"}},
    {6, 4, {"chokhor", "duchen"}},
    {9, 22, {"lhabab", "duchen"}},
}};

// The two tsok days of the month.
constexpr std::array<std::string_view, 2> kTsogKeys{"guru-rinpoche", "dakini"};

constexpr std::array<int, 10> kUnfavourableHaircutDays{1, 2, 7, 12, 16, 18, 21, 25, 28, 29};

}  // namespace

// Month 4, day 15 gives saga-dawa and then full-moon; a day in neither table gives an empty list.
std::vector<Observance> observancesOn(int tibetanMonth, int tibetanDay) {
    std::vector<Observance> result;
    for (const auto& entry : kAnnual) {
        if (entry.month == tibetanMonth && entry.day == tibetanDay) result.push_back(entry.observance);
    }
    for (const auto& entry : kMonthly) {
        if (entry.day == tibetanDay) result.push_back(entry.observance);
    }
    return result;
}

bool isObservanceFilter(std::string_view name) {
    return name == kFilterAll || name == kFilterTsog || name == kFilterFestivals;
}

bool observanceMatches(std::string_view filter, const Observance& observance) {
    if (filter == kFilterAll) return true;
    if (filter == kFilterTsog) {
        // Keys are compared as text, so kTsogKeys must spell them exactly as kMonthly does.
        return std::find(kTsogKeys.begin(), kTsogKeys.end(), observance.key) != kTsogKeys.end();
    }
    // Defined by exclusion, so losar and duchen both pass, and so would a newly added kind.
    if (filter == kFilterFestivals) return observance.kind != "monthly";
    return false;
}

std::vector<Observance> filterObservances(const DayRecord& record, std::string_view filter) {
    std::vector<Observance> result;
    // Matches keep the order they have in the record.
    std::copy_if(record.observances.begin(), record.observances.end(), std::back_inserter(result),
                 [filter](const Observance& o) { return observanceMatches(filter, o); });
    return result;
}

std::optional<HaircutAdvice> haircutAdvice(int tibetanDay) {
    // Without this check a day such as 31, absent from the unfavourable list, would come out as
    // favourable.
    if (tibetanDay < 1 || tibetanDay > 30) return std::nullopt;
    const bool unfavourable = std::find(kUnfavourableHaircutDays.begin(), kUnfavourableHaircutDays.end(),
                                        tibetanDay) != kUnfavourableHaircutDays.end();
    return HaircutAdvice{tibetanDay, !unfavourable};
}

}  // namespace zenmora::model
