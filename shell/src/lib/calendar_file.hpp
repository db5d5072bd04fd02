#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenmora::shell {

// The page's feed of three years is some hundred kilobytes (in Cyrillic); this leaves room for
// longer ones, and the message that carries it, its line ends escaped, within the shell's bound on messages.
inline constexpr std::size_t maxCalendarFileBytes = 384 * 1024;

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
