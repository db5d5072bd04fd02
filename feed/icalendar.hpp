// iCalendar (RFC 5545) text: content lines folded at 75 octets, TEXT values escaped, dates and
// UTC instants in the format's own forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zenmora::feed {

// A TEXT value (RFC 5545, 3.3.11): backslash, semicolon and comma escaped, a line end (CRLF, CR
// or LF) written as \n. Other control characters cannot stand in TEXT and are left out.
std::string escapeText(std::string_view text);

// Appends one content line ending in CRLF, folded (3.1) so that no physical line holds more than
// 75 octets before its CRLF; a continuation line starts with one space. A fold never falls inside
// a UTF-8 sequence, so every physical line is valid UTF-8 on its own.
void appendContentLine(std::string& out, std::string_view line);

// A DATE value (3.3.4) of a civil day: YYYYMMDD, the year in four digits.
std::string dateValue(std::int64_t jdn);

// A DATE-TIME value in UTC (3.3.5, form 2) of an instant in milliseconds since 1970-01-01 UTC,
// to the second: YYYYMMDDTHHMMSSZ.
std::string utcDateTimeValue(std::int64_t instantMs);

}  // namespace zenmora::feed
