// Calendar words for the views: dates, weekdays, Tibetan names and digits, year labels, moon
// phases, eclipses, haircut readings, observance texts and countdowns, all through a Translator.
//
// Every operation is a pure function of its inputs. Numbers out of range (a month 13, a weekday
// 7, a lunar day 31), a malformed ISO date and a name outside a closed set (an element, animal,
// moon phase, eclipse kind or body) throw std::invalid_argument or std::out_of_range with a text
// that says what was wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/translator.hpp"
#include "model/records.hpp"

namespace zenmora::i18n {

// Western months, 1..12.
std::string monthNominative(const Translator& t, int month);
std::string monthShort(const Translator& t, int month);
// The case a date needs: genitive where the catalog's date.monthCase says so (uk, ru).
std::string monthForDate(const Translator& t, int month);

struct DateOptions {
    bool shortMonth = false;  // the abbreviated month name
    bool year = false;        // add the year
};

// A civil day written YYYY-MM-DD: "5 березня 2025", "5 March 2025", "5. März".
std::string formatDate(const Translator& t, std::string_view isoDate, DateOptions options = {});

// Weekdays, 0 Sunday to 6 Saturday.
std::string weekdayLong(const Translator& t, int weekday);
std::string weekdayShort(const Translator& t, int weekday);
std::string weekdayInitial(const Translator& t, int weekday);

struct TibetanWeekday {
    std::string latin;   // the Tibetan name in the language's alphabet: Nyima, Ньїма
    std::string planet;  // Sun, Сонце
};
TibetanWeekday tibetanWeekday(const Translator& t, int weekday);

// The weekday names in Tibetan script, the same in every language.
struct TibetanScriptName {
    std::string_view full;       // ཉི་མ།, beside the long weekday name
    std::string_view shortForm;  // ཉི།, in grid headings and list rows
};
TibetanScriptName tibetanWeekdayScript(int weekday);

// A whole number ≥ 0 in Tibetan digits (U+0F20..U+0F29): 30 → ༣༠.
std::string tibetanNumerals(std::int64_t number);

// Tibetan months, 1..12: the name where a catalog has one, else the ordinal ("month 3").
std::string tibetanMonthName(const Translator& t, int month);
std::string tibetanMonthOrdinal(const Translator& t, int month);

struct YearLabelOptions {
    bool number = false;  // add the Tibetan year number
};
// "Wood Snake year · 2152", "рік Дерева Змії"; a missing element or animal leaves no stray space.
std::string yearLabel(const Translator& t, const model::YearAttributes& year, YearLabelOptions options = {});

// A day's Tibetan date in one line: the lunar day in Tibetan and plain digits, the month's name
// and ordinal, and the label of the year that holds the day with its number, as yearLabel writes
// it ("༡༥ 15 · Dawa Dangpo (month 1) · Wood Snake year · 2152"). The label comes ready made, as
// a list of days shares it.
std::string tibetanDateText(const Translator& t, const model::DayFacts& day, std::string_view yearLabelText);

// "new", "first", "waxing", "full" or "waning".
std::string moonPhaseText(const Translator& t, std::string_view phase);

// Kind, body and the word for eclipse in the language's order: "total lunar eclipse".
std::string eclipseLabel(const Translator& t, const model::EclipseRecord& eclipse);
// When the eclipse peaks, HH:MM of its UTC instant, in the catalog's sentence that says GMT.
std::string eclipsePeakText(const Translator& t, const model::EclipseRecord& eclipse);

std::string haircutReading(const Translator& t, const model::HaircutAdvice& advice);
std::string haircutVerdict(const Translator& t, const model::HaircutAdvice& advice);

std::string observanceTitle(const Translator& t, const model::Observance& observance);
std::string observanceNote(const Translator& t, const model::Observance& observance);
// Only the annual festivals have a paragraph.
std::optional<std::string> observanceDetail(const Translator& t, const model::Observance& observance);
// The festival's short name (Losar) where a catalog has one, else the title.
std::string observanceShortTitle(const Translator& t, const model::Observance& observance);

// Days ≥ 0 from today: today, tomorrow, the day after tomorrow (where the language has a word
// for it), else "in N days" with the language's plural.
std::string countdownText(const Translator& t, std::int64_t days);

// Whole calendar days from one YYYY-MM-DD to another; negative when `to` lies before `from`.
// Dates are calendar days, so no time zone or daylight-saving change enters.
std::int64_t daysBetween(std::string_view from, std::string_view to);

}  // namespace zenmora::i18n
