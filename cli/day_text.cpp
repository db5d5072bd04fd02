/*
 * Turns a day record into readable text, as a block of lines or a single list line, and picks a
 * language from the environment. Both builders append to one string from left to right and leave
 * out the parts the record has no value for. The block ends with a newline but the list line does
 * not, so callers of the latter add their own.
 */
#include "cli/day_text.hpp"

#include <cmath>
#include <cstdlib>

#include "i18n/format.hpp"
#include "i18n/languages.hpp"
#include "model/calendar.hpp"

namespace zenmora::cli {

std::string dayBlock(const model::DayRecord& record, const i18n::Translator& t) {
    const auto weekday = i18n::tibetanWeekday(t, record.weekday);
    std::string text = i18n::formatDate(t, record.iso, {false, true}) + " · " + i18n::weekdayLong(t, record.weekday) +
                       " — " + weekday.latin + " " + std::string(i18n::tibetanWeekdayScript(record.weekday).full) +
                       " · " + weekday.planet;
    if (record.isToday) text += " · " + t.t("today.word");
    const std::string year = i18n::yearLabel(t, model::yearAttributesOf(record.iso), {true});
    text += "\n  " + t.t("day.tibetanDate") + ": " + i18n::tibetanDateText(t, record, year) + "\n";
    if (record.absorbedDay) text += "  " + t.t("day.skipped", {{"n", *record.absorbedDay}}) + "\n";
    if (record.isRepeatedDay) text += "  " + t.t("day.repeated", {{"n", record.tibetanDay}}) + "\n";
    // The illumination is a fraction: 0.504 becomes 50.4 and prints as 50 %.
    const long percent = std::lround(record.illumination * 100);
    text += "  " + t.t("moon.heading") + ": " + i18n::moonPhaseText(t, model::moonPhase(record.tibetanDay)) + " · " +
            std::to_string(percent) + " %\n";
    for (const auto& observance : record.observances) {
        text += "  " + i18n::observanceTitle(t, observance) + " — " + i18n::observanceNote(t, observance) + "\n";
    }
    if (record.haircut) {
        text += "  " + t.t("haircut.heading") + ": " + i18n::haircutReading(t, *record.haircut) + " (" +
                i18n::haircutVerdict(t, *record.haircut) + ")\n";
    }
    if (record.eclipse) {
        text += "  ◍ " + i18n::eclipseLabel(t, *record.eclipse) + ". " + i18n::eclipsePeakText(t, *record.eclipse) + "\n";
    }
    return text;
}

std::string dayLine(const model::DayRecord& record, const i18n::Translator& t) {
    std::string text = record.iso + "  " + i18n::weekdayShort(t, record.weekday) + "  " +
                       std::to_string(record.tibetanDay) + " · " + i18n::tibetanMonthName(t, record.tibetanMonth);
    if (record.isToday) text += "  · " + t.t("today.word");
    // The first title is set off by a dot and later ones by commas; a day without observances adds
    // nothing.
    for (std::size_t i = 0; i < record.observances.size(); ++i) {
        text += (i == 0 ? "  · " : ", ") + i18n::observanceTitle(t, record.observances[i]);
    }
    if (record.eclipse) text += "  ◍ " + i18n::eclipseLabel(t, *record.eclipse);
    return text;
}

// Gathers tags from all four variables rather than stopping at the first one set: LANGUAGE=de:fr
// with LANG=en_US.UTF-8 gives de, fr, en_US, and the earliest stand first for the match.
std::string environmentLanguage() {
    std::vector<std::string> tags;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string list = value;
        std::size_t start = 0;
        // The bound includes the size because a trailing colon leaves start there; substr then
        // yields an empty tag, which is dropped below.
        while (start <= list.size()) {
            const auto end = list.find(':', start);
            std::string tag = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Cutting the encoding or modifier has to come before the comparison, so that C.UTF-8
            // is recognised as C and skipped.
            if (const auto dot = tag.find_first_of(".@"); dot != std::string::npos) tag.resize(dot);
            if (!tag.empty() && tag != "C" && tag != "POSIX") tags.push_back(tag);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return std::string(i18n::localeFromPreferences(tags));
}

}  // namespace zenmora::cli
