#include "feed/icalendar.hpp"


#include "engine/civil.hpp"

namespace zenmora::feed {

namespace {

constexpr std::size_t kMaxOctets = 75;

// A whole number ≥ 0 in at least `width` decimal digits. A feed writes several per event, so
// this stays clear of the formatted-output machinery.
void appendDigits(std::string& out, int value, int width) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 12);
    for (int pad = count; pad < width; ++pad) out += '0';
    while (count > 0) out += digits[--count];
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where a physical line that starts at `start` and may hold `room` octets ends: at the last
// character boundary within the room.
std::size_t foldEnd(std::string_view line, std::size_t start, std::size_t room) {
    std::size_t end = start + room;
    if (end >= line.size()) return line.size();
    // A UTF-8 sequence is at most four octets, so this stays inside the line unless the text is
    // not UTF-8 at all; then the cut falls where the room ends.
    std::size_t boundary = end;
    while (boundary > start && isContinuationByte(line[boundary])) --boundary;
    return boundary > start ? boundary : end;
}

}  // namespace

std::string escapeText(std::string_view text) {
    // Most texts hold none of these, so whole runs between them are copied at once.
    const auto special = [](char c) {
        const auto octet = static_cast<unsigned char>(c);
        return c == '\\' || c == ';' || c == ',' || (octet < 0x20 && c != '\t') || octet == 0x7F;
    };
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t start = 0;
    for (;;) {
        std::size_t at = start;
        while (at < text.size() && !special(text[at])) ++at;
        out.append(text.substr(start, at - start));
        if (at == text.size()) return out;
        switch (text[at]) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\r':
                if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
                out += "\\n";
                break;
            case '\n': out += "\\n"; break;
            default: break;  // other control characters cannot stand in TEXT
        }
        start = at + 1;
    }
}

void appendContentLine(std::string& out, std::string_view line) {
    std::size_t start = 0;
    std::size_t end = foldEnd(line, start, kMaxOctets);
    out.append(line.substr(start, end - start));
    out += "\r\n";
    while (end < line.size()) {
        start = end;
        end = foldEnd(line, start, kMaxOctets - 1);  // the leading space counts
        out += ' ';
        out.append(line.substr(start, end - start));
        out += "\r\n";
    }
}

std::string dateValue(std::int64_t jdn) {
    const engine::CivilDate date = engine::civilOfJdn(jdn);
    std::string text;
    text.reserve(8);
    appendDigits(text, date.year, 4);
    appendDigits(text, date.month, 2);
    appendDigits(text, date.day, 2);
    return text;
}

std::string utcDateTimeValue(std::int64_t instantMs) {
    const std::int64_t days = engine::floorDiv(instantMs, engine::kMillisecondsPerDay);
    const auto secondOfDay = static_cast<int>((instantMs - days * engine::kMillisecondsPerDay) / 1000);
    std::string text = dateValue(days + engine::kJdnOfUnixEpoch);
    text += 'T';
    appendDigits(text, secondOfDay / 3600, 2);
    appendDigits(text, secondOfDay / 60 % 60, 2);
    appendDigits(text, secondOfDay % 60, 2);
    text += 'Z';
    return text;
}

}  // namespace zenmora::feed
