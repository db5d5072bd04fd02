/*
 * Turns the bytes of a TZif file or the text of a POSIX TZ rule into tables, and answers from them
 * the offset from UTC at an instant. parse reads strictly in file order through Reader: header,
 * data block, then the footer, whose text goes to parsePosixRule and RuleText. Everything that
 * offsetAt relies on, such as sorted transitions and type indexes within range, is checked while
 * parsing, and input that fails gives nullopt. offsetAt then searches the listed transitions and
 * hands later instants to the footer rule, whose dates ruleDay works out for the year in question.
 */
#include "model/tzif.hpp"

#include <algorithm>

#include "engine/civil.hpp"

namespace zenmora::model::tzif {

namespace {

using engine::floorDiv;

constexpr std::int64_t kSecondsPerDay = 86400;

// A cursor over the file's bytes that refuses to read past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Subtracting from the size avoids the overflow that pos_ + n could have with a huge n. It
    // relies on pos_ never passing the end, which holds because skip and bigEndian check before
    // they move.
    bool has(std::size_t n) const { return n <= bytes_.size() - pos_; }
    std::size_t position() const { return pos_; }
    std::string_view rest() const { return bytes_.substr(pos_); }

    bool skip(std::size_t n) {
        if (!has(n)) return false;
        pos_ += n;
        return true;
    }

