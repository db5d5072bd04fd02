/*
 * Turns a day's record into its plain title, or into waybar JSON; any format other than "waybar"
 * gets the plain title, and no next practice day is then searched for.
 */
#include "cli/feed_text.hpp"

#include "feed/status_line.hpp"
#include "i18n/tray_title.hpp"
#include "model/calendar.hpp"
#include "model/observances.hpp"

namespace zenmora::cli {

std::string titleLine(const std::string& day, std::string_view format, const i18n::Translator& t) {
    const model::DayRecord record = model::dayRecord(model::dayFacts(day, day));
    if (format != "waybar") return i18n::trayTitle(record, t);
    const auto next = feed::nextPracticeDay(day, model::kFilterAll, feed::Counting::fromTomorrow);
    return feed::waybarJson(feed::statusLine(record, next, t));
}

}  // namespace zenmora::cli
