// The page's calendar feed saved through the shell: a fixed name in the download folder, checked
// text, nothing replaced, and only the main window may ask.
#include "shell/src/lib/calendar_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/src/lib/commands.hpp"
#include "shell/tests/fakes.hpp"

namespace zenmora::shell {
namespace {

using namespace testing;
using nlohmann::json;
namespace fs = std::filesystem;

// Holds what a checker could trip over: Cyrillic and Tibetan UTF-8, an escaped \n that stays two
// characters, and a line starting with a space, which iCalendar reads as a continuation of the
// line before. The text must end in exactly END:VCALENDAR and CRLF, because the oversize case
// further down cuts off those 15 bytes.
const std::string validCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Zenmora//Phugpa Tibetan calendar//UK\r\n"
    "X-WR-CALNAME:Тибетський календар — дні цоґу\r\n"
    "BEGIN:VEVENT\r\nUID:20250309-guru-rinpoche@zenmora\r\nDTSTART;VALUE=DATE:20250309\r\n"
    "SUMMARY:День Ґуру Рінпоче\r\nDESCRIPTION:Цоґ — підношення ганачакри\\nТибетська дата: \xE0\xBC\xA1\xE0\xBC\xA0 10\r\n"
    " \xC2\xB7 folded\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// Binary mode keeps each CRLF as it was written, so callers can compare whole files byte for byte.
// A file that cannot be opened yields an empty string rather than an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives every test its own temporary root with the fake platform's download folder set inside it.
// Saves go through CommandHandler, and the tests then compare the answer with the files on disk
// and with the paths recorded in platform.opened.
class CalendarFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array. If it fails, the ASSERT leaves SetUp and the test body is skipped.
        char pattern[] = "/tmp/zm-calendar-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Only the path is set here. The folder does not exist yet, so the first save has to
        // create it.
        platform.downloads = (root / "Downloads").string();
    }
    void TearDown() override { fs::remove_all(root); }

    Answer save(std::string_view kind, const std::string& text, WindowLabel sender = WindowLabel::main) {
        return handler.handle(sender, "save_calendar_file", json{{"kind", kind}, {"text", text}});
    }
    // A missing folder counts as empty, because directory_iterator would throw on it. Directory
    // order is unspecified, hence the sort.
    std::vector<std::string> filesInDownloads() const {
        std::vector<std::string> names;
        if (!fs::exists(platform.downloads)) return names;
        for (const auto& entry : fs::directory_iterator(platform.downloads)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    FakeClock clock;
    FakePlatform platform{clock};
    FakeAutostart autostart;
    EventRelay relay;
    // Members are constructed in declaration order, so the platform, autostart and clock must stay
    // above the shell, and the shell and relay above the handler.
    Shell shell{platform, autostart, clock, {"/usr/bin/zenmora"}};
    CommandHandler handler{shell, relay};
};

TEST_F(CalendarFile, SavedUnderTheKindsNameAndOpened) {
    struct Case {
        const char* kind;
        const char* name;
    };
    for (const Case c : {Case{"all", "zenmora-calendar.ics"}, Case{"tsog", "zenmora-calendar-tsog.ics"},
                         Case{"festivals", "zenmora-calendar-festivals.ics"}}) {
        SCOPED_TRACE(c.kind);
        const Answer answer = save(c.kind, validCalendar);
        ASSERT_TRUE(answer.ok) << answer.error;
        EXPECT_EQ(answer.value, true);
        const fs::path path = fs::path{platform.downloads} / c.name;
        EXPECT_EQ(readFile(path), validCalendar);
        // The list of opened paths grows over the three cases, so the path of this save is the
        // last one. The ASSERT guards back(), which is undefined on an empty vector.
        ASSERT_FALSE(platform.opened.empty());
        EXPECT_EQ(platform.opened.back(), path.string());
    }
    EXPECT_EQ(filesInDownloads().size(), 3u) << "the missing download folder was made";
}

TEST_F(CalendarFile, NeverReplacesAFileOrFollowsALink) {
    fs::create_directories(platform.downloads);
    const fs::path downloads{platform.downloads};
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the save runs.
    std::ofstream(downloads / "zenmora-calendar.ics") << "the user's own file";
    std::ofstream(root / "elsewhere.txt") << "not ours";
    fs::create_symlink(root / "elsewhere.txt", downloads / "zenmora-calendar-2.ics");
    // An existence check that follows links would report this name as free, and writing through it
    // would create nowhere.txt.
    fs::create_symlink(root / "nowhere.txt", downloads / "zenmora-calendar-3.ics");  // dangling

    const Answer answer = save("all", validCalendar);
    ASSERT_TRUE(answer.ok) << answer.error;
    // The plain name, -2 and -3 are all taken, one by a file and two by links, so the save moves
    // on to -4.
    EXPECT_EQ(platform.opened, std::vector<std::string>{(downloads / "zenmora-calendar-4.ics").string()});
    EXPECT_EQ(readFile(downloads / "zenmora-calendar.ics"), "the user's own file");
    EXPECT_EQ(readFile(root / "elsewhere.txt"), "not ours");
    EXPECT_FALSE(fs::exists(root / "nowhere.txt"));
    EXPECT_EQ(readFile(downloads / "zenmora-calendar-4.ics"), validCalendar);
}

TEST_F(CalendarFile, RefusesWhatIsNotACalendar) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"a web page", "<html><script>alert(1)</script></html>\r\n",
         "not a calendar file: the text does not begin with BEGIN:VCALENDAR"},
        {"empty", "", "not a calendar file: the text does not begin with BEGIN:VCALENDAR"},
        {"a vCard", "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n",
         "not a calendar file: the text does not begin with BEGIN:VCALENDAR"},
        {"cut short", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\n",
         "not a calendar file: the calendar ends before END:VEVENT"},
        {"no last line end", "BEGIN:VCALENDAR\r\nEND:VCALENDAR", "not a calendar file: the text does not end with a line end"},
        {"a bare LF", "BEGIN:VCALENDAR\r\nVERSION:2.0\nX:y\r\nEND:VCALENDAR\r\n",
         "not a calendar file: line 2 ends without CRLF"},
        {"a NUL", std::string("BEGIN:VCALENDAR\r\nX:a") + '\0' + "b\r\nEND:VCALENDAR\r\n",
         "not a calendar file: line 2 holds a control character"},
        {"an escape", "BEGIN:VCALENDAR\r\nX:\x1b[31m\r\nEND:VCALENDAR\r\n",
         "not a calendar file: line 2 holds a control character"},
        {"Latin-1", "BEGIN:VCALENDAR\r\nSUMMARY:D\xFC" "chen\r\nEND:VCALENDAR\r\n", "not a calendar file: line 2 is not UTF-8"},
        {"an overlong slash", "BEGIN:VCALENDAR\r\nX:\xC0\xAF\r\nEND:VCALENDAR\r\n", "not a calendar file: line 2 is not UTF-8"},
        {"a surrogate", "BEGIN:VCALENDAR\r\nX:\xED\xA0\x80\r\nEND:VCALENDAR\r\n", "not a calendar file: line 2 is not UTF-8"},
        {"no name", "BEGIN:VCALENDAR\r\n:value\r\nEND:VCALENDAR\r\n", "not a calendar file: line 2 is not a content line"},
        {"no colon", "BEGIN:VCALENDAR\r\njust words\r\nEND:VCALENDAR\r\n",
         "not a calendar file: line 2 is not a content line"},
        {"an empty line", "BEGIN:VCALENDAR\r\n\r\nEND:VCALENDAR\r\n", "not a calendar file: line 2 is not a content line"},
        {"the wrong end", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         "not a calendar file: line 3 ends a component that is not open"},
        {"more after the end", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nBEGIN:VCALENDAR\r\n",
         "not a calendar file: line 3 follows END:VCALENDAR"},
        {"nested too deeply", "BEGIN:VCALENDAR\r\n" + repeated("BEGIN:X\r\n", 8),
         "not a calendar file: components nest too deeply"},
        {"too large", validCalendar.substr(0, validCalendar.size() - 15) + "X:" + std::string(maxCalendarFileBytes, 'a') +
                          "\r\nEND:VCALENDAR\r\n",
         "not a calendar file: the calendar is larger than 393216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = save("all", c.text);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, c.error);
    }
    // Refusal has to come before any write: not even a partial file may remain after all these
    // cases.
    EXPECT_TRUE(filesInDownloads().empty());
    EXPECT_TRUE(platform.opened.empty());
}

