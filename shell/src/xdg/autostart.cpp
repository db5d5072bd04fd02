/*
 * Writes, removes and reads the desktop entry that starts the program at login. Enabling first
 * makes sure that the program's path can be expressed in an entry, then creates the directory and
 * puts the file in place by a rename. Querying parses whatever file is there, so an entry edited
 * by the user or by a desktop's settings is judged by its content. An empty directory means that
 * no usable location exists: enabling then fails, disabling succeeds and the query answers false.
 */
#include "shell/src/xdg/autostart.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "shell/src/lib/identity.hpp"
#include "shell/src/lib/text.hpp"

namespace zenmora::shell::xdg {
namespace {

// Carriage returns count as white space, so entries with CRLF line ends are read like the others.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string failure(std::string_view what, const std::filesystem::path& path, const std::error_code& error) {
    return std::string{what} + " " + path.string() + ": " + error.message();
}

}  // namespace

std::string autostartExec(std::string_view program) {
    // A desktop entry is UTF-8 text; desktops skip an entry whose Exec line is not.
    if (!isValidUtf8(program)) return {};
    // Inside the double quotes of an Exec argument '"', '`', '$' and '\' take a backslash; the value
    // as a whole is a string whose own escape doubles every backslash; '%' starts a field code.
    std::string quoted = "\"";
    for (const char c : program) {
        // The cast matters where char is signed: the bytes of a non-ASCII letter would be
        // negative, hence below 0x20, and the path would be refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
        if (c == '"' || c == '`' || c == '$') {
            // Two backslashes and then the character: reading the value as a string leaves one
            // backslash, and reading the quoted argument removes that one.
            quoted += "\\\\";
            quoted += c;
        } else if (c == '\\') {
            // One backslash becomes four: the string level halves them to two, the quoting level
            // to one.
            quoted += "\\\\\\\\";
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    quoted += "\" ";
    quoted += autostartArgument;
    return quoted;
}

// A path that autostartExec refuses would leave the Exec value empty here, so enable() checks the
// path before it calls this.
std::string autostartEntry(std::string_view program) {
    std::string entry = "[Desktop Entry]\nType=Application\nName=";
    entry += productName;
    entry += "\nComment=";
    entry += productDescription;
    entry += "\nExec=";
    entry += autostartExec(program);
    entry += "\nIcon=zenmora\nTerminal=false\nHidden=false\nX-GNOME-Autostart-enabled=true\n";
    return entry;
}

bool isEnabledZenmoraEntry(std::string_view text) {
    bool inEntryGroup = false;
    bool named = false;
    bool switchedOff = false;
    std::istringstream lines{std::string{text}};
    for (std::string line; std::getline(lines, line);) {
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        if (content.front() == '[') {
            // Each group header resets the flag, so a Name inside "[Desktop Action x]" does not
            // count.
            inEntryGroup = content == "[Desktop Entry]";
            continue;
        }
        if (!inEntryGroup) continue;
        const auto equals = content.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(content.substr(0, equals));
        const std::string_view value = trimmed(content.substr(equals + 1));
        // The last Name decides, whereas a Hidden or disabled line, once seen, is not undone by a
        // later one.
        if (key == "Name") named = value == productName;
        if (key == "Hidden" && value == "true") switchedOff = true;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") switchedOff = true;
    }
    return named && !switchedOff;
}

std::filesystem::path autostartDirectory(const char* configHome, const char* home) {
    if (configHome != nullptr && configHome[0] == '/') return std::filesystem::path{configHome} / "autostart";
    if (home != nullptr && home[0] == '/') return std::filesystem::path{home} / ".config" / "autostart";
    return {};
}

Outcome AutostartEntry::enable() {
    if (directory_.empty()) return Outcome::failure("no home directory to keep the autostart entry in");
    // autostartExec returns the same empty text for both kinds of bad path; testing UTF-8 first
    // lets each get its own message.
    if (!isValidUtf8(program_))
        return Outcome::failure("the program's path is not UTF-8 text, which an autostart entry cannot name");
    const std::string exec = autostartExec(program_);
    if (exec.empty())
        return Outcome::failure(
            "the program's path holds a control character, which an autostart entry cannot carry");

    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) return Outcome::failure(failure("could not create", directory_, error));

    // Written beside the entry and renamed over it, so a reader never sees half an entry.
    const std::filesystem::path target = entryPath();
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out{temporary, std::ios::binary | std::ios::trunc};
        out << autostartEntry(program_);
        // Closed before the test, because buffered data may reach the disk only now and a full
        // disk would show up here.
        out.close();
        if (!out) {
            // Taken before the removal below, which may change errno. EIO stands in when the
            // stream failed without setting it.
            const std::error_code writeError{errno ? errno : EIO, std::generic_category()};
            std::filesystem::remove(temporary, error);
            return Outcome::failure(failure("could not write", temporary, writeError));
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        // A separate code, so that removing the temporary file does not overwrite the rename error
        // reported next.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Outcome::failure(failure("could not write", target, error));
    }
    return Outcome::success();
}

Outcome AutostartEntry::disable() {
    if (directory_.empty()) return Outcome::success();
    std::error_code error;
    // Removing a file that does not exist sets no error, so disabling twice succeeds.
    std::filesystem::remove(entryPath(), error);
    if (error) return Outcome::failure(failure("could not remove", entryPath(), error));
    return Outcome::success();
}

// Tells three answers apart: true, false, and nothing when the state could not be found out.
std::optional<bool> AutostartEntry::query(std::string* error) {
    if (directory_.empty()) return false;
    std::error_code status;
    if (!std::filesystem::exists(entryPath(), status)) {
        // No error code here means that the entry is simply absent, which is an ordinary "off".
        if (!status) return false;
        if (error) *error = failure("could not read", entryPath(), status);
        return std::nullopt;
    }
    std::ifstream in{entryPath(), std::ios::binary};
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file marks `text` as failed rather than
    // `in`, so it is parsed as empty text and counts as off.
    if (!in) {
        if (error) *error = "could not read " + entryPath().string();
        return std::nullopt;
    }
    return isEnabledZenmoraEntry(text.str());
}

// Creating the directory is a best effort; the path is returned even when that fails.
std::string AutostartEntry::prepareLocation() {
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::create_directories(directory_, ignored);
    return directory_.string();
}

}  // namespace zenmora::shell::xdg
