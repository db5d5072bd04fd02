/*
 * Turns the calendar's day facts and observances into iCalendar text. writeCalendarFeed checks the
 * options, writes the header, then for each Western year takes the days from feedDays, writes an
 * event for each, adds the eclipses if asked and hands the text to the sink. calendarFeed is the
 * same run with a sink that joins the parts. Translated observance texts are cached for the whole
 * run, since the same practices return again and again. Free text is escaped on its way out, while
 * dates and other structured values are written as they are.
 */
#include "feed/calendar_feed.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "feed/icalendar.hpp"
#include "i18n/format.hpp"
#include "i18n/translator.hpp"
#include "model/calendar.hpp"
#include "model/eclipse_calendar.hpp"
#include "model/observances.hpp"

namespace zenmora::feed {

namespace {

using model::Observance;

// The right-hand side of every UID. No host is named: the feed's publisher may be anyone.
constexpr std::string_view kUidDomain = "@zenmora";

void requireYears(int fromYear, int toYear) {
    // Range is checked before order, so a backwards span that also leaves the range raises
    // out_of_range. Equal years pass and make a feed of one year.
    for (const int year : {fromYear, toYear}) {
        if (year < engine::kFirstWesternYear || year > engine::kLastWesternYear) {
            throw std::out_of_range("year " + std::to_string(year) + " is outside " +
                                    std::to_string(engine::kFirstWesternYear) + "–" +
                                    std::to_string(engine::kLastWesternYear));
        }
    }
    if (fromYear > toYear) {
        throw std::invalid_argument("the feed's first year " + std::to_string(fromYear) + " is after its last year " +
                                    std::to_string(toYear));
    }
}

void requireFilter(std::string_view filter) {
    if (!model::isObservanceFilter(filter)) {
        // The kinds are spelled out by hand, so a filter added to isObservanceFilter has to be
        // added to this message too.
        throw std::invalid_argument("unknown feed kind '" + std::string(filter) +
                                    "'; the kinds are all, tsog, festivals");
    }
}

// For free text: commas, semicolons, backslashes and line breaks are escaped, so a note of several
// lines stays one property.
void property(std::string& out, std::string_view name, std::string_view text) {
    std::string line(name);
    line += ':';
    line += escapeText(text);
    appendContentLine(out, line);
}

// For values whose punctuation is syntax, or that are escaped already; a second escaping would
// double their backslashes. The name may carry parameters, as in DTSTART;VALUE=DATE.
void rawProperty(std::string& out, std::string_view name, std::string_view value) {
    std::string line(name);
    line += ':';
    line += value;
    appendContentLine(out, line);
}

// Any kind other than monthly counts, so a newly added kind becomes a festival unless this is
// changed.
bool isFestival(const Observance& observance) { return observance.kind != "monthly"; }

// The texts every event repeats, looked up once per feed.
class FeedTexts {
public:
    // Only a reference to the translator is kept, so it must outlive this object.
    explicit FeedTexts(const i18n::Translator& t)
        : t_{t},
          tibetanDate_{t.t("day.tibetanDate") + ": "},
          festival_{t.t("feed.category.festival")},
          monthly_{t.t("feed.category.monthly")} {}

    const i18n::Translator& translator() const { return t_; }
    const std::string& title(const Observance& observance) { return of(observance).title; }
    const std::string& note(const Observance& observance) { return of(observance).note; }
    const std::string& tibetanDateLabel() const { return tibetanDate_; }
    const std::string& category(bool festival) const { return festival ? festival_ : monthly_; }

private:
    struct Texts {
        std::string title;
        std::string note;
    };
    // Texts are translated at the first request for a key and reused after that, so observances
    // with the same key must have the same texts. References handed out stay valid, because
    // std::map does not move its entries when others are added.
    const Texts& of(const Observance& observance) {
        auto found = byKey_.find(observance.key);
        if (found == byKey_.end()) {
            found = byKey_.emplace(observance.key, Texts{i18n::observanceTitle(t_, observance),
                                                         i18n::observanceNote(t_, observance)}).first;
        }
        return found->second;
    }

