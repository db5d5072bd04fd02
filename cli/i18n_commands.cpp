/*
 * Serves the i18n command and settles the text language for the other commands. The first
 * positional argument picks the action: completeness covers the whole language table and returns
 * before a language is needed, while the rest share one translator built through languageOf. Bad
 * arguments leave as a UsageError before anything is added to the output.
 */
#include <cmath>
#include <cstdio>

#include "cli/commands.hpp"
#include "cli/day_text.hpp"
#include "i18n/languages.hpp"
#include "i18n/translator.hpp"

namespace zenmora::cli {

namespace {

std::string supportedCodes() {
    std::string codes;
    for (const auto& language : i18n::languages) codes += (codes.empty() ? "" : ", ") + std::string(language.code);
    return codes;
}

// Hands the code back unchanged, so a caller can check and use it in one expression.
std::string requireLanguage(const std::string& code) {
    if (!i18n::isSupportedLocale(code)) {
        throw UsageError("unsupported language '" + code + "'; the languages are " + supportedCodes());
    }
    return code;
}

// An explicit --lang wins. Without it the i18n actions other than completeness are refused, and
// other commands follow the environment. Reading positional[0] relies on the minimum of one
// argument in the i18n spec below.
std::string languageOf(const Arguments& args) {
    if (const auto code = args.option("--lang")) return requireLanguage(*code);
    if (args.command == "i18n" && args.positional[0] != "completeness") throw UsageError("--lang CODE is needed");
    return environmentLanguage();
}

void runI18n(const Arguments& args, Output& out) {
    const std::string& action = args.positional[0];
    // The counts include the action itself, so expect(3, 3) for plural means a KEY and an N.
    auto expect = [&](std::size_t min, std::size_t max, const char* usage) {
        if (args.positional.size() < min || args.positional.size() > max) {
            throw UsageError(std::string("usage: zenmora-cal i18n ") + usage);
        }
    };
    if (action == "completeness") {
        expect(1, 1, "completeness");
        for (const auto& language : i18n::languages) {
            const auto expected = i18n::expectedKeys(language.code).size();
            const auto missing = i18n::missingKeys(language.code).size();
            char line[160];
            // The percentage is rounded to the nearest whole number, so 0.996 shows as 100 %; the
            // key counts beside it are exact.
            std::snprintf(line, sizeof line, "%s  %3ld %%  %zu of %zu keys  %s%s\n", std::string(language.code).c_str(),
                          std::lround(i18n::completeness(language.code) * 100), expected - missing, expected,
                          std::string(language.native).c_str(), language.draft ? " (draft)" : "");
            out += line;
        }
        return;
    }
    const auto translator = i18n::makeTranslator(languageOf(args));
    if (action == "t") {
        expect(2, 1000, "t KEY [NAME=VALUE …] --lang CODE");
        i18n::Params params;
        for (std::size_t i = 2; i < args.positional.size(); ++i) {
            const std::string& pair = args.positional[i];
            // The first '=' splits the pair: "a=b=c" gives the name a and the value "b=c", "n="
            // gives an empty value, and "=5" is refused.
            const auto eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) throw UsageError("parameter '" + pair + "' is not NAME=VALUE");
            params.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        }
        out += translator.t(args.positional[1], params) + "\n";
    } else if (action == "plural") {
        expect(3, 3, "plural KEY N --lang CODE");
        // Within these bounds each integer converts to double exactly.
        const auto n = parseInteger(args.positional[2], "N", -1000000000, 1000000000);
        out += translator.plural(args.positional[1], static_cast<double>(n)) + "\n";
    } else if (action == "missing") {
        expect(1, 1, "missing --lang CODE");
        for (const auto key : i18n::missingKeys(translator.locale())) {
            out += key;
            out += '\n';
        }
    } else {
        throw UsageError("unknown i18n action '" + action + "'; the actions are t, plural, missing, completeness");
    }
}

}  // namespace

std::string textLanguage(const Arguments& args) { return languageOf(args); }

std::vector<Command> i18nCommands() {
    return {
        {{"i18n", 1, 1000, {}, {"--lang"}},
         "i18n t KEY [NAME=VALUE …] --lang CODE | i18n plural KEY N --lang CODE\n"
         "              | i18n missing --lang CODE | i18n completeness",
         "The translator's view, for the people who maintain the catalogs: the text of a key with\n"
         "placeholders filled, the plural form for N, the keys a language lacks, and how complete\n"
         "each language is.",
         runI18n},
    };
}

}  // namespace zenmora::cli
