// The first and last days the calendar covers, through every command, and the zone the commands
// take from the system.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cli/tests/cli_run.hpp"

namespace zenmora::cli::testing {
namespace {

struct Edge {
    std::string day;          // the first or last supported day
    std::string year, month;  // its Western year and month
    std::string from, to;     // a week of days at that end
    std::vector<std::string> upcoming;  // upcoming days that reach the end
    std::string beforePracticeDay;      // a day whose next practice day lies in the range
};

const Edge kEdges[] = {
    {"0807-01-01", "807", "1", "0807-01-01", "0807-01-07", {"upcoming", "--today", "0807-01-01"}, "0807-01-01"},
    {"3199-12-31", "3199", "12", "3199-12-25", "3199-12-31",
     {"upcoming", "--today", "3199-12-01", "--horizon", "1000000", "--limit", "1000"}, "3199-12-20"},
};

// Every command that takes a date or a year, at one end of the range.
std::vector<std::vector<std::string>> commandsAt(const Edge& e) {
    return {
        {"tibetan", e.day},     {"year", e.year},           {"day", e.day},  {"today", "--today", e.day},
        {"days", e.from, e.to}, {"month", e.year, e.month}, {"week", e.day}, e.upcoming,
        {"eclipses", e.year},   {"title", e.day},           {"title", "--today", e.day},
        {"title", e.day, "--format", "waybar"},             {"next", "--today", e.beforePracticeDay},
        {"feed", "--from", e.year, "--to", e.year, "--eclipses"},
    };
}

// The civil dates in a command's output. Tibetan dates (933-12-14, 3326-10-22) are written
// alike but are no civil dates: the one after the civil date on a line of `tibetan`, and the
// "tibetan" field of its JSON.
std::set<std::string> isoDatesIn(const std::string& text) {
    static const std::regex kTibetanText(R"(((^|\n)\d{4}-\d{2}-\d{2}) \S+)");
    static const std::regex kTibetanField(R"("tibetan":"[^"]*")");
    static const std::regex kIso("(^|[^0-9])([0-9]{4}-[0-9]{2}-[0-9]{2})");
    const std::string civil = std::regex_replace(std::regex_replace(text, kTibetanField, ""), kTibetanText, "$1");
    std::set<std::string> dates;
    for (auto it = std::sregex_iterator(civil.begin(), civil.end(), kIso); it != std::sregex_iterator(); ++it) {
        dates.insert((*it)[2]);
    }
    return dates;
}

// Every command works at both ends of the range, in text and in JSON, and every date it prints
// reads back in.
TEST(CliRange, FirstAndLastDaysThroughEveryCommand) {
    std::set<std::string> printed;
    for (const auto& edge : kEdges) {
        for (const auto& args : commandsAt(edge)) {
            const bool engineOnly = args[0] == "tibetan" || args[0] == "year";
            const bool takesZone = !engineOnly;
            const bool takesLang = !engineOnly && args[0] != "eclipses";
            const bool hasJson = args[0] != "title" && args[0] != "feed";
            for (const bool json : {false, true}) {
                if (json && !hasJson) continue;
                auto run = args;
                if (json) run.push_back("--json");
                if (!json && takesLang) run.insert(run.end(), {"--lang", "en"});
                if (takesZone) run.insert(run.end(), {"--zone", "UTC"});
                std::string line;
                for (const auto& a : run) line += a + " ";
                const auto result = runCli(run);
                EXPECT_EQ(result.status, 0) << line << "\n" << result.err;
                EXPECT_EQ(result.err, "") << line;
                EXPECT_FALSE(result.out.empty()) << line;
                // A title, and the next practice day in words, say the day without its year.
                if (args[0] != "title" && (args[0] != "next" || json)) {
                    EXPECT_NE(result.out.find(edge.year), std::string::npos) << line;
                }
                const auto dates = isoDatesIn(result.out);
                printed.insert(dates.begin(), dates.end());
            }
        }
    }
    EXPECT_TRUE(printed.count("0807-01-01"));
    EXPECT_TRUE(printed.count("0807-01-17"));  // Losar of 934, in the list of its months
    EXPECT_TRUE(printed.count("3199-12-31"));
    for (const auto& date : printed) {
        const auto back = runCli({"tibetan", date});
        EXPECT_EQ(back.status, 0) << date << ": " << back.err;
    }
}

// The Tibetan date of each end converts back to that day.
TEST(CliRange, WesternInvertsTibetanAtBothEnds) {
    for (const auto& edge : kEdges) {
        const auto forward = runCli({"tibetan", edge.day});
        ASSERT_EQ(forward.status, 0) << forward.err;
        // "0807-01-01 933-12-14": year, month, day, with "-leap"/"-main" after a doubled month or day.
        static const std::regex kTibetan(R"(\S+ (\d+)-(\d+)(-leap|-main)?-(\d+)(-leap|-main)?\n)");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(forward.out, m, kTibetan)) << forward.out;
        std::vector<std::string> args{"western", m[1], m[2], m[4]};
        if (m[3] == "-leap") args.push_back("--leap-month");
        if (m[5] == "-leap") args.push_back("--leap-day");
        const auto back = runCli(args);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out.substr(0, 10), edge.day) << back.out;
    }
}

TEST(CliRange, ListsStopAtTheLastDay) {
    const auto week = runCli({"week", "3199-12-28", "--zone", "UTC", "--json"});
    ASSERT_EQ(week.status, 0) << week.err;
    const auto days = linesOf(week.out);
    ASSERT_EQ(days.size(), 5u);  // Monday 3199-12-27 to Friday 3199-12-31
    EXPECT_EQ(days.back().rfind(R"({"iso":"3199-12-31")", 0), 0u) << days.back();

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"upcoming", "--today", "3199-12-31", "--zone", "UTC"},
             {"upcoming", "--today", "3199-11-01", "--horizon", "2147483647", "--limit", "2147483647", "--zone", "UTC"},
         }) {
        const auto result = runCli(args);
        EXPECT_EQ(result.status, 0) << result.err;
        for (const auto& date : isoDatesIn(result.out)) EXPECT_LE(date, "3199-12-31");
    }
    expectRefused({"upcoming", "--horizon", "2147483648"});
}

