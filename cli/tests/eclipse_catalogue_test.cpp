#include "cli/eclipse_catalogue.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "astronomy/eclipses.hpp"
#include "model/eclipse_calendar.hpp"

namespace zenmora::cli {
namespace {

using model::CataloguedEclipse;

// Equal to the bit: a catalogue that rounds a day count anywhere would move no date in most
// years, and a wrong date in one.
void expectSameMoment(const astronomy::AstroMoment& catalogued, const astronomy::AstroMoment& searched,
                      const std::string& where) {
    EXPECT_EQ(catalogued.date, searched.date) << where;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(catalogued.ut), std::bit_cast<std::uint64_t>(searched.ut)) << where;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(catalogued.tt), std::bit_cast<std::uint64_t>(searched.tt)) << where;
}

// Walks every lunation of the catalogue's span: a listed one must be what the search finds there,
// and one not listed must have no eclipse.
template <typename Result>
void expectEveryLunationAsSearched(std::span<const CataloguedEclipse> listed, const char* body,
                                   std::optional<Result> (*search)(std::int64_t)) {
    const auto& catalogue = builtEclipseCatalogue();
    auto next = listed.begin();
    int eclipses = 0;
    for (std::int64_t k = catalogue.firstLunation; k <= catalogue.lastLunation; ++k) {
        const std::string where = std::string(body) + " eclipse of lunation " + std::to_string(k);
        const std::optional<Result> searched = search(k);
        const bool isListed = next != listed.end() && next->lunation == k;
        ASSERT_EQ(isListed, searched.has_value()) << where;
        if (!isListed) continue;
        EXPECT_EQ(std::string(next->kind), searched->kind) << where;
        expectSameMoment(next->peak, searched->peak, where + ", peak");
        expectSameMoment(next->phase, searched->phase, where + ", phase");
        ++next;
        ++eclipses;
    }
    EXPECT_EQ(next, listed.end()) << body << " eclipses listed outside the span or out of order";
    EXPECT_GT(eclipses, 4000) << body;
}

TEST(EclipseCatalogue, EveryLunationIsWhatTheSearchFinds) {
    expectEveryLunationAsSearched(builtEclipseCatalogue().lunar, "lunar", astronomy::lunarEclipseOfLunation);
    expectEveryLunationAsSearched(builtEclipseCatalogue().solar, "solar", astronomy::solarEclipseOfLunation);
}

// The span holds every lunation the table of a year from 807 to 3199 walks: those whose phase may
// lie between 1 December of the year before and 1 February of the year after.
TEST(EclipseCatalogue, SpansTheWindowsOfTheListedYears) {
    EXPECT_LE(builtEclipseCatalogue().firstLunation, model::eclipseWindowLunations(807).first);
    EXPECT_GE(builtEclipseCatalogue().lastLunation, model::eclipseWindowLunations(3199).last);
}

// The eclipse tables made from the catalogue are those made by searching, at both ends of the
// years and in the middle, in zones far behind and ahead of UTC; a year just past either end is
// made partly from the catalogue and partly by searching.
TEST(EclipseCatalogue, TablesAreTheSameWithAndWithoutIt) {
    const int years[] = {806, 807, 808, 809, 1642, 2000, 2026, 2027, 3197, 3198, 3199, 3200};
    const char* zones[] = {"UTC", "Asia/Kathmandu", "Pacific/Kiritimati", "Pacific/Pago_Pago"};
    for (const int year : years) {
        for (const char* zone : zones) {
            model::installEclipseCatalogue(nullptr);
            const model::EclipseTable searched = model::eclipseTableFor(year, zone);
            model::installEclipseCatalogue(&builtEclipseCatalogue());
            const model::EclipseTable catalogued = model::eclipseTableFor(year, zone);
            model::installEclipseCatalogue(nullptr);
            EXPECT_FALSE(searched.empty()) << year << " " << zone;
            ASSERT_EQ(catalogued.size(), searched.size()) << year << " " << zone;
            for (auto a = catalogued.begin(), b = searched.begin(); a != catalogued.end(); ++a, ++b) {
                EXPECT_EQ(a->first, b->first) << year << " " << zone;
                EXPECT_EQ(a->second.body, b->second.body) << year << " " << zone << " " << a->first;
                EXPECT_EQ(a->second.kind, b->second.kind) << year << " " << zone << " " << a->first;
                EXPECT_EQ(a->second.peak, b->second.peak) << year << " " << zone << " " << a->first;
            }
        }
    }
}

}  // namespace
}  // namespace zenmora::cli
