/*
 * Turns calendar values into words by building a catalog key from a checked value and asking the
 * Translator for its text. Small guards at the top reject a bad number, name or date before it
 * becomes part of a key, so the caller gets an exception that names the value. Texts made of
 * several parts fetch the parts first and then fill a catalog pattern, which leaves word order to
 * the language. Where a catalog may lack a text, optionalText or has is asked first and a more
 * general wording takes over. Nothing is kept between calls; the only shared data are constant
 * tables.
 */
#include "i18n/format.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/civil.hpp"

namespace zenmora::i18n {

namespace {

// Indexed by weekday, 0 for Sunday, so the order of the rows matters. Each row holds the full name
// and then the short form. The views point at string literals, so copies of a row stay valid for
// the whole run of the program.
constexpr std::array<TibetanScriptName, 7> kScriptWeekdays{{
    {"\u0F49\u0F72\u0F0B\u0F58\u0F0D", "\u0F49\u0F72\u0F0D"},                          // Sunday
    {"\u0F5F\u0FB3\u0F0B\u0F56\u0F0D", "\u0F5F\u0FB3\u0F0D"},                          // Monday
    {"\u0F58\u0F72\u0F42\u0F0B\u0F51\u0F58\u0F62\u0F0D", "\u0F51\u0F58\u0F62\u0F0D"},  // Tuesday
    {"\u0F63\u0FB7\u0F42\u0F0B\u0F54\u0F0D", "\u0F63\u0FB7\u0F42"},                    // Wednesday: no closing shad
    {"\u0F55\u0F74\u0F62\u0F0B\u0F56\u0F74\u0F0D", "\u0F55\u0F74\u0F62\u0F0D"},        // Thursday
    {"\u0F54\u0F0B\u0F66\u0F44\u0F66\u0F0D", "\u0F66\u0F44\u0F66\u0F0D"},              // Friday
    {"\u0F66\u0FA4\u0F7A\u0F53\u0F0B\u0F54\u0F0D", "\u0F66\u0FA4\u0F7A\u0F53\u0F0D"},  // Saturday
}};

// These spellings are both the accepted input and the tail of a catalog key ("element.Wood"), so a
// change here has to be matched in the catalogs. The comparison is exact: "wood" is refused.
constexpr std::array<std::string_view, 5> kElements{"Wood", "Fire", "Earth", "Iron", "Water"};
constexpr std::array<std::string_view, 12> kAnimals{"Mouse", "Ox",    "Tiger",  "Rabbit", "Dragon", "Snake",
                                                    "Horse", "Sheep", "Monkey", "Bird",   "Dog",    "Pig"};
constexpr std::array<std::string_view, 5> kMoonPhases{"new", "first", "waxing", "full", "waning"};
constexpr std::array<std::string_view, 4> kEclipseKinds{"total", "partial", "annular", "penumbral"};
constexpr std::array<std::string_view, 2> kEclipseBodies{"solar", "lunar"};

// Returns quietly when the value is in the table. Otherwise it throws std::invalid_argument
// listing the choices, as in: Eclipse body must be one of solar, lunar, got "x".
template <std::size_t N>
void requireOneOf(const std::array<std::string_view, N>& names, std::string_view value, const char* what) {
    if (std::find(names.begin(), names.end(), value) != names.end()) return;
    std::string list;
    for (const auto name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    throw std::invalid_argument(std::string(what) + " must be one of " + list + ", got \"" + std::string(value) + "\"");
}

// Both ends are allowed. The value is taken as 64 bits wide, so an int argument arrives unchanged
// and the message shows the number the caller passed.
void requireRange(std::int64_t value, std::int64_t low, std::int64_t high, const char* what) {
    if (value >= low && value <= high) return;
    throw std::out_of_range(std::string(what) + " must be between " + std::to_string(low) + " and " +
                            std::to_string(high) + ", got " + std::to_string(value));
}

// Hands the month back so that the check can stand inside the expression that builds the key;
// weekday7 does the same for weekdays.
int month12(int month) {
    requireRange(month, 1, 12, "Month");
    return month;
}

int weekday7(int weekday) {
    requireRange(weekday, 0, 6, "Weekday");
    return weekday;
}

std::string numbered(std::string_view prefix, int number) { return std::string(prefix) + std::to_string(number); }

// Turns the parser's empty result into an exception that quotes the input, so callers can use the
// date without a test of their own.
engine::CivilDate civilDate(std::string_view iso) {
    const auto date = engine::parseIsoDate(iso);
    if (!date) {
        throw std::invalid_argument("not a date of the form YYYY-MM-DD naming a real day: \"" + std::string(iso) +
                                    "\"");
    }
    return *date;
}

// Collapses every run of white space to one space and trims both ends.
std::string squeezeSpaces(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::string out;
    bool pending = false;
    for (const char c : text) {
        if (isSpace(c)) {
            // A space is owed only once something has been written, which drops leading white
            // space. It is paid when the next visible character arrives, so trailing white space
            // vanishes too: " Snake  year " becomes "Snake year".
            pending = !out.empty();
            continue;
        }
        if (pending) out += ' ';
        pending = false;
        out += c;
    }
    return out;
}

// Gives keys such as "observance.losar.title". The observance's key goes in unchecked, unlike the
// closed sets above.
std::string observanceKey(const model::Observance& observance, std::string_view field) {
    return "observance." + std::string(observance.key) + "." + std::string(field);
}

}  // namespace

std::string monthNominative(const Translator& t, int month) {
    return t.t(numbered("month.nominative.", month12(month)));
}

std::string monthShort(const Translator& t, int month) { return t.t(numbered("month.short.", month12(month))); }

std::string monthForDate(const Translator& t, int month) {
    // Checked up front because the month is not used until after the catalog has been asked for
    // its month case.
    month12(month);
    if (t.t("date.monthCase") == "genitive") return t.t(numbered("month.genitive.", month));
    return t.t(numbered("month.nominative.", month));
}

std::string formatDate(const Translator& t, std::string_view isoDate, DateOptions options) {
    const auto date = civilDate(isoDate);
    // The short name takes precedence over the date case: Ukrainian gives "5 бер" with shortMonth
    // and "5 березня" without it. The month is already a finished word when it enters the pattern.
    const auto month = options.shortMonth ? monthShort(t, date.month) : monthForDate(t, date.month);
    if (options.year) return t.t("date.dayMonthYear", {{"day", date.day}, {"month", month}, {"year", date.year}});
    return t.t("date.dayMonth", {{"day", date.day}, {"month", month}});
}

std::string weekdayLong(const Translator& t, int weekday) { return t.t(numbered("weekday.long.", weekday7(weekday))); }

std::string weekdayShort(const Translator& t, int weekday) {
    return t.t(numbered("weekday.short.", weekday7(weekday)));
}

std::string weekdayInitial(const Translator& t, int weekday) {
    return t.t(numbered("weekday.initial.", weekday7(weekday)));
}

TibetanWeekday tibetanWeekday(const Translator& t, int weekday) {
    // One check serves both keys built on the next line.
    weekday7(weekday);
    return {t.t(numbered("weekday.tibetan.", weekday)), t.t(numbered("planet.", weekday))};
}

TibetanScriptName tibetanWeekdayScript(int weekday) {
    return kScriptWeekdays[static_cast<std::size_t>(weekday7(weekday))];
}

std::string tibetanNumerals(std::int64_t number) {
    // A minus sign would otherwise reach the digit loop, where it has no Tibetan digit to map to.
    // Zero is fine and gives a single digit.
    if (number < 0) {
        throw std::out_of_range("Tibetan numerals take a whole number of 0 or more, got " + std::to_string(number));
    }
    std::string out;
    for (const char digit : std::to_string(number)) {
        // U+0F20 + d is E0 BC A0+d in UTF-8; the ten digits share their first two bytes.
        out += "\xE0\xBC";
        // Completes the three-byte character. For 30, '3' gives the last byte A3 and '0' gives A0,
        // so the result is E0 BC A3 E0 BC A0.
        out += static_cast<char>(0xA0 + (digit - '0'));
    }
    return out;
}

std::string tibetanMonthName(const Translator& t, int month) {
    // The month is checked while the key is built, so a bad one throws before any lookup. A
    // catalog without a name for the month falls through to the ordinal.
    if (auto name = optionalText(t, numbered("tibetanMonth.", month12(month)))) return std::move(*name);
    return tibetanMonthOrdinal(t, month);
}

std::string tibetanMonthOrdinal(const Translator& t, int month) {
    return t.t("tibetanMonth.ordinal", {{"n", month12(month)}});
}

std::string yearLabel(const Translator& t, const model::YearAttributes& year, YearLabelOptions options) {
    // A part the year lacks stays an empty string and still fills its placeholder. That can leave
    // doubled or outer spaces in the label, which squeezeSpaces removes at the end.
    std::string element, animal;
    if (year.element) {
        requireOneOf(kElements, *year.element, "Element");
        element = t.t("element." + *year.element);
    }
    if (year.animal) {
        requireOneOf(kAnimals, *year.animal, "Animal");
        animal = t.t("animal." + *year.animal);
    }
    // The number is passed in both cases; the choice of pattern decides whether it shows.
    const Params params{{"element", element}, {"animal", animal}, {"number", year.number}};
    return squeezeSpaces(t.t(options.number ? "year.labelWithNumber" : "year.label", params));
}

std::string tibetanDateText(const Translator& t, const model::DayFacts& day, std::string_view yearLabelText) {
    return tibetanNumerals(day.tibetanDay) + " " + std::to_string(day.tibetanDay) + " \u00B7 " +
           tibetanMonthName(t, day.tibetanMonth) + " (" + tibetanMonthOrdinal(t, day.tibetanMonth) + ") \u00B7 " +
           std::string(yearLabelText);
}

std::string moonPhaseText(const Translator& t, std::string_view phase) {
    requireOneOf(kMoonPhases, phase, "Moon phase");
    return t.t("moon." + std::string(phase));
}

// Looks up kind and body separately, then sets them into the language's own pattern: "total lunar
// eclipse" in English, "eclipse lunar total" in Spanish.
std::string eclipseLabel(const Translator& t, const model::EclipseRecord& eclipse) {
    requireOneOf(kEclipseKinds, eclipse.kind, "Eclipse kind");
    requireOneOf(kEclipseBodies, eclipse.body, "Eclipse body");
    const auto kind = t.t("eclipse.kind." + eclipse.kind);
    const auto body = t.t("eclipse.body." + eclipse.body);
    // Read without parameters so that the placeholders are still there as text: the space between
    // them may have to go before they are filled.
    auto pattern = t.t("eclipse.pattern");
    // A kind written as the first half of a compound (German "Halbschatten-") joins its body
    // ("Halbschatten-Mondfinsternis"); the pattern's space would split the word.
    if (!kind.empty() && kind.back() == '-') {
        // "{kind}" is 6 characters long, so at + 6 is the space after it. A pattern that does not
        // have the two side by side in this order is left as it is.
        if (const auto at = pattern.find("{kind} {body}"); at != std::string::npos) pattern.erase(at + 6, 1);
    }
    return fillPlaceholders(pattern, {{"kind", kind}, {"body", body}});
}

std::string eclipsePeakText(const Translator& t, const model::EclipseRecord& eclipse) {
    // The catalogs say GMT, so only an instant written in UTC may fill them.
    const auto& peak = eclipse.peak;
    // The parse has to come first: back() needs a string with at least one character. A valid
    // timestamp with a numeric offset is still refused, since its hour would not be the GMT hour.
    if (!engine::parseIsoTimestamp(peak) || peak.back() != 'Z') {
        throw std::invalid_argument("eclipse peak must be YYYY-MM-DDTHH:MM:SS.sssZ in UTC, got \"" + peak + "\"");
    }
    // Takes the 5 characters after the 'T': "2025-03-14T06:58:43.000Z" gives "06:58". Seconds are
    // cut off, not rounded.
    return t.t("eclipse.peak", {{"time", peak.substr(11, 5)}});
}

std::string haircutReading(const Translator& t, const model::HaircutAdvice& advice) {
    // The reading depends on the lunar day alone; the favourable flag is used by haircutVerdict
    // and has no effect here.
    requireRange(advice.day, 1, 30, "Lunar day");
    return t.t(numbered("haircut.", advice.day));
}

std::string haircutVerdict(const Translator& t, const model::HaircutAdvice& advice) {
    return t.t(advice.favourable ? "haircut.favourable" : "haircut.unfavourable");
}

std::string observanceTitle(const Translator& t, const model::Observance& observance) {
    return t.t(observanceKey(observance, "title"));
}

std::string observanceNote(const Translator& t, const model::Observance& observance) {
    return t.t(observanceKey(observance, "note"));
}

// An empty optional is an ordinary answer, meaning the observance has no paragraph, and not a
// failure.
std::optional<std::string> observanceDetail(const Translator& t, const model::Observance& observance) {
    return optionalText(t, observanceKey(observance, "detail"));
}

std::string observanceShortTitle(const Translator& t, const model::Observance& observance) {
    if (auto text = optionalText(t, observanceKey(observance, "short"))) return std::move(*text);
    return observanceTitle(t, observance);
}

std::string countdownText(const Translator& t, std::int64_t days) {
    if (days < 0) throw std::out_of_range("a countdown takes 0 or more days, got " + std::to_string(days));
    if (days == 0) return t.t("countdown.today");
    if (days == 1) return t.t("countdown.tomorrow");
    // has must be asked before t, because t falls back to the reference catalog and would give an
    // English reader the Ukrainian word. Without a word of its own the language goes on to the
    // plural: English says "in 2 days".
    if (days == 2 && t.has("countdown.dayAfter")) return t.t("countdown.dayAfter");
    return t.plural("countdown.inDays", static_cast<double>(days));
}

std::int64_t daysBetween(std::string_view from, std::string_view to) {
    // Both dates become Julian day numbers, so month lengths and leap years need no handling here:
    // from 2025-02-27 to 2025-03-01 is 2. Equal dates give 0.
    return engine::jdnOfCivil(civilDate(to)) - engine::jdnOfCivil(civilDate(from));
}

}  // namespace zenmora::i18n
