/*
 * Checks zenmora-cal from outside: each test starts the built binary through runCli or
 * expectRefused, or forks it itself for the watch, and compares exit status, stdout and stderr.
 * Most expectations are literal calendar dates and texts, so a change in wording, spacing or JSON
 * field order shows up here as much as a change in the calculation. Dates, zones and languages are
 * mostly given as options, which keeps those results independent of the clock and the machine.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "cli/tests/cli_run.hpp"

namespace zenmora::cli::testing {
namespace {

// The cases cover the forms a label can take: a leap day, a leap month, and numbers that jump.
// From 2152-2-4 to 2152-2-6 day 5 is skipped, and from 2151-12-29 to 2152-1-1 day 30 is.
TEST(CliTibetan, OneLinePerCivilDay) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"tibetan", "2025-04-15"}, "2025-04-15 2152-2-18-leap\n"},
        {{"tibetan", "2024-07-06"}, "2024-07-06 2151-6-leap-1\n"},
        {{"tibetan", "2025-02-27", "2025-02-28"}, "2025-02-27 2151-12-29\n2025-02-28 2152-1-1\n"},
        {{"tibetan", "2025-04-02", "2025-04-03"}, "2025-04-02 2152-2-4\n2025-04-03 2152-2-6\n"},
        {{"tibetan", "0807-01-01"}, "0807-01-01 933-12-14\n"},  // the first day the calendar covers
    };
    for (const auto& c : cases) {
        const auto result = runCli(c.args);
        EXPECT_EQ(result.status, 0) << c.args[1];
        EXPECT_EQ(result.out, c.out) << c.args[1];
        EXPECT_EQ(result.err, "");
    }
    // Both ends of a range count, and 2024 is a leap year, hence 366 lines.
    EXPECT_EQ(linesOf(runCli({"tibetan", "2024-01-01", "2024-12-31"}).out).size(), 366u);
}

// The whole line is compared, so the names, order and types of the fields are all fixed. Weekday 2
// is a Tuesday, counting from Monday as 1.
TEST(CliTibetan, JsonLines) {
    const auto result = runCli({"tibetan", "2025-04-15", "--json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              R"({"iso":"2025-04-15","tibetan":"2152-2-18-leap","year":2152,"month":2,"isLeapMonth":false,)"
              R"("isDoubledMonth":false,"date":18,"isLeapDay":true,"isDoubledDay":true,"isSkippedDay":false,)"
              R"("isPreviousSkipped":false,"weekday":2})"
              "\n");
}

TEST(CliYear, MonthsInTimeOrder) {
    const auto result = runCli({"year", "2024"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "Tibetan year 2151, beginning in 2024");
    EXPECT_EQ(lines[1], "The 38. year of the 17. rabjung cycle");
    EXPECT_EQ(lines[2], "Wood Dragon, Male");
    EXPECT_EQ(lines[3], "2151-1       2024-02-10 – 2024-03-10");
    EXPECT_EQ(lines[8], "2151-6-leap  2024-07-06 – 2024-08-04  leap");
    EXPECT_EQ(lines[9], "2151-6-main  2024-08-05 – 2024-09-02  main");

    // The dates stand apart from the longest label too.
    const auto leapEleven = linesOf(runCli({"year", "2029"}).out);
    // Here the leap month is the eleventh, whose label has 12 characters instead of 11. The date
    // column moves from 13 to 14 for the whole listing, so two spaces still follow the longest
    // label.
    ASSERT_EQ(leapEleven.size(), 16u);
    EXPECT_EQ(leapEleven[3], "2156-1        2029-02-14 – 2029-03-14");
    EXPECT_EQ(leapEleven[13], "2156-11-leap  2029-12-06 – 2030-01-03  leap");

    const auto json = runCli({"year", "2025", "--json"});
    EXPECT_NE(json.out.find(R"("rabjung":"The 39. year of the 17. rabjung cycle")"), std::string::npos);
    EXPECT_NE(json.out.find(R"({"month":"2152-1","number":1,"isLeapMonth":false,"isDoubledMonth":false,)"
                            R"("startDate":"2025-02-28","endDate":"2025-03-29"})"),
              std::string::npos);
    // A year that lies wholly within the range still carries the field, with the value 0.
    EXPECT_NE(json.out.find(R"("monthsBeyondRange":0})"), std::string::npos);

    // The Tibetan year 3326 runs into 3200: its last months are counted, not listed.
    const auto last = runCli({"year", "3199"});
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(linesOf(last.out).back(), "and 4 months running past 3199-12-31, the last day the calendar covers");
    EXPECT_NE(runCli({"year", "3199", "--json"}).out.find(R"("monthsBeyondRange":4})"), std::string::npos);
}

// Goes the other way, from Tibetan fields to a civil date. For the doubled day 18, --leap-day
// picks the first of the two and its absence the second. The skipped day 5 is answered with
// 2025-04-02, the same civil date that carries day 4 in the test above.
TEST(CliWestern, CivilDateOfTibetanFields) {
    struct Case {
        std::vector<std::string> args;
        std::string prefix;
    };
    const Case cases[] = {
        {{"western", "2152", "2", "18", "--leap-day"}, "2025-04-15 2152-2-18-leap  doubled day, first of two"},
        {{"western", "2152", "2", "18"}, "2025-04-16 2152-2-18-main  doubled day, second of two"},
        {{"western", "2152", "2", "5"}, "2025-04-02 2152-2-5  skipped"},
        {{"western", "2151", "6", "1", "--leap-month"}, "2024-07-06 2151-6-leap-1"},
        {{"western", "2152", "1", "1"}, "2025-02-28 2152-1-1  the day before is skipped"},
        {{"western", "933", "12", "14"}, "0807-01-01 933-12-14"},  // the first day the calendar covers
    };
    for (const auto& c : cases) {
        const auto result = runCli(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        // Searching with rfind from position 0 can match only at the start, so this asks whether
        // the output begins with the prefix; what follows it is left open.
        EXPECT_EQ(result.out.rfind(c.prefix, 0), 0u) << result.out;
    }
}

// The cases range from no command at all, through wrong counts and unreadable numbers, to values
// just outside the limits: the day before 0807-01-01, the day after 3199-12-31, and the years 806
// and 3200.
TEST(CliErrors, BadInputIsOneLineOnStderrAndStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"tibetan"},
        {"tibetan", "yesterday"},
        {"tibetan", "2025-02-30"},
        {"tibetan", "2025-03-02", "2025-03-01"},
        {"tibetan", "0806-12-31"},
        {"tibetan", "3200-01-01"},
        {"tibetan", "2025-01-01", "--bogus"},
        {"tibetan", "2025-01-01", "2025-01-02", "2025-01-03"},
        {"year", "806"},
        {"year", "3200"},
        {"year", "20x5"},
        {"western", "2152", "13", "1"},
        {"western", "2152", "1", "31"},
        {"western", "2152", "1", "0"},
        {"western", "933", "1", "1"},
        {"western", "2152", "1"},
        {"frobnicate"},
    };
    for (const auto& args : cases) {
        const auto result = expectRefused(args);
        // expectRefused has already checked the status, the empty stdout and the single line; what
        // is left is that the line starts with the program's name.
        EXPECT_EQ(result.err.rfind("zenmora-cal: ", 0), 0u) << result.err;
    }
}

// These fields are well formed but fall outside the civil range. 933-12-13 is the closest case at
// the early end, as 933-12-14 is the first day covered. The message has to name both ends of the
// range.
TEST(CliErrors, ATibetanDateBeyondTheRangeIsRefusedNamingIt) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"western", "3326", "12", "30"}, {"western", "933", "12", "13"}, {"western", "933", "1", "1"}}) {
        const auto result = expectRefused(args);
        EXPECT_NE(result.err.find("0807-01-01 to 3199-12-31"), std::string::npos) << result.err;
    }
}

// Whatever bytes an argument holds, the error stays one line and nothing reaches the terminal raw.
TEST(CliErrors, ControlCharactersAreQuoted) {
    struct Case {
        std::string argument;
        std::string shown;
    };
    // The C1 literal is in two pieces because a hex escape takes in every hex digit after it:
    // written in one, the 3 and 1 of "31m" would become part of \x9b.
    const Case cases[] = {
        {"2025\n-01-01", "'2025\\n-01-01'"},
        {"\x1b[2J\x1b]0;pwned\x07", "'\\x1b[2J\\x1b]0;pwned\\x07'"},
        {"tab\there\r", "'tab\\there\\r'"},
        {"\xc2\x9b" "31m", "'\\xc2\\x9b31m'"},  // C1 control (CSI) in UTF-8
        {"\xff\xfe", "'\\xff\\xfe'"},           // not UTF-8
        {"back\\slash", "'back\\\\slash'"},
        {"ཉི་མ", "'ཉི་མ'"},                       // UTF-8 text passes as it is
    };
    for (const auto& c : cases) {
        const auto result = expectRefused({"tibetan", c.argument});
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
        // The final newline is cut off first, being the one control character a message may hold.
        // The cast matters where char is signed: the bytes of the Tibetan text would be negative
        // there and fail the comparison.
        for (const char byte : result.err.substr(0, result.err.size() - 1)) {
            EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f) << result.err;
        }
    }
}

// Looks for a piece of each command's usage line. The pieces with argument names also fix how
// those arguments are called in the help.
TEST(CliHelp, ExplainsEveryCommand) {
    const auto result = runCli({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* command : {"tibetan FROM", "year WESTERN_YEAR", "western TIB_YEAR", "days FROM TO", "eclipses YEAR",
                                "upcoming", "title", "i18n t KEY"}) {
        EXPECT_NE(result.out.find(command), std::string::npos) << command;
    }
}

// Help comes by name only: elsewhere "help" is an argument like any other.
TEST(CliHelp, OnlyAskedForByName) {
    // One run serves as the reference, so each way of asking must print the same full text, also
    // when it follows a command that would otherwise read its arguments.
    const std::string help = runCli({"--help"}).out;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"help"}, {"-h"}, {"--help"}, {"tibetan", "--help"}, {"day", "2025-01-01", "-h"}}) {
        const auto result = runCli(args);
        EXPECT_EQ(result.status, 0) << args[0];
        EXPECT_EQ(result.out, help) << args[0];
    }
    // In each of these "help" lands in a place with a meaning of its own: a date, an argument
    // after an unknown command, a zone name, a year, an i18n action. It has to be refused there,
    // not answered with the help text.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"tibetan", "help"}, {"frobnicate", "help"}, {"day", "--zone", "help"}, {"year", "help"},
             {"i18n", "help", "--lang", "en"}}) {
        expectRefused(args);
    }
}

// A failed write of stdout is said on stderr, in one line, with a status that is not 0.
TEST(CliOutput, WriteErrorsAreReported) {
    // Each write to /dev/full fails for lack of space. The short outputs meet that only when
    // finish sends the buffer, while the long listing meets it during the run once a chunk is
    // full. Both ways must end in the same message and status 1.
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"tibetan", "2025-01-01"},
        {"days", "2024-01-01", "2024-12-31", "--zone", "UTC", "--json"},  // more than one chunk
        {"i18n", "completeness"},
    };
    for (const auto& args : cases) {
        const auto result = runCli(args, {}, "/dev/full");
        EXPECT_EQ(result.status, 1) << args[0];
        EXPECT_EQ(result.err, "zenmora-cal: cannot write the output: No space left on device\n") << args[0];
    }
}


// One JSON object for each day of a leap year. The first line is compared only up to its weekday,
// and the eclipse field has to be present on every line, with or without an eclipse on that day.
TEST(CliDays, RecordsAsJsonLines) {
    const auto result = runCli({"days", "2024-01-01", "2024-12-31", "--zone", "UTC", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 366u);
    EXPECT_EQ(lines.front().rfind(R"({"iso":"2024-01-01","westernDay":1,"westernMonth":1,"weekday":1,)", 0), 0u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.front(), '{');
        EXPECT_NE(line.find(R"("eclipse":)"), std::string::npos);
    }
}

// A listing of many years is made in blocks on two threads; it holds the same bytes as the years
// listed one by one, at its ends cut in mid-year and at every seam, in JSON and in text.
TEST(CliDays, ALongListingIsItsYearsInOrder) {
    for (const bool json : {true, false}) {
        // A fixed today keeps the runs from depending on the clock, and it lies inside the span,
        // so one of the compared days is today itself.
        std::vector<std::string> options{"--zone", "Asia/Kathmandu", "--today", "2003-06-01", "--lang", "en"};
        if (json) options.push_back("--json");
        // Runs one listing with the shared options and hands back its raw bytes. Joining such
        // pieces can equal the long listing only if a listing has no heading or closing line of
        // its own.
        const auto run = [&](const std::string& from, const std::string& to) {
            std::vector<std::string> args{"days", from, to};
            args.insert(args.end(), options.begin(), options.end());
            const auto result = runCli(args);
            EXPECT_EQ(result.status, 0) << result.err;
            return result.out;
        };
        // The pieces are the end of 1995, the sixteen full years 1996 to 2011, and 2012 up to 1
        // October, which together cover the long span without a gap or an overlap.
        std::string years = run("1995-03-15", "1995-12-31");
        for (int year = 1996; year < 2012; ++year) {
            years += run(std::to_string(year) + "-01-01", std::to_string(year) + "-12-31");
        }
        years += run("2012-01-01", "2012-10-01");
        EXPECT_EQ(run("1995-03-15", "2012-10-01"), years) << (json ? "JSON" : "text");
    }
}

TEST(CliDays, TodayAndZone) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;  // substrings, in order, of the output lines
    };
    // With a limit of 2 and a horizon of 8 days from 28 February, either bound alone leaves the
    // same two days, as the next one, 9 March, is nine days off. The week asked for by its Sunday
    // begins on Monday, 24 February.
    const Case cases[] = {
        {{"day", "2025-02-28", "--today", "2025-02-28", "--zone", "UTC", "--json"},
         {R"("iso":"2025-02-28")", R"("absorbedDay":30)", R"("isToday":true)"}},
        {{"today", "--today", "2025-03-14", "--zone", "Pacific/Kiritimati", "--json"},
         {R"("iso":"2025-03-14")", R"("observances":[{"key":"chotrul","kind":"duchen"},{"key":"full-moon")"}},
        {{"upcoming", "--today", "2025-02-28", "--zone", "UTC"},
         {"2025-02-28", "2025-03-07", "2025-03-09", "2025-03-14", "2025-03-24"}},
        {{"upcoming", "--today", "2025-02-28", "--limit", "2", "--horizon", "8"}, {"2025-02-28", "2025-03-07"}},
        {{"week", "2025-03-02", "--lang", "en"}, {"2025-02-24  Mon", "2025-03-02  Sun"}},
        {{"month", "2024", "2", "--json"}, {R"({"iso":"2024-02-01")", R"({"iso":"2024-02-29")"}},
    };
    for (const auto& c : cases) {
        const auto result = runCli(c.args);
        ASSERT_EQ(result.status, 0) << c.args[0] << ": " << result.err;
        const auto lines = linesOf(result.out);
        // The expected strings are read in two ways. For day and today they are pieces to be found
        // in this order anywhere in the output; for the listings only the first and last are
        // compared, as the beginnings of the first and last lines.
        if (c.args[0] == "day" || c.args[0] == "today") {
            std::size_t at = 0;
            for (const auto& part : c.expected) {
                // Each search starts where the previous piece was found, which enforces the order.
                // After a miss the position is npos, so the pieces that follow are reported as
                // missing too.
                at = result.out.find(part, at);
                EXPECT_NE(at, std::string::npos) << c.args[0] << ": " << part << " in " << result.out;
            }
        } else {
            // February 2024 has 29 days and a week 7. For upcoming the number of expected dates is
            // the number of lines, so the dates in the middle serve only as a count.
            const std::size_t count = c.args[0] == "month" ? 29u : c.args[0] == "week" ? 7u : c.expected.size();
            ASSERT_EQ(lines.size(), count) << c.args[0] << "\n" << result.out;
            EXPECT_EQ(lines.front().find(c.expected.front()), 0u) << lines.front();
            EXPECT_EQ(lines.back().find(c.expected.back()), 0u) << lines.back();
        }
    }
}

// A zone written as a path is refused just like an unknown name. Other cases are an option without
// its value, a negative limit, 29 February in a common year, and an argument too many.
TEST(CliDays, BadInput) {
    const std::vector<std::vector<std::string>> cases = {
        {"day", "2025-02-30"},
        {"day", "--zone", "Nowhere/Zone"},
        {"day", "--zone", "../../../etc/passwd"},
        {"days", "2025-03-02", "2025-03-01"},
        {"days", "2025-03-02"},
        {"month", "2025", "13"},
        {"month", "806", "1"},
        {"week", "someday"},
        {"upcoming", "--limit", "-1"},
        {"upcoming", "--horizon", "many"},
        {"upcoming", "--limit"},
        {"today", "--today", "2025-02-29"},
        {"today", "extra"},
        {"day", "--lunar"},
    };
    for (const auto& args : cases) expectRefused(args);
    // A refusal alone does not show the reason, so the message is checked for the zone as it was
    // typed.
    const auto zone = runCli({"day", "--zone", "Nowhere/Zone"});
    EXPECT_NE(zone.err.find("Nowhere/Zone"), std::string::npos) << "the error names the zone";
}


TEST(CliEclipses, FiledUnderLocalDates) {
    const auto result = runCli({"eclipses", "2027", "--zone", "Europe/Kyiv", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 5u);
    // The prefix ends after the minutes, so the seconds of the peak are not fixed by this test.
    EXPECT_EQ(lines[0].rfind(R"({"iso":"2027-02-06","body":"solar","kind":"annular","peak":"2027-02-06T15:59:)", 0), 0u);
    // Peaks at 23:12 UTC on the 20th: the 21st in Kyiv.
    EXPECT_EQ(lines[1].rfind(R"({"iso":"2027-02-21","body":"lunar","kind":"penumbral","peak":"2027-02-20T23:12:)", 0), 0u);

    // Two years in one listing, both included. In UTC the filed date and the date of the peak are
    // the same, unlike the Kyiv case above.
    const auto utc = runCli({"eclipses", "2024", "2025", "--zone", "UTC"});
    ASSERT_EQ(utc.status, 0);
    const auto text = linesOf(utc.out);
    ASSERT_EQ(text.size(), 8u);
    EXPECT_EQ(text[1].rfind("2024-04-08  solar  total      peak 2024-04-08T18:17:", 0), 0u) << text[1];
}

// The last case has a good year and a good date; it is refused because eclipses does not take
// --today.
TEST(CliEclipses, BadInput) {
    const std::vector<std::vector<std::string>> cases = {
        {"eclipses"}, {"eclipses", "2025", "2024"}, {"eclipses", "twenty"}, {"eclipses", "3200"},
        {"eclipses", "2025", "--zone", "Atlantis/Capital"}, {"eclipses", "2025", "--today", "2025-01-01"},
    };
    for (const auto& args : cases) expectRefused(args);
}


TEST(CliLanguages, TitlesAndTexts) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // "8 ·" is a practice day with no word of its own and "12" an ordinary day. For the
    // translator, a placeholder without a value stays as {n}, and an unknown key comes back as
    // itself with status 0. The number chooses the word form: 5 днів but 21 день in Ukrainian, and
    // 3 дня in Russian.
    const Case cases[] = {
        {{"title", "2025-03-14", "--lang", "en"}, "15 · Chotrul\n"},
        {{"title", "2025-02-28", "--lang", "en"}, "1 · Losar\n"},
        {{"title", "2025-03-09", "--lang", "en"}, "10 · tsok\n"},
        {{"title", "2025-03-07", "--lang", "en"}, "8 ·\n"},
        {{"title", "2025-03-11", "--lang", "en"}, "12\n"},
        {{"title", "2025-03-14", "--lang", "uk"}, "15 · Чотрул\n"},
        {{"i18n", "t", "countdown.inDays", "n=5", "--lang", "uk"}, "за 5 днів\n"},
        {{"i18n", "t", "app.reportsHeld", "--lang", "en"}, "{n} flags saved.\n"},
        {{"i18n", "t", "no.such.key", "--lang", "en"}, "no.such.key\n"},
        {{"i18n", "plural", "countdown.inDays", "21", "--lang", "uk"}, "за 21 день\n"},
        {{"i18n", "plural", "countdown.inDays", "3", "--lang", "ru"}, "через 3 дня\n"},
        {{"i18n", "missing", "--lang", "en"}, ""},
    };
    for (const auto& c : cases) {
        const auto result = runCli(c.args);
        EXPECT_EQ(result.status, 0) << c.args[1] << result.err;
        EXPECT_EQ(result.out, c.out) << c.args[1];
    }
}

TEST(CliLanguages, EveryLanguageIsComplete) {
    const auto result = runCli({"i18n", "completeness"});
    ASSERT_EQ(result.status, 0);
    const auto lines = linesOf(result.out);
    // One line for each of the six languages, so a language added to the table has to be counted
    // here.
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& line : lines) EXPECT_NE(line.find("100 %"), std::string::npos) << line;
}

TEST(CliLanguages, TextFollowsLangOrTheEnvironment) {
    // Giving any environment makes runCli clear the language variables first, so only the ones
    // listed count. From "de_AT:en" the first entry is taken and its region set aside, which gives
    // German.
    const auto german = runCli({"day", "2025-03-05", "--zone", "UTC"}, {"LANGUAGE=de_AT:en", "LANG=C"});
    EXPECT_EQ(german.out.rfind("5. März 2025 · Mittwoch", 0), 0u) << german.out;
    // An explicit --lang wins over the environment.
    const auto english = runCli({"day", "2025-03-05", "--zone", "UTC", "--lang", "en"}, {"LANGUAGE=de"});
    EXPECT_EQ(english.out.rfind("5 March 2025 · Wednesday", 0), 0u) << english.out;
    // Neither pt_BR nor the C locale leads to a supported language, and the text then comes in
    // Ukrainian.
    const auto fallback = runCli({"day", "2025-03-05", "--zone", "UTC"}, {"LANGUAGE=pt_BR", "LANG=C.UTF-8"});
    EXPECT_EQ(fallback.out.rfind("5 березня 2025", 0), 0u) << fallback.out;
}

TEST(CliLanguages, BadLanguageNamesTheSix) {
    // Codes are matched by case, so "EN" is refused. The i18n case without --lang fails for want
    // of a language, while the last two name a good one and so reach the check of N and the check
    // of the action.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"title", "--lang", "xx"}, {"day", "--lang", "EN"}, {"i18n", "t", "page.title"},
             {"i18n", "plural", "countdown.inDays", "many", "--lang", "uk"}, {"i18n", "frobnicate", "--lang", "uk"}}) {
        expectRefused(args);
    }
    EXPECT_NE(runCli({"title", "--lang", "xx"}).err.find("uk, en, es, de, fr, ru"), std::string::npos);
}

TEST(CliStatusBars, TitleAsWaybarJson) {
    struct Case {
        const char* day;
        std::string text;
        std::string tooltipStart;
        std::string classAndAlt;
    };
    // The doubled backslash puts a backslash and an n into the expected text: the tooltip's line
    // break has to appear as a JSON escape, which also keeps the object on one line.
    const Case cases[] = {
        {"2025-03-14", "15 · Chotrul", "14 March 2025 · Friday\\nTibetan date: ",
         R"("class":"festival","alt":"chotrul"})"},
        {"2025-03-09", "10 · tsok", "9 March 2025 · Sunday\\nTibetan date: ", R"("class":"practice","alt":"tsog"})"},
        {"2025-03-07", "8 ·", "7 March 2025 · Friday\\nTibetan date: ", R"("class":"practice","alt":"practice"})"},
        {"2025-03-11", "12", "11 March 2025 · Tuesday\\nTibetan date: ", R"("class":"plain","alt":"plain"})"},
    };
    for (const auto& c : cases) {
        // Adds the day to every failure message inside the loop, including those of the assertions
        // that name no case.
        SCOPED_TRACE(c.day);
        const auto result = runCli({"title", c.day, "--format", "waybar", "--lang", "en", "--zone", "UTC"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.rfind(R"({"text":")" + c.text + R"(","tooltip":")" + c.tooltipStart, 0), 0u) << result.out;
        // class and alt have to close the object, so a field added after them fails here.
        EXPECT_TRUE(result.out.ends_with(c.classAndAlt + "\n")) << result.out;
        EXPECT_EQ(linesOf(result.out).size(), 1u);
    }
    // On a practice day the tooltip names the one after it: the search starts from tomorrow, and
    // from 14 to 24 March is 10 days. The raw string below needs the delimiter x because its text
    // contains a parenthesis followed by a quote.
    const auto chotrul = runCli({"title", "--today", "2025-03-14", "--format", "waybar", "--lang", "en"});
    EXPECT_NE(chotrul.out.find(R"x(\nComing up: 24 March — Dakini Day (in 10 days)")x"), std::string::npos)
        << chotrul.out;
    EXPECT_EQ(runCli({"title", "2025-03-14", "--format", "text", "--lang", "en"}).out, "15 · Chotrul\n");
}

TEST(CliStatusBars, NextPracticeDay) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Unlike the tooltip, next counts today itself, so on 14 March it answers "(today)". The kind
    // narrows the search: from 13 March the nearest tsog day is the 24th, 11 days on, and from 15
    // March the nearest festival is 11 June, 88 days on.
    const Case cases[] = {
        {{"next", "--today", "2025-03-13", "--lang", "en"},
         "14 March — Chotrul Düchen · Full Moon — Buddha Amitābha (tomorrow)\n"},
        {{"next", "--today", "2025-03-14", "--lang", "en"},
         "14 March — Chotrul Düchen · Full Moon — Buddha Amitābha (today)\n"},
        {{"next", "--today", "2025-03-13", "--kind", "tsog", "--lang", "uk"}, "24 березня — День дакінь (за 11 днів)\n"},
        {{"next", "--today", "2025-03-15", "--kind", "festivals", "--lang", "en"},
         "11 June — Saga Dawa Düchen (in 88 days)\n"},
    };
    for (const auto& c : cases) {
        const auto result = runCli(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
    const auto json = runCli({"next", "--today", "2025-03-15", "--kind", "festivals", "--json", "--zone", "UTC"});
    EXPECT_EQ(json.out.rfind(R"({"iso":"2025-06-11",)", 0), 0u) << json.out;
    // Past the last festival the calendar covers there is nothing to name.
    EXPECT_NE(expectRefused({"next", "--today", "3199-12-20", "--kind", "festivals"}).err.find("no day"),
              std::string::npos);
}

TEST(CliStatusBars, FeedSpanDefaultsToThisYearAndTheNextTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string firstStart;
        std::string lastStart;
    };
    // Without --to the feed runs two years past its first year: 2025 gives 2027, and 2030 gives
    // 2032. From 3199 it stops at 3199, the last year covered. With --to alone it still begins in
    // the year of today.
    const Case cases[] = {
        {{"feed", "--today", "2025-06-01"}, "20250107", "20271227"},
        {{"feed", "--today", "2025-06-01", "--from", "2030"}, "20300103", "20321231"},
        {{"feed", "--today", "2025-06-01", "--from", "3199"}, "31990104", "31991224"},
        {{"feed", "--today", "2025-06-01", "--to", "2025", "--kind", "festivals"}, "20250228", "20251111"},
    };
    for (const auto& c : cases) {
        const auto result = runCli(c.args);
        ASSERT_EQ(result.status, 0) << result.err;
        std::vector<std::string> starts;
        for (const auto& line : linesOf(result.out)) {
            // The prefix is 19 characters long and the date after it 8, so the copy also leaves
            // out the carriage return that linesOf keeps at the end of each line.
            if (line.rfind("DTSTART;VALUE=DATE:", 0) == 0) starts.push_back(line.substr(19, 8));
        }
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.front(), c.firstStart) << c.args.back();
        EXPECT_EQ(starts.back(), c.lastStart) << c.args.back();
    }
    // The stamp is taken from --today and not from the clock, so the feed can be compared. The
    // zone is fixed to UTC to make local noon 120000Z, and the line ends are the CR LF that
    // iCalendar asks for.
    const auto stamped = runCli({"feed", "--today", "2025-06-01", "--zone", "UTC", "--kind", "festivals"});
    EXPECT_NE(stamped.out.find("\r\nDTSTAMP:20250601T120000Z\r\n"), std::string::npos) << "local noon of --today";
}

TEST(CliStatusBars, BadInput) {
    // The watch cases must be refused at once, because runCli waits for the process without a time
    // limit. A watch cannot be joined with a date or with --today, and a bad zone has to be
    // noticed before the watching starts.
    const std::vector<std::vector<std::string>> cases = {
        {"feed", "--kind", "monthly"},
        {"feed", "--kind", "ALL"},
        {"feed", "--from", "806"},
        {"feed", "--to", "3200"},
        {"feed", "--from", "2026", "--to", "2025"},
        {"feed", "--from", "twenty"},
        {"feed", "--lang", "xx"},
        {"feed", "2025"},
        {"next", "--kind", "monthly"},
        {"next", "tomorrow"},
        {"next", "--today", "3200-01-01"},
        {"title", "--format", "i3bar"},
        {"title", "2025-03-01", "--watch"},
        {"title", "--watch", "--today", "2025-03-01"},
        {"title", "--watch", "--zone", "Nowhere/Zone"},
    };
    for (const auto& args : cases) expectRefused(args);
}

// The watch sleeps until midnight; a bar that goes away must not leave it behind.
TEST(CliStatusBars, WatchWritesAtOnceAndEndsWithItsReader) {
    // The pipe stands in for a status bar. runCli cannot be used here, as it waits for the process
    // to end before it reads the output.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Once the pipe is stdout, the child closes both original ends. Left open, the read end
        // would make the child a reader of its own pipe, and writing would not fail after the
        // parent had gone.
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(ZM_CLI_PATH, ZM_CLI_PATH, "title", "--watch", "--format", "waybar", "--lang", "en", "--zone", "UTC",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent gives up its write end, so that a child that dies early brings an end of file and
    // the loop below stops instead of blocking.
    close(pipeFds[1]);
    std::string first;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') first += c;
    // The first line has to arrive while the process goes on running, so the watch must send it
    // out without waiting for a chunk to fill or for its own end.
    EXPECT_EQ(first.rfind(R"({"text":")", 0), 0u) << first;
    EXPECT_NE(first.find(R"("class":")"), std::string::npos) << first;
    // This was the last read end, so closing it is what the bar's going away looks like to the
    // watch.
    close(pipeFds[0]);
    // A generous bound only against hanging the run: the watch should end at once.
    int status = 0;
    pid_t done = 0;
    // With WNOHANG waitpid returns 0 as long as the child runs. 600 rounds of 100 ms make a bound
    // of about a minute.
    for (int i = 0; i < 600 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i) usleep(100000);
    if (done == 0) {
        // The child is killed and reaped before the failure is declared, since FAIL leaves the
        // test at once and would leave the process behind.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the watch went on after its reader had gone";
    }
    // Both endings are accepted: an exit of its own with whatever status, or death by SIGPIPE.
    // Another signal, such as that of a crash, fails the test.
    EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE)) << status;
}

}  // namespace
}  // namespace zenmora::cli::testing
