// The records every view and background job reads about a civil day.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenmora::model {

// A civil day of the configured zone, YYYY-MM-DD; it keys every record and compares as text.
using IsoDate = std::string;

// A practice day or festival. Keys and kinds point into the observance tables, which live for the
// whole program.
struct Observance {
    std::string_view key;   // "medicine-buddha", "losar", …
    std::string_view kind;  // "monthly", "losar" or "duchen"

    friend bool operator==(const Observance&, const Observance&) = default;
};

// The haircut reading of a Tibetan day: its text is the catalog entry "haircut." + day.
struct HaircutAdvice {
    int day = 1;  // 1..30
    bool favourable = true;

    friend bool operator==(const HaircutAdvice&, const HaircutAdvice&) = default;
};

struct EclipseRecord {
    std::string body;  // "lunar" or "solar"
    std::string kind;  // "total", "annular", "penumbral" or "partial"
    std::string peak;  // greatest eclipse, YYYY-MM-DDTHH:MM:SS.sssZ

    friend bool operator==(const EclipseRecord&, const EclipseRecord&) = default;
};

struct YearAttributes {
    std::optional<std::string> element;  // Wood, Fire, Earth, Iron, Water
    std::optional<std::string> animal;   // Mouse … Pig
    int number = 0;                      // Tibetan year number

    friend bool operator==(const YearAttributes&, const YearAttributes&) = default;
};

struct DayFacts {
    IsoDate iso;
    int westernDay = 1;
    int westernMonth = 1;
    int weekday = 0;  // 0 Sunday to 6 Saturday
    int tibetanDay = 1;
    int tibetanMonth = 1;  // leap and main month alike
    int tibetanYear = 0;
    bool isRepeatedDay = false;  // the civil day before carries the same Tibetan day number
    std::optional<int> absorbedDay;  // the skipped Tibetan day just before this one
    double illumination = 0.0;       // lit fraction of the moon, 0..1
    bool waxing = false;
    bool isToday = false;

    friend bool operator==(const DayFacts&, const DayFacts&) = default;
};

struct DayRecord : DayFacts {
    std::vector<Observance> observances;
    std::optional<HaircutAdvice> haircut;
    std::optional<EclipseRecord> eclipse;

    friend bool operator==(const DayRecord&, const DayRecord&) = default;
};

}  // namespace zenmora::model
