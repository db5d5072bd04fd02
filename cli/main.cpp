// zenmora-cal: the calendar core on the command line, as text or JSON lines.
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/eclipse_catalogue.hpp"

namespace {

using zenmora::cli::Command;

// The order of the groups is the order of the help text. findCommand takes the first match, so if
// two specs shared a name, the earlier group would win.
std::vector<Command> allCommands() {
    std::vector<Command> commands = zenmora::cli::engineCommands();
    // The returned vector lives until its loop ends, so its commands can be moved out instead of
    // copied.
    for (auto& command : zenmora::cli::dayCommands()) commands.push_back(std::move(command));
    for (auto& command : zenmora::cli::eclipseCommands()) commands.push_back(std::move(command));
    for (auto& command : zenmora::cli::feedCommands()) commands.push_back(std::move(command));
    for (auto& command : zenmora::cli::i18nCommands()) commands.push_back(std::move(command));
    return commands;
}

std::string helpText(const std::vector<Command>& commands) {
    std::string text =
        "zenmora-cal — the Tibetan calendar (Phugpa) on the command line\n\n"
        "Usage: zenmora-cal COMMAND [ARGUMENTS] [OPTIONS]\n\n"
        "Dates are ISO dates (YYYY-MM-DD) of the years 807–3199. Bad input prints one line on\n"
        "stderr and exits with status 2; output that cannot be written, with status 1.\n\n"
        "Commands:\n";
    for (const auto& command : commands) {
        text += "\n  zenmora-cal ";
        text += command.usage;
        text += "\n";
        std::string_view summary = command.summary;
        // Indents each line of the summary. On the last line find returns npos, so substr takes
        // the rest and the empty view ends the loop; a summary ending in a newline adds no blank
        // line.
        while (!summary.empty()) {
            const auto end = summary.find('\n');
            text += "      ";
            text += summary.substr(0, end);
            text += "\n";
            summary = end == std::string_view::npos ? std::string_view{} : summary.substr(end + 1);
        }
    }
    text +=
        "\nOptions:\n"
        "  --json          one JSON object per line, camelCase fields\n"
        "  --zone NAME     the IANA time zone (or a POSIX TZ rule such as JST-9) that decides today\n"
        "                  and eclipse dates (default: the system's zone, from TZ or /etc/localtime)\n"
        "  --today DATE    take DATE as today\n"
        "  --lang CODE     the language of the text: uk, en, es, de, fr or ru (default: the one\n"
        "                  the environment prefers)\n"
        "  --help, -h      this text (also: zenmora-cal help)\n";
    return text;
}

// The pointer leads into the caller's vector and holds only while that vector lives unchanged;
// null means no such command.
const Command* findCommand(const std::vector<Command>& commands, std::string_view name) {
    for (const auto& command : commands) {
        if (command.spec.name == name) return &command;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using zenmora::cli::Output;
    using zenmora::cli::UsageError;
    using zenmora::cli::WriteError;
    using zenmora::cli::say;

    // Before any eclipse is looked up, and before a listing starts its second thread.
    zenmora::model::installEclipseCatalogue(&zenmora::cli::builtEclipseCatalogue());
    const std::vector<std::string> words(argv + 1, argv + argc);
    const auto commands = allCommands();
    Output out(STDOUT_FILENO);
    try {
        if (words.empty()) throw UsageError("no command given; see zenmora-cal --help");
        // Help is asked for by name: --help or -h anywhere, or help as the command. Elsewhere
        // "help" is an argument like any other, and refused like any other that does not fit.
        const bool help = words[0] == "help" || std::any_of(words.begin(), words.end(), [](const std::string& word) {
                              // This is settled before the command is looked up, so even an
                              // unknown command followed by --help prints the help.
                              return word == "--help" || word == "-h";
                          });
        if (help) {
            out += helpText(commands);
        } else {
            const Command* command = findCommand(commands, words[0]);
            if (!command) throw UsageError("unknown command '" + words[0] + "'; see zenmora-cal --help");
            // Parsing comes before run, so arguments that do not fit the spec are refused before
            // the command can write anything.
            const auto args = zenmora::cli::parseArguments(
                command->spec, std::vector<std::string>(words.begin() + 1, words.end()));
            command->run(args, out);
        }
        // Output shorter than a chunk is first written here, so this call must stay inside the try
        // for a full disk to be reported, and before the remarks and the status 0.
        out.finish();
        zenmora::cli::sayRemarks();
        return 0;
    } catch (const WriteError& error) {
        // This handler has to precede the general one: WriteError is a std::runtime_error and
        // would otherwise end with status 2.
        say(std::string("cannot write the output: ") + error.what());
        return 1;
    } catch (const std::exception& error) {
        // Drops the text still collected, so a failure before the first full chunk leaves stdout
        // empty; chunks already written stay.
        out.discard();
        say(error.what());
        return 2;
    }
}
