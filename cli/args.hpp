// Command-line arguments of zenmora-cal: a command, its positional arguments and its options.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/civil.hpp"

namespace zenmora::cli {

// Bad input: one line on stderr, status 2, nothing on stdout.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandSpec {
    std::string_view name;
    std::size_t minPositional = 0;
    std::size_t maxPositional = 0;
    std::set<std::string_view> flags;    // --json, --leap-month …
    std::set<std::string_view> options;  // --zone NAME, --limit N …
};

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::set<std::string> flags;
    std::map<std::string, std::string> options;

    bool has(std::string_view flag) const { return flags.count(std::string(flag)) > 0; }
    std::optional<std::string> option(std::string_view name) const;
};

// Checks the words after the command against its spec; throws UsageError naming the problem.
Arguments parseArguments(const CommandSpec& spec, const std::vector<std::string>& words);

// Strict readers: the whole text must be the value, or UsageError says what was expected.
std::int64_t parseInteger(std::string_view text, std::string_view what, std::int64_t min, std::int64_t max);
engine::CivilDate parseDate(std::string_view text, std::string_view what);

}  // namespace zenmora::cli