TEST_F(CalendarFile, ThePageNamesOnlyTheKind) {
    // The kind must match one of three words exactly, case included. It selects a file name and
    // never becomes part of a path, so path-like values fail just as "monthly" does.
    for (const char* kind : {"../../.bashrc", "all/../x", "/etc/passwd", "", "ALL", "monthly", "tsog.ics"}) {
        SCOPED_TRACE(kind);
        const Answer answer = save(kind, validCalendar);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error,
                  "invalid argument \"kind\" for command \"save_calendar_file\": expected all, tsog or festivals");
    }
    const Answer noText = handler.handle(WindowLabel::main, "save_calendar_file", json{{"kind", "all"}});
    EXPECT_EQ(noText.error, "invalid argument \"text\" for command \"save_calendar_file\": expected a string");
    const Answer numberText =
        handler.handle(WindowLabel::main, "save_calendar_file", json{{"kind", "all"}, {"text", 7}});
    EXPECT_FALSE(numberText.ok);
    EXPECT_TRUE(filesInDownloads().empty());
}

TEST_F(CalendarFile, OnlyTheMainWindowMaySave) {
    // The kind and text are both acceptable, which leaves the sender as the only reason to refuse.
    const Answer answer = save("all", validCalendar, WindowLabel::panel);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "command \"save_calendar_file\" is not allowed in window \"panel\"");
    EXPECT_TRUE(filesInDownloads().empty());
}

TEST_F(CalendarFile, FailuresSayWhat) {
    platform.failing = {"open"};
    const Answer unopened = save("tsog", validCalendar);
    const fs::path saved = fs::path{platform.downloads} / "zenmora-calendar-tsog.ics";
    // When only the opening fails, the answer is an error but the file stays, and the message
    // gives its path so that the user can still find it.
    EXPECT_EQ(unopened.error, "saved " + saved.string() + " but cannot open it: open failed");
    EXPECT_TRUE(fs::exists(saved));

    // A relative folder is treated like none at all; accepting it would put the file under
    // whatever directory the process runs in.
    for (const std::string folder : {std::string{}, std::string{"Downloads"}}) {
        platform.downloads = folder;
        EXPECT_EQ(save("all", validCalendar).error, "there is no download folder") << folder;
    }

    // A plain file where the folder should be.
    std::ofstream(root / "file") << "x";
    platform.downloads = (root / "file").string();
    const Answer blocked = save("all", validCalendar);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text after the path is left unchecked.
    EXPECT_EQ(blocked.error.rfind("cannot make the folder " + (root / "file").string(), 0), 0u) << blocked.error;
}

}  // namespace
}  // namespace zenmora::shell
