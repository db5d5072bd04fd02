#include "model/calendar.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/arithmetic.hpp"
#include "engine/civil.hpp"
#include "engine/records.hpp"
#include "model/eclipse_calendar.hpp"
#include "model/observances.hpp"

namespace zenmora::model {

namespace {

using engine::CivilDate;

CivilDate civilDateOf(std::string_view day) {
    const auto date = engine::parseIsoDate(day);
    if (!date) throw std::invalid_argument("not a date of the form YYYY-MM-DD: '" + std::string(day) + "'");
    return *date;
}

DayFacts factsOf(const CivilDate& date, std::int64_t jdn, std::string_view today) {
    const engine::TibetanDate tibetan = engine::tibetanDateOfCivilDay(jdn);
    DayFacts facts;
    facts.iso = engine::isoOfCivil(date);
    facts.westernDay = date.day;
    facts.westernMonth = date.month;
    facts.weekday = engine::weekdayOfJdn(jdn);
    facts.tibetanDay = tibetan.date;
    facts.tibetanMonth = tibetan.month;
    facts.tibetanYear = tibetan.year;
    if (tibetan.isPreviousSkipped) facts.absorbedDay = tibetan.date == 1 ? 30 : tibetan.date - 1;
    // The civil day before carries the same number exactly when this is the second of the two
    // days of a doubled day, which the conversion already knows.
    facts.isRepeatedDay = tibetan.isDoubledDay && !tibetan.isLeapDay;
    const MoonLight light = moonLight(facts.tibetanDay);
    facts.illumination = light.illumination;
    facts.waxing = light.waxing;
    facts.isToday = facts.iso == today;
    return facts;
}

}  // namespace

DayRecord dayRecordOfCivilDay(std::int64_t jdn, std::string_view today) {
    return dayRecord(factsOf(engine::civilOfJdn(jdn), jdn, today));
}

IsoDate isoInZone(std::int64_t instantMs, std::string_view zone) {
    return engine::formatLocalDate(instantMs, utcOffsetOrUtc(zone, instantMs));
}

IsoDate isoInZone(std::int64_t instantMs) { return isoInZone(instantMs, timeZone()); }

IsoDate todayIso() { return isoInZone(nowMs()); }

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

std::int64_t localDayOf(std::int64_t instantMs, std::int32_t offsetSeconds) {
    return engine::floorDiv(instantMs + std::int64_t{offsetSeconds} * 1000, kMsPerDay);
}

}  // namespace

std::int64_t nextDateChange(std::int64_t instantMs, std::string_view zone) {
    const ZoneOffsets& offsets = zoneOffsets();
    const auto offsetAt = [&](std::int64_t ms) { return offsets.utcOffsetSeconds(zone, ms).value_or(0); };
    std::int32_t offset = offsetAt(instantMs);
    const std::int64_t day = localDayOf(instantMs, offset);
    // From `from` on the offset is `offset` and the date `day`, up to the next local midnight under
    // that offset or the first change of offset before it, whichever comes first. No zone changes
    // its offset and back within a day, so an offset that is the same a moment before that
    // midnight held all along; one that differs changed once, at a second found by halving.
    std::int64_t from = instantMs;
    // A date lasts at most a day and a few hours; more steps than this mean a source of offsets
    // that never settles.
    for (int step = 0; step < 64; ++step) {
        const std::int64_t midnight = (localDayOf(from, offset) + 1) * kMsPerDay - std::int64_t{offset} * 1000;
        std::int64_t next = midnight;
        if (offsetAt(midnight - 1) != offset) {
            std::int64_t same = engine::floorDiv(from, 1000);  // seconds: offsets hold for whole ones
            std::int64_t differs = engine::floorDiv(midnight - 1, 1000);
            while (differs - same > 1) {
                const std::int64_t middle = same + (differs - same) / 2;
                (offsetAt(middle * 1000) == offset ? same : differs) = middle;
            }
            next = differs * 1000;
        }
        offset = offsetAt(next);
        if (localDayOf(next, offset) != day) return next;
        from = next;
    }
    throw std::runtime_error("the offsets of zone '" + std::string(zone) + "' never settle on a date");
}

std::int64_t nextDateChange(std::int64_t instantMs) { return nextDateChange(instantMs, timeZone()); }

std::string localTimeOfDay(std::int64_t instantMs) {
    const std::int64_t localMs =
        instantMs + static_cast<std::int64_t>(utcOffsetOrUtc(timeZone(), instantMs)) * 1000;
    const std::int64_t minuteOfDay = engine::floorMod(engine::floorDiv(localMs, 60000), 24 * 60);
    const auto hours = static_cast<int>(minuteOfDay / 60);
    const auto minutes = static_cast<int>(minuteOfDay % 60);
    std::string text = "00:00";
    text[0] = static_cast<char>('0' + hours / 10);
    text[1] = static_cast<char>('0' + hours % 10);
    text[3] = static_cast<char>('0' + minutes / 10);
    text[4] = static_cast<char>('0' + minutes % 10);
    return text;
}

