/*
 * Checks how a release archive is unpacked and how an installation directory is recognised. The
 * tests build archives in memory from lists of entries and pass them to unpackRelease with a
 * temporary target folder. A good archive yields the version and the folder named after it, and
 * that folder must then pass checkInstallationDirectory. A bad one must fail with a message, as
 * must one that exceeds the limits on size or number of entries.
 */
#include "shell/src/update/archive.hpp"

#include <gtest/gtest.h>

#include "shell/tests/update/fixtures.hpp"

namespace zenmora::shell::update {
namespace {

using namespace testing;

// The two folders are siblings: archives are unpacked into one, and the other must stay empty.
class Unpacking : public ::testing::Test {
protected:
    TemporaryDirectory work;
    fs::path into = work.path() / "into";
    fs::path outside = work.path() / "outside";

    void SetUp() override {
        fs::create_directories(into);
        fs::create_directories(outside);
    }
};

TEST_F(Unpacking, UnpacksAReleaseFolder) {
    auto entries = installationEntries("0.2.0");
    // Mode 0666 carries write bits for group and world; the check below expects them gone, which
    // leaves 0644.
    entries.push_back(file("zenmora-0.2.0/share/doc/zenmora/copyright", "text", 0666));
    entries.push_back(symlink("zenmora-0.2.0/share/doc/zenmora/licence", "copyright"));
    // The target of a hard link is written as a path from the archive's root, unlike the symbolic
    // link above, whose target is relative to its own folder.
    entries.push_back(hardlink("zenmora-0.2.0/bin/zenmora-again", "zenmora-0.2.0/bin/zenmora"));
    // A folder that is only implied by its files.
    entries.push_back(file("zenmora-0.2.0/lib/deep/er/file", "x"));
    const auto unpacked = unpackRelease(makeArchive(entries), into);
    ASSERT_TRUE(unpacked.ok()) << unpacked.error();
    EXPECT_EQ(unpacked.value().version, "0.2.0");
    EXPECT_EQ(unpacked.value().folder, into / "zenmora-0.2.0");
    const fs::path folder = unpacked.value().folder;
    EXPECT_EQ(readFile(folder / "bin" / "zenmora"), "new");
    // The mask leaves only the nine read, write and execute bits, so the comparison ignores the
    // special ones.
    EXPECT_EQ(fs::status(folder / "bin" / "zenmora").permissions() & fs::perms::all, fs::perms{0755});
    // Group and world write bits are dropped.
    EXPECT_EQ(fs::status(folder / "share/doc/zenmora/copyright").permissions() & fs::perms::all, fs::perms{0644});
    // Compares the text of the link itself, which must be kept as it was and not turned into a
    // full path.
    EXPECT_EQ(fs::read_symlink(folder / "share/doc/zenmora/licence"), "copyright");
    // Both names must lead to the same file on disk; a copy with equal content would fail here.
    EXPECT_TRUE(fs::equivalent(folder / "bin/zenmora", folder / "bin/zenmora-again"));
    EXPECT_EQ(readFile(folder / "lib/deep/er/file"), "x");
    EXPECT_TRUE(checkInstallationDirectory(folder).ok());
}

// One bad entry is enough to refuse the whole archive. It is not skipped while the rest is
// unpacked.
TEST_F(Unpacking, RefusesHostileArchivesAndWritesNothingOutside) {
    const std::string root = "zenmora-0.2.0/";
    // Puts the extra entries behind a complete release, so that the refusal comes from them and
    // not from a missing program or marker.
    auto with = [&](std::vector<Entry> extra) {
        auto entries = installationEntries("0.2.0");
        entries.insert(entries.end(), extra.begin(), extra.end());
        return makeArchive(entries);
    };
    const std::string escape = (outside / "escaped").string();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> archive;
    };
    // In the row with a file written through a symlink, the link lib -> bin stays inside the
    // folder, so the path through it is what counts. Special mode bits such as 04755 refuse the
    // archive, whereas plain write bits for group and world are only dropped.
    const std::vector<Case> cases{
        {"path traversal", with({file(root + "../outside/escaped", "x")})},
        {"path traversal in the middle", with({file(root + "bin/../../outside/escaped", "x")})},
        {"absolute path", with({file(escape, "x")})},
        {"symlink to an absolute path", with({symlink(root + "bin/evil", outside.string())})},
        {"symlink upwards", with({symlink(root + "bin/evil", "../../outside")})},
        {"symlink then a file through it",
         with({symlink(root + "lib", "bin"), file(root + "lib/zenmora-cal2", "x")})},
        {"symlink at the root", makeArchive({symlink("zenmora-0.2.0", outside.string())})},
        {"hardlink to an absolute path", with({hardlink(root + "bin/evil", "/etc/passwd")})},
        {"hardlink upwards", with({hardlink(root + "bin/evil", root + "../outside/escaped")})},
        {"hardlink to a file not yet unpacked", with({hardlink(root + "bin/evil", root + "bin/later")})},
        {"hardlink to a folder", with({hardlink(root + "bin/evil", root + "bin")})},
        {"character device", with({{root + "bin/null", Entry::Kind::device, {}, 0666}})},
        {"fifo", with({{root + "bin/pipe", Entry::Kind::fifo, {}, 0644}})},
        {"set-user-id program", with({file(root + "bin/suid", "x", 04755)})},
        {"set-group-id program", with({file(root + "bin/sgid", "x", 02755)})},
        {"a file beside the folder", with({file("README", "x")})},
        {"two folders at the root", with({folder("zenmora-0.3.0/")})},
        {"a root folder without a version", makeArchive({folder("zenmora/"), file("zenmora/bin/zenmora", "x", 0755)})},
        {"a root that is a file", makeArchive({file("zenmora-0.2.0", "x")})},
        {"a file in the place of a folder", with({file(root + "share", "x")})},
        {"the same file twice", with({file(root + "bin/zenmora", "again", 0755)})},
        {"not compressed", makeArchive(installationEntries("0.2.0"), false)},
        {"not an archive", bytesOf("this is not an archive at all, nothing like one")},
        {"empty", {}},
        {"an empty archive", makeArchive({})},
        {"truncated", [&] {
             auto bytes = makeArchive(installationEntries("0.2.0", std::string(100000, 'z')));
             // Half of the compressed bytes are left, so the data ends in the middle of the
             // stream.
             bytes.resize(bytes.size() / 2);
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each case, so that whatever a refused archive left behind cannot
        // influence the next one.
        TemporaryDirectory target;
        const auto unpacked = unpackRelease(c.archive, target.path());
        EXPECT_FALSE(unpacked.ok());
        if (!unpacked.ok()) {
            EXPECT_FALSE(unpacked.error().empty());
        }
        // GoogleTest evaluates the streamed text only when the check fails, so front is not called
        // on an empty list.
        EXPECT_TRUE(listTree(outside).empty()) << "written outside: " << listTree(outside).front();
    }
}

TEST_F(Unpacking, KeepsToItsBounds) {
    const auto large = makeArchive(installationEntries("0.2.0", std::string(200000, 'z')));
    // The limits are bytes first, then entries. The program alone is 200000 bytes against 100000
    // allowed. What counts is the unpacked size, since repeated letters make the archive itself
    // far smaller.
    const auto bounded = unpackRelease(large, into, UnpackLimits{100000, 100});
    EXPECT_FALSE(bounded.ok());
    EXPECT_EQ(bounded.error(), "the archive unpacks to more than the allowed size");

    // A separate target, because the refused run before may have left files in the first one. Here
    // the size is well within 1 MiB, and only the limit of 3 entries is passed.
    TemporaryDirectory other;
    const auto counted = unpackRelease(makeArchive(installationEntries("0.2.0")), other.path(), UnpackLimits{1 << 20, 3});
    EXPECT_FALSE(counted.ok());
    EXPECT_EQ(counted.error(), "the archive holds too many entries");
}

// Each directory below lacks one thing that the complete one has, so each refusal has a single
// cause.
TEST(InstallationDirectories, NeedTheProgramAndTheMarker) {
    TemporaryDirectory work;
    const fs::path complete = work.path() / "complete";
    makeInstallation(complete, "0.1.4", "old");
    EXPECT_TRUE(checkInstallationDirectory(complete).ok());

    const fs::path noMarker = work.path() / "no-marker";
    writeFile(noMarker / "bin" / "zenmora", "x", fs::perms{0755});
    EXPECT_FALSE(checkInstallationDirectory(noMarker).ok());

    const fs::path notExecutable = work.path() / "not-executable";
    makeInstallation(notExecutable, "0.1.4", "old");
    fs::permissions(notExecutable / "bin" / "zenmora", fs::perms{0644});
    EXPECT_FALSE(checkInstallationDirectory(notExecutable).ok());

    const fs::path linked = work.path() / "linked";
    makeInstallation(linked, "0.1.4", "old");
    // The program is replaced by a link to a valid, executable one. Following the link would find
    // nothing wrong, so the check has to look at the entry itself.
    fs::remove(linked / "bin" / "zenmora");
    fs::create_symlink(complete / "bin" / "zenmora", linked / "bin" / "zenmora");
    EXPECT_FALSE(checkInstallationDirectory(linked).ok());

    EXPECT_FALSE(checkInstallationDirectory(work.path() / "missing").ok());
}

}  // namespace
}  // namespace zenmora::shell::update
