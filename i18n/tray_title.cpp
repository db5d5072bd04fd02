/*
 * Builds a day's tray title from its lunar day number and at most one addition, tried in this
 * order: the short title of a non-monthly observance, the tsog text, or a bare dot for remaining
 * observances.
 */
#include "i18n/tray_title.hpp"

#include <algorithm>
#include <stdexcept>

#include "i18n/format.hpp"
#include "model/observances.hpp"

namespace zenmora::i18n {

std::string trayTitle(const model::DayRecord& day, const Translator& t) {
    if (day.tibetanDay < 1 || day.tibetanDay > 30) {
        throw std::out_of_range("Lunar day must be between 1 and 30, got " + std::to_string(day.tibetanDay));
    }
    // Plain digits here, unlike the views, which write the lunar day in Tibetan numerals.
    const std::string number = std::to_string(day.tibetanDay);
    const auto& observances = day.observances;
    // The first match wins, so the record's order decides between two festivals.
    const auto festival = std::find_if(observances.begin(), observances.end(),
                                       [](const model::Observance& o) { return o.kind != "monthly"; });
    if (festival != observances.end()) return number + " \u00B7 " + observanceShortTitle(t, *festival);
    const bool tsog = std::any_of(observances.begin(), observances.end(), [](const model::Observance& o) {
        return model::observanceMatches(model::kFilterTsog, o);
    });
    if (tsog) return number + " \u00B7 " + t.t("tray.tsog");
    // Only monthly observances outside the tsog filter remain here, giving "8 ·".
    if (!observances.empty()) return number + " \u00B7";
    return number;
}

}  // namespace zenmora::i18n