    const i18n::Translator& t_;
    std::string tibetanDate_;
    std::string festival_;
    std::string monthly_;
    // The keys are views, not copies: the text behind an observance's key must last as long as
    // this cache, which outlives each year's FeedDay list.
    std::map<std::string_view, Texts> byKey_;
};

std::string summaryOf(FeedTexts& texts, const std::vector<Observance>& observances) {
    std::string summary;
    for (const auto& observance : observances) {
        if (!summary.empty()) summary += " \u00B7 ";
        summary += texts.title(observance);
    }
    return summary;
}

// The notes, why a practice stands on this day when it moved here from a skipped day, and the
// Tibetan date.
std::string descriptionOf(FeedTexts& texts, const FeedDay& day, std::string_view filter, std::string_view year) {
    const i18n::Translator& t = texts.translator();
    std::string text;
    for (const auto& observance : day.observances) {
        text += texts.title(observance);
        text += ": ";
        text += texts.note(observance);
        text += '\n';
    }
    // absorbedDay is the number of the skipped day whose practices this day took over.
    if (day.facts.absorbedDay) {
        for (const auto& moved : model::observancesOn(day.facts.tibetanMonth, *day.facts.absorbedDay)) {
            // A moved practice that the filter hides gets no explanation, since it is not in the
            // event either.
            if (!model::observanceMatches(filter, moved)) continue;
            text += t.t("day.skipped", {{"n", *day.facts.absorbedDay}}) + "\n";
            // One sentence explains the move, however many practices came from the skipped day.
            break;
        }
    }
    text += texts.tibetanDateLabel();
    text += i18n::tibetanDateText(t, day.facts, year);
    return text;
}

void writeDayEvent(std::string& out, FeedTexts& texts, const FeedDay& day, std::string_view filter,
                   std::string_view year, std::string_view stamp) {
    appendContentLine(out, "BEGIN:VEVENT");
    rawProperty(out, "UID", escapeText(eventUid(day)));
    rawProperty(out, "DTSTAMP", stamp);
    rawProperty(out, "DTSTART;VALUE=DATE", dateValue(day.jdn));
    // DTEND is exclusive, so a one-day event ends on the next date: 20250228 is followed by
    // 20250301. Adding to the day number carries over month and year ends.
    rawProperty(out, "DTEND;VALUE=DATE", dateValue(day.jdn + 1));
    property(out, "SUMMARY", summaryOf(texts, day.observances));
    property(out, "DESCRIPTION", descriptionOf(texts, day, filter, year));
    // One festival is enough to put the whole day in that category, even beside monthly practices.
    const bool festival = std::any_of(day.observances.begin(), day.observances.end(), isFestival);
    property(out, "CATEGORIES", texts.category(festival));
    // Keeps the event from marking its day as busy.
    rawProperty(out, "TRANSP", "TRANSPARENT");
    appendContentLine(out, "END:VEVENT");
}

// Eclipses are moments, not days: a timed event at the peak, which every calendar shows in its
// user's own zone.
void writeEclipseEvents(std::string& out, const i18n::Translator& t, int year, std::string_view stamp) {
    // The table of a year also holds the neighbouring December and January; each eclipse is
    // written once, with the year of its peak.
    for (const auto& [iso, eclipse] : model::eclipseTableFor(year, "UTC")) {
        const auto peak = engine::parseIsoTimestamp(eclipse.peak);
        if (!peak) continue;
        // Rounding down matters before 1970: a peak at -1 ms falls on day -1, which is 31 December
        // 1969, where truncation would give 1 January.
        const std::int64_t jdn = engine::floorDiv(*peak, engine::kMillisecondsPerDay) + engine::kJdnOfUnixEpoch;
        if (engine::civilOfJdn(jdn).year != year) continue;
        appendContentLine(out, "BEGIN:VEVENT");
        rawProperty(out, "UID", escapeText(dateValue(jdn) + "-" + eclipse.body + "-eclipse" + std::string(kUidDomain)));
        rawProperty(out, "DTSTAMP", stamp);
        // No DTEND follows, so by the iCalendar rules the event ends at the moment it starts.
        rawProperty(out, "DTSTART", utcDateTimeValue(*peak));
        property(out, "SUMMARY", "\u25CD " + i18n::eclipseLabel(t, eclipse));
        property(out, "DESCRIPTION", i18n::eclipsePeakText(t, eclipse));
        rawProperty(out, "TRANSP", "TRANSPARENT");
        appendContentLine(out, "END:VEVENT");
    }
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    // Only ASCII letters change, so the result does not depend on the process locale and UTF-8
    // bytes pass through untouched.
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

YearSpan feedSpan(int thisYear, std::optional<int> fromYear, std::optional<int> toYear) {
    const int from = fromYear.value_or(thisYear);
    // With neither year given, 2025 yields 2025 to 2027. Only the default end is capped at the
    // last covered year; a start beyond it is passed on and refused later by requireYears.
    return {from, toYear.value_or(std::min(from + 2, engine::kLastWesternYear))};
}

std::vector<FeedDay> feedDays(std::string_view filter, int fromYear, int toYear) {
    requireFilter(filter);
    requireYears(fromYear, toYear);
    const std::int64_t first = engine::jdnOfCivil(fromYear, 1, 1);
    const std::int64_t last = engine::jdnOfCivil(toYear, 12, 31);
    std::vector<FeedDay> days;
    // A guess at how many days will qualify, 91 of 365 for all kinds and 30 for the others. A
    // wrong guess costs only memory or a reallocation.
    days.reserve(static_cast<std::size_t>((last - first + 1) / (filter == model::kFilterAll ? 4 : 12)));
    for (std::int64_t jdn = first; jdn <= last; ++jdn) {
        FeedDay day{jdn, model::dayFacts(engine::isoOfJdn(jdn), {}), {}};
        for (const auto& observance : model::dayObservances(day.facts)) {
            if (model::observanceMatches(filter, observance)) day.observances.push_back(observance);
        }
        // Days left without an observance are dropped, so eventUid and summaryOf get at least one
        // from here.
        if (!day.observances.empty()) days.push_back(std::move(day));
    }
    return days;
}

std::string eventUid(const FeedDay& day) {
    std::string uid = dateValue(day.jdn);
    for (std::size_t i = 0; i < day.observances.size(); ++i) {
        // The first key follows a hyphen and the others a plus sign. Only keys that passed the
        // filter are present, so one day can have different UIDs in feeds of different kinds.
        // Renaming or reordering keys changes the UID, and subscribed calendars then see a new
        // event.
        uid += i == 0 ? '-' : '+';
        uid += day.observances[i].key;
    }
    uid += kUidDomain;
    return uid;
}

void writeCalendarFeed(const FeedOptions& options, const std::function<void(std::string_view)>& sink) {
    // Everything that can be refused is refused before the first part goes out.
    const auto t = i18n::makeTranslator(options.language);
    // feedDays repeats these checks, but for one year at a time. Without them here, a backwards
    // span would give a feed with no events, and a year out of range would throw after earlier
    // parts had gone out.
    requireFilter(options.filter);
    requireYears(options.fromYear, options.toYear);
    const std::string stamp = utcDateTimeValue(options.stampMs);

    std::string out;
    appendContentLine(out, "BEGIN:VCALENDAR");
    rawProperty(out, "VERSION", "2.0");
    rawProperty(out, "PRODID",
                "-//Zenmora//" + escapeText(t.t("feed.prodTitle")) + "//" + upperCase(t.locale()));
    rawProperty(out, "CALSCALE", "GREGORIAN");
    rawProperty(out, "METHOD", "PUBLISH");
    property(out, "X-WR-CALNAME", t.t("feed." + std::string(options.filter)));
    property(out, "X-WR-CALDESC", t.t("feed.description"));
    // Subscribed calendars look again once a day; the feed changes only when it is made again.
    rawProperty(out, "REFRESH-INTERVAL;VALUE=DURATION", "P1D");
    rawProperty(out, "X-PUBLISHED-TTL", "P1D");

    FeedTexts texts(t);
    int yearNumber = 0;
    std::string yearText;
    for (int western = options.fromYear; western <= options.toYear; ++western) {
        for (const auto& day : feedDays(options.filter, western, western)) {
            // The Tibetan year turns within a Western one, on 28 February in 2025, so the label is
            // renewed when the day's Tibetan year changes, not once per pass. The initial 0
            // matches no covered year and forces the first lookup.
            if (day.facts.tibetanYear != yearNumber) {
                yearText = i18n::yearLabel(t, model::yearAttributesOf(engine::isoOfJdn(day.jdn)), {true});
                yearNumber = day.facts.tibetanYear;
            }
            writeDayEvent(out, texts, day, options.filter, yearText, stamp);
        }
        if (options.eclipses) writeEclipseEvents(out, t, western, stamp);
        // The first part also carries the calendar header. The buffer is reused after the call, so
        // a sink must write or copy the view before it returns.
        sink(out);
        out.clear();
    }
    // The closing line goes out as a part of its own, so the document is complete only after the
    // last sink call.
    appendContentLine(out, "END:VCALENDAR");
    sink(out);
}

std::string calendarFeed(const FeedOptions& options) {
    std::string document;
    writeCalendarFeed(options, [&document](std::string_view part) { document += part; });
    return document;
}

}  // namespace zenmora::feed
