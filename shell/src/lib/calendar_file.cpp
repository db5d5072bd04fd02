/*
 * Checks a calendar text a page sent and writes it to a new file. calendarTextProblem walks the
 * text line by line, lets lineProblem judge the characters and the start of each line, and keeps
 * the open components on a stack. saveCalendarFile does not look at the text, so its caller must
 * run that check first; it tries numbered names until one is free. Both report trouble as a text
 * that is empty on success.
 */
#include "shell/src/lib/calendar_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "shell/src/lib/message.hpp"
#include "shell/src/lib/text.hpp"

namespace zenmora::shell {
namespace {

constexpr std::array<std::string_view, 3> calendarFileKinds{"all", "tsog", "festivals"};
constexpr int maxFileNumber = 999;
constexpr std::size_t maxNesting = 8;

// JSON writes the two bytes of a CRLF as the four characters \r\n, so each line grows by two
// bytes. The extra quarter covers lines that average eight bytes with their ends: 393216 + 98304 =
// 491520 bytes must stay below the message bound.
static_assert(maxCalendarFileBytes + maxCalendarFileBytes / 4 < maxMessageBytes,
              "a calendar file, its line ends escaped, must fit in a page's message");

bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::string upper(std::string_view text) {
    std::string out{text};
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Why the line (without its CRLF) is not a content line or a continuation, or empty.
std::string lineProblem(std::string_view line, std::size_t number) {
    const std::string where = "line " + std::to_string(number);
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) return where + " holds a control character";
        const Utf8Step step = decodeUtf8(line, i);
        if (!step.codePoint) return where + " is not UTF-8";
        i += step.length;
    }
    // A folded continuation carries on the line before it, so it needs no name of its own.
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) return {};
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && isNameCharacter(line[nameEnd])) ++nameEnd;
    // An empty line fails here too, since its name has length zero.
    if (nameEnd == 0 || nameEnd == line.size() || (line[nameEnd] != ':' && line[nameEnd] != ';')) {
        return where + " is not a content line";
    }
    return {};
}

// "all" with 1 gives zenmora-calendar.ics; "tsog" with 2 gives zenmora-calendar-tsog-2.ics.
std::string fileNameFor(std::string_view kind, int number) {
    std::string name = "zenmora-calendar";
    if (kind != "all") {
        name += '-';
        name += kind;
    }
    if (number > 1) name += "-" + std::to_string(number);
    return name + ".ics";
}

std::string errnoText() { return std::strerror(errno); }

// Writes everything or reports why not.
bool writeAll(int fd, std::string_view text) {
    // write may take only part of the text, so the loop goes on with the rest; a signal that
    // interrupts it is no failure.
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool isCalendarFileKind(std::string_view kind) {
    for (const std::string_view known : calendarFileKinds) {
        if (kind == known) return true;
    }
    return false;
}

std::string calendarTextProblem(std::string_view text) {
    if (text.size() > maxCalendarFileBytes) {
        return "the calendar is larger than " + std::to_string(maxCalendarFileBytes) + " bytes";
    }
    if (!text.starts_with("BEGIN:VCALENDAR\r\n")) return "the text does not begin with BEGIN:VCALENDAR";
    if (!text.ends_with("\r\n")) return "the text does not end with a line end";

    std::vector<std::string> open;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        // Always finds a line end, because the text was just seen to end with CRLF; the last step
        // therefore lands exactly on text.size().
        const std::size_t end = text.find("\r\n", start);
        const std::string_view line = text.substr(start, end - start);
        ++number;
        if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos) {
            return "line " + std::to_string(number) + " ends without CRLF";
        }
        if (std::string problem = lineProblem(line, number); !problem.empty()) return problem;
        if (open.empty() && number > 1) return "line " + std::to_string(number) + " follows END:VCALENDAR";
        const std::string name = upper(line.substr(0, line.find(':')));
        if (name == "BEGIN") {
            // Tested before the push, so eight components may be open at once and a ninth is
            // refused.
            if (open.size() == maxNesting) return "components nest too deeply";
            open.push_back(upper(line.substr(6)));
        } else if (name == "END") {
            // An END must name the innermost open component. substr(4) skips "END:", as substr(6)
            // skips "BEGIN:" above.
            if (open.empty() || open.back() != upper(line.substr(4))) {
                return "line " + std::to_string(number) + " ends a component that is not open";
            }
            open.pop_back();
        }
        start = end + 2;
    }
    if (!open.empty()) return "the calendar ends before END:" + open.back();
    return {};
}

SavedFile saveCalendarFile(const std::filesystem::path& directory, std::string_view kind, std::string_view text) {
    if (!isCalendarFileKind(kind)) return {{}, "no calendar of the kind " + std::string{kind}};
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return {{}, "cannot make the folder " + directory.string() + ": " + error.message()};
    for (int number = 1; number <= maxFileNumber; ++number) {
        const std::filesystem::path path = directory / fileNameFor(kind, number);
        // O_EXCL refuses an existing name, links included, so nothing is replaced or followed.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            // Only a taken name moves on to the next number; another error, such as a missing
            // permission, would meet the next name too.
            if (errno == EEXIST) continue;
            return {{}, "cannot write " + path.string() + ": " + errnoText()};
        }
        const bool written = writeAll(fd, text);
        // Kept before close, which may overwrite errno.
        const std::string writeError = written ? std::string{} : errnoText();
        // close can still report a failed write, so the file counts as saved only when it
        // succeeds.
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            const std::string reason = written ? errnoText() : writeError;
            ::unlink(path.c_str());
            return {{}, "cannot write " + path.string() + ": " + reason};
        }
        return {path, {}};
    }
    return {{}, "no free name for the calendar file in " + directory.string()};
}

}  // namespace zenmora::shell
