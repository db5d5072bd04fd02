#include "feed/icalendar.hpp"

#include <cstdio>

#include "engine/civil.hpp"

namespace zenmora::feed {

namespace {

constexpr std::size_t kMaxOctets = 75;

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
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n': out += "\\n"; break;
            case '\t': out += c; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) break;
                out += c;
        }
    }
    return out;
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
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year, date.month, date.day);
    return buffer;
}

std::string utcDateTimeValue(std::int64_t instantMs) {
    const std::int64_t days = engine::floorDiv(instantMs, engine::kMillisecondsPerDay);
    const std::int64_t secondOfDay = (instantMs - days * engine::kMillisecondsPerDay) / 1000;
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%sT%02d%02d%02dZ", dateValue(days + engine::kJdnOfUnixEpoch).c_str(),
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60));
    return buffer;
}

}  // namespace zenmora::feed
