/*
 * Checks the short title made from a day record and a translator. The title starts with the
 * Tibetan day number, and the observances decide what follows: a festival's name first, then the
 * tsok text, then a bare separator for other monthly days, and nothing when the list is empty.
 * Names come from the translator, so its fallback to the reference language shows through.
 */
#include "i18n/tray_title.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "model/observances.hpp"

namespace zenmora::i18n {
namespace {

// Sets only the day and the observances; the record's other fields keep their defaults.
model::DayRecord dayWith(int tibetanDay, std::vector<model::Observance> observances) {
    model::DayRecord record;
    record.tibetanDay = tibetanDay;
    record.observances = std::move(observances);
    return record;
}

TEST(TrayTitle, FirstMatchingRuleWins) {
    const model::Observance chotrul{"chotrul", "duchen"};
    const model::Observance sagaDawa{"saga-dawa", "duchen"};
    const model::Observance lhabab{"lhabab", "duchen"};
    const model::Observance fullMoon{"full-moon", "monthly"};
    const model::Observance guru{"guru-rinpoche", "monthly"};
    const model::Observance dakini{"dakini", "monthly"};
    const model::Observance medicine{"medicine-buddha", "monthly"};
    struct Case {
        const char* what;
        model::DayRecord day;
        const char* title;
    };
    // Tsok is decided by the observance, not the day number, so guru-rinpoche on day 11 still
    // counts. Among several festivals the first in the list wins, even after a monthly entry. The
    // last row shows that an unfamiliar kind is still treated as a festival.
    const Case cases[] = {
        {"a festival on a monthly day shows the festival", dayWith(15, {chotrul, fullMoon}), "15 · Chotrul"},
        {"the first festival in the record's order", dayWith(15, {fullMoon, sagaDawa, chotrul}), "15 · Саґа Дава"},
        {"a short name only the reference has is used, not the title", dayWith(15, {sagaDawa}), "15 · Саґа Дава"},
        {"a festival without any short name shows its title", dayWith(22, {lhabab}), "22 · Lhabab Düchen"},
        {"an absorbed tsok day titles the day that carries it", dayWith(11, {guru}), "11 · tsok"},
        {"a festival beats tsok", dayWith(25, {dakini, chotrul}), "25 · Chotrul"},
        {"tsok anywhere in the list", dayWith(25, {medicine, dakini}), "25 · tsok"},
        {"a monthly day that is not tsok", dayWith(30, {{"new-moon", "monthly"}}), "30 ·"},
        {"the second of a doubled day has no observances", dayWith(16, {}), "16"},
        {"a festival kind that is neither losar nor duchen", dayWith(1, {{"losar", "new-kind"}}), "1 · Losar"},
    };
    const auto en = makeTranslator("en");
    for (const auto& c : cases) EXPECT_EQ(trayTitle(c.day, en), c.title) << c.what;
}

TEST(TrayTitle, RefusesADayOutsideTheMonth) {
    const auto en = makeTranslator("en");
    // Valid days run from 1 to 30, and both neighbours are refused even with no observances to
    // name.
    EXPECT_THROW(trayTitle(dayWith(0, {}), en), std::out_of_range);
    EXPECT_THROW(trayTitle(dayWith(31, {}), en), std::out_of_range);
}

}  // namespace
}  // namespace zenmora::i18n
