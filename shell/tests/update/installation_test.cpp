/*
 * Checks how an installation is located, when it may be changed and how a release replaces it. The
 * first tests call installationOf, isPackageManaged and swapDirectories directly. The Installing
 * fixture then sets up version 0.1.4 in a temporary directory and passes archives from makeArchive
 * to an Installer. A FakeRunner stands in for the step that needs administrator rights, so no test
 * asks for them. After a refusal the tests look at the directory itself as well as at the returned
 * Outcome.
 */
#include "shell/src/update/installation.hpp"

#include <gtest/gtest.h>

#include "shell/tests/update/fixtures.hpp"

namespace zenmora::shell::update {
namespace {

using namespace testing;

TEST(Installations, AreFoundFromTheProgramsPath) {
    struct Case {
        const char* program;
        std::optional<fs::path> directory;
    };
    // bin/zenmora is two levels below the installation and libexec/zenmora/zenmora-update-helper
    // three, so the first row drops two path components and the second three. The refused rows are
    // a build tree without bin/, another program in bin/, and a helper one directory too high.
    // /usr counts as an installation here; whether it may be changed is the question of the next
    // test.
    const Case cases[] = {
        {"/home/u/.local/opt/zenmora/bin/zenmora", fs::path{"/home/u/.local/opt/zenmora"}},
        {"/opt/zenmora/libexec/zenmora/zenmora-update-helper", fs::path{"/opt/zenmora"}},
        {"/usr/bin/zenmora", fs::path{"/usr"}},
        {"/home/u/zenmora/build/release/shell/src/linux/zenmora", std::nullopt},
        {"/opt/zenmora/bin/zenmora-cal", std::nullopt},
        {"/opt/zenmora/libexec/zenmora-update-helper", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(installationOf(c.program), c.directory);
    }
}

TEST(Installations, UnderUsrBelongToThePackageManager) {
    // The last path becomes /usr/lib/zenmora once its ".." is resolved, so the answer has to come
    // from the normalised path and not from its spelling.
    for (const char* managed : {"/usr", "/usr/", "/usr/lib/zenmora", "/usr/share/../lib/zenmora"})
        EXPECT_TRUE(isPackageManaged(managed)) << managed;
    // /usr/local is the exception inside /usr. /usrx and /home/usr show that whole path components
    // count, not a text prefix or a name further down.
    for (const char* own : {"/usr/local", "/usr/local/zenmora", "/opt/zenmora", "/home/u/.local/opt/zenmora",
                            "/usrx/zenmora", "/home/usr/zenmora"})
        EXPECT_FALSE(isPackageManaged(own)) << own;
}

TEST(Installations, SwapKeepsOneCompleteInstallationInPlace) {
    TemporaryDirectory work;
    const fs::path current = work.path() / "zenmora";
    const fs::path replacement = work.path() / "incoming";
    makeInstallation(current, "0.1.4", "old");
    makeInstallation(replacement, "0.2.0", "new");
    // The two directories trade places, so the old installation still exists under the other name
    // and could be put back.
    ASSERT_TRUE(swapDirectories(current, replacement).ok());
    EXPECT_EQ(readFile(current / "bin" / "zenmora"), "new");
    EXPECT_EQ(readFile(replacement / "bin" / "zenmora"), "old");

    // With nothing to swap in, the call has to fail and leave the current directory where it is;
    // "new" is the content from the first swap.
    const Outcome failed = swapDirectories(current, work.path() / "missing");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(readFile(current / "bin" / "zenmora"), "new");
}

// Records each request in `runs` and answers without starting a process.
class FakeRunner final : public PrivilegedRunner {
public:
    std::vector<std::vector<std::string>> runs;
    // Refusing is the default; a test resets this to get a success.
    std::optional<std::string> refusal = "administrator rights were refused";
    // Called during run(), while files handed over by the installer still exist. It may stay
    // empty.
    std::function<void(const std::vector<std::string>&)> effect;

    Outcome run(const std::vector<std::string>& arguments) override {
        runs.push_back(arguments);
        if (effect) effect(arguments);
        return refusal ? Outcome::failure(*refusal) : Outcome::success();
    }
};

class Installing : public ::testing::Test {
protected:
    TemporaryDirectory work;
    // These members are initialised in the order of declaration, each from the one before, so
    // `work` has to stay first and `directory` after `parent`.
    fs::path parent = work.path() / "opt";
    fs::path directory = parent / "zenmora";
    FakeRunner runner;
    bool parentWritable = true;

    void SetUp() override { makeInstallation(directory, "0.1.4", "old"); }

    Installer installer() {
        // The test for a writable parent is a lambda that reads `parentWritable` when it is
        // called, so a test can choose the path through the helper without changing real
        // permissions, which would not stop root.
        return Installer{{directory, *parseVersion("0.1.4"), UnpackLimits{}, directory / "libexec/zenmora/zenmora-update-helper",
                          [this](const fs::path&) { return parentWritable; }},
                         runner};
    }
    Outcome install(const std::vector<std::uint8_t>& archive, const char* version = "0.2.0") {
        return installer().install(Release{archive, "signature", *parseVersion(version)});
    }
    // The old installation is in place, nothing else was left beside it.
    void expectUntouched() {
        EXPECT_EQ(readFile(directory / "bin" / "zenmora"), "old");
        // A leftover directory such as .zenmora-update-AbC123 starts with a dot and would sort
        // before "zenmora". The count below also finds leftovers that sort after it.
        EXPECT_EQ(listTree(parent).front(), "zenmora");
        EXPECT_EQ(fs::directory_iterator(parent)->path(), directory);
        EXPECT_EQ(std::distance(fs::directory_iterator(parent), fs::directory_iterator{}), 1);
    }
};

TEST_F(Installing, ReplacesTheContentAndKeepsTheNameAndPlace) {
    // What an interrupted installation left behind goes too; other folders beside it stay.
    writeFile(parent / ".zenmora-update-AbC123" / "zenmora-0.1.9" / "bin" / "zenmora", "half");
    fs::create_directories(parent / "other");
    const Outcome installed = install(makeArchive(installationEntries("0.2.0")));
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(readFile(directory / "bin" / "zenmora"), "new");
    EXPECT_EQ(readFile(directory / "share/zenmora/installation"), "Zenmora 0.2.0\n");
    // Only the installation is left: the temporary directory and the old content are gone.
    EXPECT_EQ(listTree(parent).front(), "other");
    // The two are "other" and "zenmora". The runner stays unused, because a writable parent needs
    // no administrator rights.
    EXPECT_EQ(std::distance(fs::directory_iterator(parent), fs::directory_iterator{}), 2);
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(Installing, RefusesWhatIsNotTheOfferedCompleteNewerRelease) {
    auto withoutProgram = installationEntries("0.2.0");
    // Positions follow installationEntries: 2 is bin/zenmora here, 4 the web module and 5 the
    // marker in the lists below. Each list loses one entry and stays whole otherwise.
    withoutProgram.erase(withoutProgram.begin() + 2);
    auto withoutModule = installationEntries("0.2.0");
    withoutModule.erase(withoutModule.begin() + 4);
    auto withoutMarker = installationEntries("0.2.0");
    withoutMarker.erase(withoutMarker.begin() + 5);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> archive;
        const char* version;
    };
    // For the running and the older version, the archive and the offer agree with each other, so
    // being no newer than 0.1.4 is what is wrong. The traversal path, unpacked in a temporary
    // directory beside the installation, would end up as x in `parent`, where expectUntouched
    // would count it.
    const std::vector<Case> cases{
        {"an archive without bin/zenmora", makeArchive(withoutProgram), "0.2.0"},
        {"an archive without the web module", makeArchive(withoutModule), "0.2.0"},
        {"an archive without the marker", makeArchive(withoutMarker), "0.2.0"},
        {"another version than offered", makeArchive(installationEntries("0.1.0")), "0.2.0"},
        {"the running version", makeArchive(installationEntries("0.1.4")), "0.1.4"},
        {"an older version", makeArchive(installationEntries("0.1.0")), "0.1.0"},
        {"not a gzip tar", bytesOf("PK\x03\x04 a zip file"), "0.2.0"},
        {"path traversal", makeArchive({folder("zenmora-0.2.0/"), file("zenmora-0.2.0/../../x", "x")}), "0.2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(install(c.archive, c.version).ok());
        expectUntouched();
    }
}

TEST_F(Installing, NeverTouchesAPackageManagersInstallation) {
    // The archive is complete and newer, so the location under /usr is what has to stop it, before
    // the runner is asked.
    Installer managed{{"/usr", *parseVersion("0.1.4"), UnpackLimits{}, {}}, runner};
    const Outcome installed = managed.install(Release{makeArchive(installationEntries("0.2.0")), "s", *parseVersion("0.2.0")});
    EXPECT_EQ(installed.error(), "updates come from the package manager");
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(Installing, RefusesADirectoryThatIsNotAnInstallation) {
    // Without the marker file the directory no longer counts as an installation, even though the
    // program is still in it.
    fs::remove(directory / "share/zenmora/installation");
    EXPECT_FALSE(install(makeArchive(installationEntries("0.2.0"))).ok());
    EXPECT_EQ(readFile(directory / "bin" / "zenmora"), "old");
}

TEST_F(Installing, GoesThroughTheHelperWhenTheParentIsNotWritable) {
    parentWritable = false;
    std::string keptArchive;
    // The installer removes the archive file once the runner returns, so its bytes have to be read
    // during the run. Argument 2 is the path of that file.
    runner.effect = [&](const std::vector<std::string>& arguments) { keptArchive = readFile(arguments.at(2)); };
    const auto archive = makeArchive(installationEntries("0.2.0"));

    const Outcome refused = install(archive);
    EXPECT_EQ(refused.error(), "administrator rights were refused");
    expectUntouched();
    ASSERT_EQ(runner.runs.size(), 1u);
    // This refers into runner.runs, which the second install below extends; do not use it after
    // that call.
    const auto& arguments = runner.runs.front();
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[0], (directory / "libexec/zenmora/zenmora-update-helper").string());
    EXPECT_EQ(arguments[1], "--install");
    EXPECT_EQ(arguments[3], "--signature");
    EXPECT_EQ(arguments[4], "signature");
    EXPECT_EQ(arguments[5], "--version");
    EXPECT_EQ(arguments[6], "0.2.0");
    EXPECT_EQ(keptArchive, std::string(archive.begin(), archive.end()));
    // The archive kept for the helper is gone again.
    EXPECT_FALSE(fs::exists(arguments[2]));

    // The fake changes nothing on disk, so this success shows that the runner's answer is passed
    // on, not that files were replaced.
    runner.refusal.reset();
    EXPECT_TRUE(install(archive).ok());
}

}  // namespace
}  // namespace zenmora::shell::update
