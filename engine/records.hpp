// The Tibetan year, month and date records and the two conversions between Western and Tibetan
// dates. Records are plain values made on demand; civil days inside them are JDNs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenmora::engine {

// The civil years the engine answers for. Before 807 the month counts of the conversion's bracket
// run below the epoch, where the reckoning is not defined; up to 3199 the double arithmetic is
// proven to pick the same civil days as exact arithmetic.
inline constexpr int kFirstWesternYear = 807;
inline constexpr int kLastWesternYear = 3199;
inline constexpr int kFirstTibetanYear = kFirstWesternYear + 127;
inline constexpr int kLastTibetanYear = kLastWesternYear + 127;

// The Tibetan years that hold supported civil days: the year that began in 806 runs into 807,
// the one that begins in 3199 into 3200.
inline constexpr int kFirstTibetanYearHeld = kFirstTibetanYear - 1;
inline constexpr int kLastTibetanYearHeld = kLastTibetanYear;

std::int64_t firstSupportedCivilDay();  // 0807-01-01
std::int64_t lastSupportedCivilDay();   // 3199-12-31
bool isSupportedCivilDay(std::int64_t jdn);
// Throws std::out_of_range, naming the day and the range, for a day outside it.
void requireSupportedCivilDay(std::int64_t jdn);

// The names a year's signs take, in the order of their cycles.
inline constexpr std::array<std::string_view, 5> kElementNames{"Wood", "Fire", "Earth", "Iron", "Water"};
inline constexpr std::array<std::string_view, 12> kAnimalNames{"Mouse", "Ox",    "Tiger",  "Rabbit",
                                                               "Dragon", "Snake", "Horse",  "Sheep",
                                                               "Monkey", "Bird",  "Dog",    "Pig"};

struct YearSigns {
    std::string_view element;  // Wood, Fire, Earth, Iron, Water
    std::string_view animal;   // Mouse … Pig
    std::string_view gender;   // Male, Female
};

YearSigns yearSigns(int tibYear);

struct TibetanMonth;
struct TibetanDate;

struct TibetanYear {
    int rabjungCycle = 0;  // cycle 1 begins in Western year 1027
    int rabjungYear = 0;   // 1..60
    int tibYearNum = 0;    // Western year of its start + 127
    int westernYear = 0;
    std::string_view element;
    std::string_view animal;
    std::string_view gender;

    static TibetanYear fromTibetanYear(int tibYear);
    static TibetanYear fromWesternYear(int westernYear);
    // Refuses a cycle below 1 or a year outside 1..60 with std::invalid_argument.
    static TibetanYear fromRabjung(int cycle, int year);
    // The year of the instant's local civil date.
    static TibetanYear ofInstant(std::int64_t instantMs, std::int32_t utcOffsetSeconds);

    // Month numbers 1 to 12, each doubled month's leap record right after its main record.
    std::vector<TibetanMonth> getMonths() const;
    // The same months as they follow each other in time: a leap month before its main month.
    std::vector<TibetanMonth> monthsInTimeOrder() const;
    std::string toString() const;
    std::string toRabjungString() const;
};

struct MonthBounds {
    std::int64_t firstDay = 0;  // JDN
    std::int64_t lastDay = 0;   // JDN
    bool isDoubledMonth = false;
};

MonthBounds monthBounds(int tibYear, int month, bool isLeapMonth);

struct TibetanMonth {
    int year = 0;  // Tibetan year number
    int month = 1;
    bool isLeapMonth = false;  // as given; it has an effect only on a doubled month
    bool isDoubledMonth = false;
    std::int64_t firstDay = 0;  // JDN of the month's first civil day
    std::int64_t lastDay = 0;   // JDN of its last civil day

    static TibetanMonth make(int tibYear, int month, bool isLeapMonth = false);
    // The month of the Tibetan date of a civil day, or of an instant's local civil day.
    static TibetanMonth ofCivilDay(std::int64_t jdn);
    static TibetanMonth ofInstant(std::int64_t instantMs, std::int32_t utcOffsetSeconds);

    std::string startDateStr() const;
    std::string endDateStr() const;
    // Every civil day of the month lies in the supported range (not so for the last months of
    // the Tibetan year 3326, which run into 3200).
    bool isWithinSupportedDays() const;
    // Each civil day of the month once, in order: a doubled day twice (leap day first), a
    // skipped day not at all.
    std::vector<TibetanDate> getDays() const;
    TibetanYear yearObj() const;
    // 2152-2, 2151-6-leap, 2151-6-main.
    std::string toString() const;
};

struct TibetanDate {
    int date = 1;   // Tibetan day number 1..30
    int month = 1;  // 1..12
    int year = 0;   // Tibetan year number
    TibetanMonth monthObj;
    bool isSkippedDay = false;
    bool isPreviousSkipped = false;
    bool isDoubledDay = false;
    bool isLeapDay = false;
    // The civil day (JDN) that carries this date; for a skipped day, the civil day that carries
    // the day number before it.
    std::int64_t westernDate = 0;

    int day() const;  // weekday of westernDate, 0 Sunday to 6 Saturday
    std::string westernDateStr() const;
    TibetanYear yearObj() const;
    // 2152-2-6, 2152-2-18-leap, 2151-6-main-1.
    std::string toString() const;
};

// The date given by its fields. Month 1..12, day 1..30 and a Tibetan year that holds supported
// days, else std::invalid_argument; a date whose civil day lies outside the supported days,
// std::out_of_range. A leap flag on a month or day that is not doubled is ignored.
TibetanDate describeTibetanDate(int tibYear, int month, bool isLeapMonth, int day, bool isLeapDay = false);

// The Tibetan date carried by a civil day; std::out_of_range outside the supported years.
TibetanDate tibetanDateOfCivilDay(std::int64_t jdn);

// The Tibetan date of the instant's civil day in a zone at that offset.
TibetanDate tibetanDateOfInstant(std::int64_t instantMs, std::int32_t utcOffsetSeconds);

// A date-only text YYYY-MM-DD names that civil day; a timestamp with a zone designator names an
// instant whose civil date in a zone at the given offset is converted. Other texts: nullopt.
std::optional<TibetanDate> tibetanDateOfText(std::string_view text, std::int32_t utcOffsetSeconds);

}  // namespace zenmora::engine