IsoDate addDays(std::string_view day, std::int64_t n) {
    const CivilDate date = civilDateOf(day);
    return engine::isoOfJdn(engine::jdnOfCivil(date.year, date.month, date.day + n));
}

MoonLight moonLight(int tibetanDay) {
    const int k = (tibetanDay - 1) % 30 + 1;  // truncating, as the day numbers are 1..30
    return {1.0 - std::abs(k - 15) / 15.0, k <= 15};
}

std::string_view moonPhase(int tibetanDay) {
    if (tibetanDay == 15) return "full";
    if (tibetanDay == 30) return "new";
    if (tibetanDay == 1) return "first";
    if (tibetanDay < 15) return "waxing";
    return "waning";
}

DayFacts dayFacts(std::string_view day, std::string_view today) {
    const CivilDate date = civilDateOf(day);
    return factsOf(date, engine::jdnOfCivil(date), today);
}

std::vector<Observance> dayObservances(const DayFacts& facts) {
    // A skipped day's practice moves to the day after it, before that day's own; of the two days
    // of a doubled day only the first keeps the practice.
    std::vector<Observance> observances;
    if (facts.absorbedDay) observances = observancesOn(facts.tibetanMonth, *facts.absorbedDay);
    if (!facts.isRepeatedDay) {
        for (const auto& own : observancesOn(facts.tibetanMonth, facts.tibetanDay)) observances.push_back(own);
    }
    return observances;
}

DayRecord dayRecord(const DayFacts& facts) {
    DayRecord record;
    static_cast<DayFacts&>(record) = facts;
    record.observances = dayObservances(facts);
    record.haircut = haircutAdvice(facts.tibetanDay);
    record.eclipse = eclipseOn(facts.iso, timeZone());
    return record;
}

DayRecord dayRecordOf(std::string_view day) { return dayRecord(dayFacts(day, todayIso())); }

std::vector<DayRecord> monthDays(int year, int month) {
    if (month < 1 || month > 12) {
        throw std::invalid_argument("month " + std::to_string(month) + " is outside 1–12");
    }
    const IsoDate today = todayIso();
    const std::int64_t first = engine::jdnOfCivil(year, month, 1);
    const int length = engine::daysInMonth(year, month);
    std::vector<DayRecord> days;
    days.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) days.push_back(dayRecordOfCivilDay(first + i, today));
    return days;
}

std::vector<DayRecord> weekDays(std::string_view day) {
    const IsoDate today = todayIso();
    const std::int64_t jdn = engine::jdnOfCivil(civilDateOf(day));
    engine::requireSupportedCivilDay(jdn);
    const std::int64_t monday = jdn - (engine::weekdayOfJdn(jdn) + 6) % 7;
    std::vector<DayRecord> days;
    days.reserve(7);
    // The first and last weeks of the range are cut at its ends.
    for (int i = 0; i < 7; ++i) {
        if (engine::isSupportedCivilDay(monday + i)) days.push_back(dayRecordOfCivilDay(monday + i, today));
    }
    return days;
}

std::vector<std::vector<DayRecord>> yearDays(int year) {
    std::vector<std::vector<DayRecord>> months;
    months.reserve(12);
    for (int month = 1; month <= 12; ++month) months.push_back(monthDays(year, month));
    return months;
}

void forEachUpcomingDay(int limit, int horizon, const std::function<void(DayRecord&&)>& visit) {
    const IsoDate today = todayIso();
    const std::int64_t first = engine::jdnOfCivil(civilDateOf(today));
    // A horizon past the last supported day ends there.
    const std::int64_t reach = std::min<std::int64_t>(horizon, engine::lastSupportedCivilDay() - first + 1);
    int found = 0;
    for (std::int64_t k = 0; k < reach && found < limit; ++k) {
        DayRecord record = dayRecordOfCivilDay(first + k, today);
        if (record.observances.empty()) continue;
        ++found;
        visit(std::move(record));
    }
}

std::vector<DayRecord> upcomingDays(int limit, int horizon) {
    std::vector<DayRecord> days;
    forEachUpcomingDay(limit, horizon, [&days](DayRecord&& record) { days.push_back(std::move(record)); });
    return days;
}

DayRecord todayRecord() {
    const IsoDate today = todayIso();
    return dayRecord(dayFacts(today, today));
}

YearAttributes yearAttributesOf(std::string_view day) {
    const engine::TibetanDate date = engine::tibetanDateOfCivilDay(engine::jdnOfCivil(civilDateOf(day)));
    const engine::TibetanYear year = date.yearObj();
    // Only the known names are copied, so a label never shows anything else.
    YearAttributes attributes;
    for (const auto element : engine::kElementNames) {
        if (element == year.element) attributes.element = std::string(element);
    }
    for (const auto animal : engine::kAnimalNames) {
        if (animal == year.animal) attributes.animal = std::string(animal);
    }
    attributes.number = year.tibYearNum;
    return attributes;
}

}  // namespace zenmora::model
