/*
 * Sorts the words after a command into flags, options and positional arguments, and reads whole
 * numbers and dates strictly from text. parseArguments checks names and counts against the
 * command's spec but leaves values as strings, for parseInteger and parseDate to convert. Bad
 * input ends in a UsageError that quotes the offending text or name, whereas asking for an option
 * that was not given just yields an empty optional.
 */
#include "cli/args.hpp"

#include <charconv>

namespace zenmora::cli {

std::optional<std::string> Arguments::option(std::string_view name) const {
    const auto it = options.find(std::string(name));
    if (it == options.end()) return std::nullopt;
    return it->second;
}

Arguments parseArguments(const CommandSpec& spec, const std::vector<std::string>& words) {
    Arguments args;
    args.command = spec.name;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A bare "--", a single dash or a negative number such as "-5" fails this test and counts
        // as positional.
        if (word.size() > 2 && word.rfind("--", 0) == 0) {
            std::string name = word;
            std::optional<std::string> inlineValue;
            // Splits at the first '=', so "--zone=a=b" has the value "a=b", and "--zone=" has an
            // empty value that still counts as given.
            if (const auto eq = word.find('='); eq != std::string::npos) {
                name = word.substr(0, eq);
                inlineValue = word.substr(eq + 1);
            }
            if (spec.flags.count(name)) {
                if (inlineValue) throw UsageError("option " + name + " takes no value");
                args.flags.insert(name);
            } else if (spec.options.count(name)) {
                if (inlineValue) {
                    args.options[name] = *inlineValue;
                } else if (i + 1 < words.size()) {
                    // Takes the next word whatever it looks like, even one starting with "--", and
                    // steps past it so the loop does not read it again. A repeated option keeps
                    // its last value.
                    args.options[name] = words[++i];
                } else {
                    throw UsageError("option " + name + " needs a value");
                }
            } else {
                throw UsageError("unknown option " + name + " for '" + std::string(spec.name) + "'");
            }
        } else {
            args.positional.push_back(word);
        }
    }
    if (args.positional.size() < spec.minPositional) {
        throw UsageError("'" + std::string(spec.name) + "' needs more arguments (see --help)");
    }
    if (args.positional.size() > spec.maxPositional) {
        // Positions count from zero, so this index is the first surplus word.
        throw UsageError("unexpected argument '" + args.positional[spec.maxPositional] + "' for '" +
                         std::string(spec.name) + "'");
    }
    return args;
}

std::int64_t parseInteger(std::string_view text, std::string_view what, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus but no plus sign or spaces. Comparing ptr with end
    // rejects trailing text such as "12x", and a number too large for int64 sets ec, so it gets
    // the same message.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        throw UsageError(std::string(what) + " must be a whole number, not '" + std::string(text) + "'");
    }
    // Both bounds are allowed values.
    if (value < min || value > max) {
        throw UsageError(std::string(what) + " " + std::string(text) + " is outside " + std::to_string(min) +
                         "–" + std::to_string(max));
    }
    return value;
}

engine::CivilDate parseDate(std::string_view text, std::string_view what) {
    const auto date = engine::parseIsoDate(text);
    if (!date) {
        throw UsageError(std::string(what) + " '" + std::string(text) +
                         "' is not a date of the form YYYY-MM-DD that exists");
    }
    return *date;
}

}  // namespace zenmora::cli
