/*
 * Tests the autostart entry on two levels. The first tests work on text alone: escaping the path,
 * building an entry, reading one back and choosing the directory. The later ones use real files
 * under a temporary directory that is made for each test and removed after it.
 */
#include "shell/src/xdg/autostart.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zenmora::shell::xdg {
namespace {

TEST(AutostartExec, QuotesAndEscapesThePath) {
    struct Case {
        const char* program;
        const char* exec;
    };
    // The raw strings show the exact characters of the entry file. A quote in the path gains two
    // backslashes and a single backslash becomes four, because the value is unescaped twice when
    // it is read. An empty expectation means that the path is refused.
    const Case cases[] = {
        {"/usr/bin/zenmora", R"("/usr/bin/zenmora" --autostart)"},
        {"/opt/Zen Mora/zenmora", R"("/opt/Zen Mora/zenmora" --autostart)"},
        {"/opt/a\"b/zenmora", R"("/opt/a\\"b/zenmora" --autostart)"},
        {"/opt/$HOME/`x`", R"("/opt/\\$HOME/\\`x\\`" --autostart)"},
        {"/opt/back\\slash", R"("/opt/back\\\\slash" --autostart)"},
        {"/opt/100%/zenmora", R"("/opt/100%%/zenmora" --autostart)"},
        {"/opt/line\nbreak", ""},
        {"/opt/tab\there", ""},
        {"/opt/caf\xe9/zenmora", ""},  // Latin-1, not UTF-8
        {"/opt/caf\xc3\xa9/zenmora", "\"/opt/caf\xc3\xa9/zenmora\" --autostart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(autostartExec(c.program), c.exec);
    }
}

// Ties the writer to the reader: what autostartEntry produces must count as enabled. The line ends
// in the searched texts make sure that whole lines match.
TEST(AutostartEntryText, IsAnEnabledZenmoraEntry) {
    const std::string entry = autostartEntry("/usr/bin/zenmora");
    EXPECT_NE(entry.find("\nName=Zenmora\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/usr/bin/zenmora\" --autostart\n"), std::string::npos);
    EXPECT_NE(entry.find("\nHidden=false\n"), std::string::npos);
    EXPECT_TRUE(isEnabledZenmoraEntry(entry));
}

TEST(AutostartEntryText, QueryReadsNameHiddenAndEnabled) {
    struct Case {
        const char* text;
        bool enabled;
    };
    // White space and CRLF line ends are tolerated, but the name must match in full and in letter
    // case. "Name[de]" is a different key from "Name", and a key outside the "Desktop Entry" group
    // is not read.
    const Case cases[] = {
        {"[Desktop Entry]\nName=Zenmora\n", true},
        {"[Desktop Entry]\nName =  Zenmora \t\n", true},
        {"[Desktop Entry]\r\nName=Zenmora\r\n", true},
        {"# comment\n[Desktop Entry]\nType=Application\nName=Zenmora\nHidden=false\n", true},
        {"[Desktop Entry]\nName=Zenmora\nHidden=true\n", false},
        {"[Desktop Entry]\nName=Zenmora\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nName=zenmora\n", false},
        {"[Desktop Entry]\nName=Zenmora Beta\n", false},
        {"[Desktop Entry]\nName[de]=Zenmora\n", false},
        {"[Desktop Action x]\nName=Zenmora\n", false},
        {"Name=Zenmora\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isEnabledZenmoraEntry(c.text), c.enabled);
    }
}

TEST(AutostartDirectoryChoice, FollowsXdgConfigHome) {
    EXPECT_EQ(autostartDirectory("/x/config", "/home/u"), "/x/config/autostart");
    EXPECT_EQ(autostartDirectory(nullptr, "/home/u"), "/home/u/.config/autostart");
    // A relative or empty XDG_CONFIG_HOME is treated as if it were unset.
    EXPECT_EQ(autostartDirectory("relative", "/home/u"), "/home/u/.config/autostart");
    EXPECT_EQ(autostartDirectory("", "/home/u"), "/home/u/.config/autostart");
    EXPECT_TRUE(autostartDirectory(nullptr, nullptr).empty());
}

class AutostartFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zm-autostart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(AutostartFiles, EnableWritesDisableRemovesQueryReports) {
    // Neither "config" nor "autostart" exists yet, so enable() has to create both levels.
    AutostartEntry autostart{root / "config" / "autostart", "/usr/bin/zenmora"};
    // A missing entry is a definite false, not the empty result that stands for a failed read.
    EXPECT_EQ(autostart.query(), std::optional<bool>{false});
    ASSERT_TRUE(autostart.enable().ok());
    EXPECT_EQ(autostart.query(), std::optional<bool>{true});
    ASSERT_TRUE(autostart.enable().ok());  // again: the same single entry
    // One file in the directory also proves that the temporary file did not stay behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator{root / "config" / "autostart"},
                            std::filesystem::directory_iterator{}),
              1);
    std::ifstream in{autostart.entryPath()};
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), autostartEntry("/usr/bin/zenmora"));

    ASSERT_TRUE(autostart.disable().ok());
    EXPECT_EQ(autostart.query(), std::optional<bool>{false});
    EXPECT_TRUE(autostart.disable().ok());  // nothing to remove is no error
}

TEST_F(AutostartFiles, UserHiddenEntryIsOff) {
    AutostartEntry autostart{root, "/usr/bin/zenmora"};
    // The stream is a temporary object, so the file is flushed and closed at the end of this
    // statement, before the query reads it.
    std::ofstream{autostart.entryPath()} << "[Desktop Entry]\nName=Zenmora\nHidden=true\n";
    EXPECT_EQ(autostart.query(), std::optional<bool>{false});
}

// Covers the three ways enable() can refuse: a directory that cannot be created, a path that an
// entry cannot express, and no directory at all.
TEST_F(AutostartFiles, FailuresGiveAnErrorText) {
    // A regular file in the middle of the path makes directory creation fail whatever the user's
    // permissions are, so the test also holds for root.
    std::ofstream{root / "file"} << "x";
    AutostartEntry blocked{root / "file" / "autostart", "/usr/bin/zenmora"};  // a file where a folder must be
    const Outcome outcome = blocked.enable();
    EXPECT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error().find("could not create"), std::string::npos);

    const std::pair<const char*, const char*> unwritable[] = {
        {"/opt/line\nbreak",
         "the program's path holds a control character, which an autostart entry cannot carry"},
        {"/opt/caf\xe9/zenmora", "the program's path is not UTF-8 text, which an autostart entry cannot name"},
    };
    for (const auto& [program, error] : unwritable) {
        SCOPED_TRACE(program);
        AutostartEntry refused{root, program};
        const Outcome refusal = refused.enable();
        EXPECT_FALSE(refusal.ok());
        EXPECT_EQ(refusal.error(), error);
        // The path is checked before anything is written, so a refusal leaves no entry.
        EXPECT_FALSE(std::filesystem::exists(refused.entryPath()));
    }

    // The empty directory is what autostartDirectory returns when neither variable is usable.
    // Enabling then fails, but the query still has a definite answer.
    AutostartEntry homeless{{}, "/usr/bin/zenmora"};
    EXPECT_FALSE(homeless.enable().ok());
    EXPECT_EQ(homeless.query(), std::optional<bool>{false});
}

TEST_F(AutostartFiles, PrepareLocationMakesTheFolder) {
    AutostartEntry autostart{root / "a" / "autostart", "/usr/bin/zenmora"};
    EXPECT_EQ(autostart.prepareLocation(), (root / "a" / "autostart").string());
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "autostart"));
}

}  // namespace
}  // namespace zenmora::shell::xdg
