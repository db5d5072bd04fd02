#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenmora::shell {

// A feed of a few years is some hundred kilobytes; this leaves room for decades.
inline constexpr std::size_t maxCalendarFileBytes = 4 * 1024 * 1024;

// The feeds a page may save, by the name of their kind.
bool isCalendarFileKind(std::string_view kind);

// Why the text cannot be saved as a calendar file, or empty when it can: at most
// maxCalendarFileBytes of UTF-8 in CRLF lines without other control characters (a tab aside),
// each a content line ("NAME[;PARAMS]:VALUE") or its folded continuation, that open with
// BEGIN:VCALENDAR and close with its END, every BEGIN matched by its END.
std::string calendarTextProblem(std::string_view text);

struct SavedFile {
    std::filesystem::path path;  // empty on failure
    std::string error;
};

// Writes the text as a new file in the directory, named after the kind: zenmora-calendar.ics for
// "all", zenmora-calendar-<kind>.ics for the others, and -2, -3 … before the extension while a
// name is taken. Never replaces or follows an existing file or link. Creates the directory when
// it is missing.
SavedFile saveCalendarFile(const std::filesystem::path& directory, std::string_view kind, std::string_view text);

}  // namespace zenmora::shell