// The zone comes from TZ when no --zone is given: a POSIX rule is honoured, an unknown name is
// said once and taken as UTC.
TEST(CliZones, SystemZoneFromTz) {
    // The penumbral lunar eclipse of 2027 peaks at 23:12 UTC on 20 February: the 21st at UTC+9.
    const auto japan = runCli({"eclipses", "2027", "--json"}, {"TZ=JST-9"});
    ASSERT_EQ(japan.status, 0) << japan.err;
    EXPECT_EQ(japan.err, "");
    EXPECT_NE(japan.out.find(R"({"iso":"2027-02-21","body":"lunar")"), std::string::npos) << japan.out;

    const auto tokyo = runCli({"eclipses", "2027", "--json"}, {"TZ=:/usr/share/zoneinfo/Asia/Tokyo"});
    EXPECT_EQ(tokyo.out, japan.out);

    const auto unknown = runCli({"eclipses", "2027", "--json"}, {"TZ=Nowhere/Zone"});
    EXPECT_EQ(unknown.status, 0);
    EXPECT_EQ(unknown.err, "zenmora-cal: the system's time zone 'Nowhere/Zone' is unknown; using UTC\n");
    EXPECT_NE(unknown.out.find(R"({"iso":"2027-02-20","body":"lunar")"), std::string::npos) << unknown.out;
    EXPECT_EQ(unknown.out, runCli({"eclipses", "2027", "--json", "--zone", "UTC"}).out);

    // Said once, though a day record asks for the zone more than once; the name is quoted.
    const auto hostile = runCli({"day", "2027-02-20", "--lang", "en"}, {"TZ=Bad\x1b[31m/Zone"});
    EXPECT_EQ(hostile.status, 0);
    EXPECT_EQ(hostile.err, "zenmora-cal: the system's time zone 'Bad\\x1b[31m/Zone' is unknown; using UTC\n");

    // Bad input is still one line on stderr: the remark goes with a run that succeeds.
    const auto bad = runCli({"day", "2027-02-30"}, {"TZ=Nowhere/Zone"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(linesOf(bad.err).size(), 1u) << bad.err;

    // --zone takes the same rules, and still refuses what is neither a zone nor a rule.
    EXPECT_EQ(runCli({"eclipses", "2027", "--json", "--zone", "JST-9"}).out, japan.out);
    expectRefused({"eclipses", "2027", "--zone", "JST"});
}

}  // namespace
}  // namespace zenmora::cli::testing