    // Reads an unsigned big-endian number and moves on; when too few bytes are left the position
    // stays where it was.
    std::optional<std::int64_t> bigEndian(std::size_t width) {
        if (!has(width)) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[pos_ + i]);
        pos_ += width;
        // Four-byte fields are signed, so the value is narrowed to 32 bits first: FF FF FF FF
        // becomes -1, not 4294967295. A single byte stays within 0 to 255.
        if (width == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return static_cast<std::int64_t>(value);
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

struct Header {
    char version = 0;
    std::uint32_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;
};

// The header takes 44 bytes: 20 up to the counts, with the version at byte 4, then six counts of
// four bytes.
std::optional<Header> readHeader(Reader& in) {
    if (!in.has(44) || in.rest().substr(0, 4) != "TZif") return std::nullopt;
    Header header;
    header.version = in.rest()[4];
    in.skip(20);
    // The order of this array is the order of the counts in the file, not a free choice.
    std::uint32_t* counts[] = {&header.isutcnt, &header.isstdcnt, &header.leapcnt,
                               &header.timecnt, &header.typecnt,  &header.charcnt};
    for (std::uint32_t* count : counts) {
        const auto value = in.bigEndian(4);
        // bigEndian(4) is signed, so a count of 2^31 or more arrives as negative and is refused.
        if (!value || *value < 0) return std::nullopt;
        *count = static_cast<std::uint32_t>(*value);
    }
    // RFC 8536: at least one local time type, and the indicator counts are 0 or typecnt.
    if (header.typecnt == 0 || header.typecnt > 256 || header.charcnt == 0) return std::nullopt;
    if ((header.isutcnt != 0 && header.isutcnt != header.typecnt) ||
        (header.isstdcnt != 0 && header.isstdcnt != header.typecnt)) {
        return std::nullopt;
    }
    return header;
}

// Size in bytes of all that follows a header, where timeSize is 4 or 8. With 8-byte times, 2
// transitions, 1 type and 4 abbreviation characters it is 16 + 2 + 6 + 4 = 28.
std::size_t dataBlockSize(const Header& h, std::size_t timeSize) {
    return h.timecnt * timeSize + h.timecnt + h.typecnt * 6 + h.charcnt + h.leapcnt * (timeSize + 4) +
           h.isstdcnt + h.isutcnt;
}

// --- POSIX TZ rule text -------------------------------------------------------------------

class RuleText {
public:
    // Keeps a view, so the text must outlive the object. A method that fails may leave the
    // position partway through, so callers give up on the whole rule.
    explicit RuleText(std::string_view text) : text_(text) {}
    bool done() const { return pos_ == text_.size(); }
    // The '\0' at the end matches none of the characters looked for, so eat and the letter and
    // digit tests need no bounds check of their own.
    char peek() const { return done() ? '\0' : text_[pos_]; }
    bool eat(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    // A zone abbreviation: three or more letters, or <…> quoted with digits and signs inside.
    bool name() {
        if (eat('<')) {
            const auto close = text_.find('>', pos_);
            // The length counts only what is between the brackets, so "<-03>" just passes with
            // three.
            if (close == std::string_view::npos || close - pos_ < 3) return false;
            pos_ = close + 1;
            return true;
        }
        const std::size_t start = pos_;
        while (!done() && ((peek() >= 'A' && peek() <= 'Z') || (peek() >= 'a' && peek() <= 'z'))) ++pos_;
        return pos_ - start >= 3;
    }

    // Reads digits up to maxValue and fails when there are none. The limit is tested after every
    // digit, so a long run of digits stops before the int can overflow.
    std::optional<int> number(int maxValue) {
        const std::size_t start = pos_;
        int value = 0;
        while (!done() && peek() >= '0' && peek() <= '9') {
            value = value * 10 + (peek() - '0');
            if (value > maxValue) return std::nullopt;
            ++pos_;
        }
        if (pos_ == start) return std::nullopt;
        return value;
    }

    // [+-]hh[:mm[:ss]], with hours up to 167 as the extended rule format allows.
    std::optional<std::int32_t> time() {
        // The sign is kept apart and applied to the total, so "-5:45" is -(18000 + 2700) = -20700,
        // and "-0:30" keeps its minus although the hours are 0.
        int sign = 1;
        if (eat('-')) sign = -1;
        else eat('+');
        const auto hours = number(167);
        if (!hours) return std::nullopt;
        std::int32_t seconds = *hours * 3600;
        if (eat(':')) {
            const auto minutes = number(59);
            if (!minutes) return std::nullopt;
            seconds += *minutes * 60;
            if (eat(':')) {
                const auto secs = number(59);
                if (!secs) return std::nullopt;
                seconds += *secs;
            }
        }
        return sign * seconds;
    }

    // Three forms: Mmonth.week.weekday with weekday 0 as Sunday, Jn from 1 to 365, and a bare n
    // from 0 to 365. Without "/time" the field keeps the default that RuleDate gives it.
    std::optional<RuleDate> date() {
        RuleDate rule;
        if (eat('M')) {
            rule.kind = RuleDate::Kind::MonthWeekDay;
            const auto month = number(12);
            if (!month || *month < 1 || !eat('.')) return std::nullopt;
            const auto week = number(5);
            if (!week || *week < 1 || !eat('.')) return std::nullopt;
            const auto weekday = number(6);
            if (!weekday) return std::nullopt;
            rule.month = *month;
            rule.week = *week;
            rule.day = *weekday;
        } else if (eat('J')) {
            rule.kind = RuleDate::Kind::JulianNoLeap;
            const auto day = number(365);
            if (!day || *day < 1) return std::nullopt;
            rule.day = *day;
        } else {
            rule.kind = RuleDate::Kind::ZeroBased;
            const auto day = number(365);
            if (!day) return std::nullopt;
            rule.day = *day;
        }
        // The time may be negative or beyond 24 hours, which moves the change to another day:
        // "M3.5.0/-1" is 23:00 on the day before the last Sunday of March.
        if (eat('/')) {
            const auto at = time();
            if (!at) return std::nullopt;
            rule.timeSeconds = *at;
        }
        return rule;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Day number (days since 1970-01-01) of a rule date in year y.
std::int64_t ruleDay(const RuleDate& rule, std::int64_t year) {
    const std::int64_t jan1 = engine::jdnOfCivil(year, 1, 1) - engine::kJdnOfUnixEpoch;
    switch (rule.kind) {
        case RuleDate::Kind::JulianNoLeap: {
            // Day 60 is always 1 March: February 29 is never counted.
            std::int64_t day = jan1 + rule.day - 1;
            // In a leap year the 60th day from 1 January is 29 February, so from J60 on the count
            // moves one day further.
            if (engine::isLeapYear(year) && rule.day >= 60) ++day;
            return day;
        }
        case RuleDate::Kind::ZeroBased:
            // This form does count 29 February: day 59 is 1 March in a common year and 29 February
            // in a leap year.
            return jan1 + rule.day;
        case RuleDate::Kind::MonthWeekDay: {
            const std::int64_t first = engine::jdnOfCivil(year, rule.month, 1) - engine::kJdnOfUnixEpoch;
            const int firstWeekday = engine::weekdayOfJdn(first + engine::kJdnOfUnixEpoch);
            // Goes to the first such weekday of the month, then adds whole weeks. For M10.5.0 in
            // 2030, 1 October is a Tuesday, so the first Sunday is 5 days on, the 6th; four weeks
            // more is 33 days past the 1st, beyond the month's 31 days, so one week is taken off
            // and the 27th remains.
            std::int64_t day = first + (rule.day - firstWeekday + 7) % 7 + 7 * (rule.week - 1);
            const int length = engine::daysInMonth(year, rule.month);
            while (day - first >= length) day -= 7;  // week 5 means the last such weekday
            return day;
        }
    }
    return jan1;
}

}  // namespace

// Reads name, offset, then optionally a daylight name, its offset and two dates. The text must be
// used up to the last character, so trailing text makes it fail.
std::optional<PosixRule> parsePosixRule(std::string_view text) {
    RuleText in(text);
    PosixRule rule;
    if (!in.name()) return std::nullopt;
    const auto standard = in.time();
    if (!standard) return std::nullopt;
    rule.standardOffset = -*standard;  // POSIX counts west positive
    // No daylight name: daylightOffset stays empty, and offsetAt takes that to mean one fixed
    // offset.
    if (in.done()) return rule;
    if (!in.name()) return std::nullopt;
    // One hour ahead of standard time unless the text gives an offset of its own, which replaces
    // this below.
    rule.daylightOffset = rule.standardOffset + 3600;
    if (!in.done() && in.peek() != ',') {
        const auto daylight = in.time();
        if (!daylight) return std::nullopt;
        rule.daylightOffset = -*daylight;
    }
    if (in.done()) {
        // No dates given: the US rules, as POSIX implementations assume.
        rule.start = {RuleDate::Kind::MonthWeekDay, 0, 3, 2, 7200};
        // The pair runs from the second Sunday of March to the first Sunday of November, each at
        // 7200 seconds, 02:00 local time.
        rule.end = {RuleDate::Kind::MonthWeekDay, 0, 11, 1, 7200};
        return rule;
    }
    if (!in.eat(',')) return std::nullopt;
    const auto start = in.date();
    if (!start || !in.eat(',')) return std::nullopt;
    const auto end = in.date();
    if (!end || !in.done()) return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
}

std::optional<ZoneRules> parse(std::string_view bytes) {
    Reader in(bytes);
    auto header = readHeader(in);
    if (!header) return std::nullopt;
    std::size_t timeSize = 4;
    // The version is an ASCII digit from the second version on; a version 1 file has a zero byte
    // here and goes on with its 32-bit block.
    if (header->version >= '2') {
        // Skip the 32-bit block: the 64-bit one after the second header says the same and more.
        if (!in.skip(dataBlockSize(*header, 4))) return std::nullopt;
        // The second header has counts of its own, so it replaces the first for everything below.
        header = readHeader(in);
        if (!header) return std::nullopt;
        timeSize = 8;
    }
    // This one check covers the whole block, so the reads below dereference bigEndian directly. It
    // also keeps the reserve calls within what the file can really hold.
    if (!in.has(dataBlockSize(*header, timeSize))) return std::nullopt;

    ZoneRules zone;
    zone.transitions.reserve(header->timecnt);
    for (std::uint32_t i = 0; i < header->timecnt; ++i) {
        zone.transitions.push_back(*in.bigEndian(timeSize));
        // Times must rise strictly, because offsetAt runs a binary search over them.
        if (i > 0 && zone.transitions[i] <= zone.transitions[i - 1]) return std::nullopt;
    }
    zone.transitionTypes.reserve(header->timecnt);
    for (std::uint32_t i = 0; i < header->timecnt; ++i) {
        const auto type = *in.bigEndian(1);
        // offsetAt uses the stored index on offsets unchecked, so one past the last type has to be
        // refused here.
        if (type >= header->typecnt) return std::nullopt;
        zone.transitionTypes.push_back(static_cast<std::uint8_t>(type));
    }
    for (std::uint32_t i = 0; i < header->typecnt; ++i) {
        const auto offset = *in.bigEndian(4);
        in.skip(2);  // is-DST flag and abbreviation index: not needed for offsets
        // RFC 8536 bounds utoff to (-2^31, 2^31); real zones stay within a day.
        if (offset <= -89999 || offset >= 93600) return std::nullopt;
        zone.offsets.push_back(static_cast<std::int32_t>(offset));
    }
    // Leaves the cursor at the footer by passing over the abbreviations, leap seconds and
    // indicators, none of which affect an offset.
    in.skip(header->charcnt + header->leapcnt * (timeSize + 4) + header->isstdcnt + header->isutcnt);

    if (timeSize == 8) {
        // Footer: a newline, the POSIX TZ text (possibly empty), a newline.
        const std::string_view rest = in.rest();
        // A file that ends without a footer is accepted, but one that opens a footer must close
        // it. An empty text leaves footer unset, so the last transition's offset holds from then
        // on.
        if (rest.size() >= 2 && rest[0] == '\n') {
            const auto close = rest.find('\n', 1);
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view text = rest.substr(1, close - 1);
            if (!text.empty()) {
                zone.footer = parsePosixRule(text);
                // A footer that cannot be read rejects the whole zone, rather than leaving wrong
                // offsets after the last transition.
                if (!zone.footer) return std::nullopt;
            }
        }
    }
    return zone;
}

std::int32_t offsetAt(const PosixRule& rule, std::int64_t utcSeconds) {
    if (!rule.daylightOffset) return rule.standardOffset;
    const std::int32_t standard = rule.standardOffset;
    const std::int32_t daylight = *rule.daylightOffset;
    // The year is that of the local date in standard time, not of UTC: 23:00 UTC on 31 December
    // 2030 at +2 hours already takes the dates of 2031.
    const std::int64_t localDay = floorDiv(utcSeconds + standard, kSecondsPerDay);
    const std::int64_t year = engine::civilOfJdn(localDay + engine::kJdnOfUnixEpoch).year;
    // Each change is given in the local time in force just before it, so the start is taken back
    // by the standard offset and the end by the daylight one. For EET-2EEST, 03:00 less 2 hours
    // and 04:00 less 3 hours both give 01:00 UTC.
    const std::int64_t start = ruleDay(rule.start, year) * kSecondsPerDay + rule.start.timeSeconds - standard;
    const std::int64_t end = ruleDay(rule.end, year) * kSecondsPerDay + rule.end.timeSeconds - daylight;
    // The start second already has daylight time and the end second is standard again. A rule such
    // as Dublin's, with its start in October and its end in March, goes to the line below.
    if (start < end) return utcSeconds >= start && utcSeconds < end ? daylight : standard;
    // Southern hemisphere: daylight time runs across the turn of the year.
    return utcSeconds < end || utcSeconds >= start ? daylight : standard;
}

std::int32_t offsetAt(const ZoneRules& zone, std::int64_t utcSeconds) {
    if (zone.transitions.empty() || utcSeconds < zone.transitions.front()) {
        // A zone without transitions may be a bare rule: the lookup in time_zone.cpp builds one
        // from a TZ text with a single offset and the footer.
        if (zone.transitions.empty() && zone.footer) return offsetAt(*zone.footer, utcSeconds);
        // Before the first transition the first type applies; it exists because readHeader refuses
        // a typecnt of 0.
        return zone.offsets.front();
    }
    // Finds the first transition after the instant, so the one before it is in force. With
    // transitions at 100 and 200, second 100 finds the 200 and gives index 0. Earlier instants
    // have returned above, so the subtraction cannot go below zero.
    const auto it = std::upper_bound(zone.transitions.begin(), zone.transitions.end(), utcSeconds);
    const auto index = static_cast<std::size_t>(it - zone.transitions.begin()) - 1;
    // Past the last transition the footer rule takes over; without one the last listed type simply
    // goes on.
    if (it == zone.transitions.end() && zone.footer) return offsetAt(*zone.footer, utcSeconds);
    return zone.offsets[zone.transitionTypes[index]];
}

}  // namespace zenmora::model::tzif
