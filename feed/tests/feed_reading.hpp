// Reads a feed back in the tests: logical lines unfolded, and each event's properties by name
// (parameters included, as in "DTSTART;VALUE=DATE").
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zenmora::feed::testing {

// Splits at CRLF and undoes the folding. Text after the last CRLF is not returned, so an
// unterminated last line goes missing from the result.
inline std::vector<std::string> logicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        // Just the one folding space is removed; a second space belongs to the value. A leading
        // space on the very first line has nothing to join and is kept.
        if (!line.empty() && line.front() == ' ' && !lines.empty()) {
            lines.back() += line.substr(1);
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}

using Properties = std::map<std::string, std::string>;

inline std::vector<Properties> eventsOf(const std::string& text) {
    std::vector<Properties> events;
    bool inside = false;
    for (const auto& line : logicalLines(text)) {
        if (line == "BEGIN:VEVENT") {
            events.emplace_back();
            inside = true;
        } else if (line == "END:VEVENT") {
            inside = false;
        } else if (inside) {
            // The first colon ends the name, so "DESCRIPTION:Losar: a note" keeps its second colon
            // in the value. A name repeated within an event overwrites the earlier value.
            const auto colon = line.find(':');
            events.back()[line.substr(0, colon)] = line.substr(colon + 1);
        }
    }
    return events;
}

}  // namespace zenmora::feed::testing
