// zenmora-cal: the calendar core on the command line, as text or JSON lines.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.hpp"

namespace {

using zenmora::cli::Command;

std::vector<Command> allCommands() {
    std::vector<Command> commands = zenmora::cli::engineCommands();
    for (auto& command : zenmora::cli::dayCommands()) commands.push_back(std::move(command));
    for (auto& command : zenmora::cli::eclipseCommands()) commands.push_back(std::move(command));
    for (auto& command : zenmora::cli::i18nCommands()) commands.push_back(std::move(command));
    return commands;
}

std::string helpText(const std::vector<Command>& commands) {
    std::string text =
        "zenmora-cal — the Tibetan calendar (Phugpa) on the command line\n\n"
        "Usage: zenmora-cal COMMAND [ARGUMENTS] [OPTIONS]\n\n"
        "Dates are ISO dates (YYYY-MM-DD) of the years 807–3199. Bad input prints one line on\n"
        "stderr and exits with status 2.\n\nCommands:\n";
    for (const auto& command : commands) {
        text += "\n  zenmora-cal ";
        text += command.usage;
        text += "\n";
        std::string_view summary = command.summary;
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
        "  --zone NAME     the IANA time zone that decides today and eclipse dates (default: the\n"
        "                  system's zone)\n"
        "  --today DATE    take DATE as today\n"
        "  --lang CODE     the language of the text: uk, en, es, de, fr or ru (default: the one\n"
        "                  the environment prefers)\n"
        "  --help          this text\n";
    return text;
}

int fail(const std::string& message) {
    std::cerr << "zenmora-cal: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    const auto commands = allCommands();
    if (words.empty()) return fail("no command given; see zenmora-cal --help");
    for (const auto& word : words) {
        if (word == "--help" || word == "-h" || word == "help") {
            std::cout << helpText(commands);
            return 0;
        }
    }
    for (const auto& command : commands) {
        if (command.spec.name != words[0]) continue;
        std::string out;
        try {
            const auto args = zenmora::cli::parseArguments(
                command.spec, std::vector<std::string>(words.begin() + 1, words.end()));
            command.run(args, out);
        } catch (const std::exception& error) {
            return fail(error.what());
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return fail("unknown command '" + words[0] + "'; see zenmora-cal --help");
}
