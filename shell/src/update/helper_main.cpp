// zenmora-update-helper: the swap of an installation directory whose parent the user may not write,
// run with administrator rights through pkexec. It trusts nothing it is given: it verifies the
// archive's signature with its own built-in key, installs only a version newer than its own, and
// only into the installation directory it belongs to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shell/src/update/build_settings.hpp"
#include "shell/src/update/installation.hpp"
#include "shell/src/update/minisign.hpp"
#include "shell/src/update/stack.hpp"
#ifdef ZM_UPDATE_TEST_SETTINGS
#include "shell/tests/update/test_settings.hpp"
#endif

#ifndef ZM_PROGRAM_VERSION
#error "ZM_PROGRAM_VERSION must be defined"
#endif

namespace {

using namespace zenmora::shell;
using namespace zenmora::shell::update;

int fail(const std::string& error) {
    std::fprintf(stderr, "zenmora-update-helper: %s\n", error.c_str());
    return 1;
}

Expected<std::vector<std::uint8_t>> readArchive(const char* path, std::size_t maxBytes) {
    using Result = Expected<std::vector<std::uint8_t>>;
    // Not blocking: a FIFO in the place of the archive must not hold the helper up.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Result::failure(std::string{"cannot open the archive: "} + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return Result::failure("the archive is not a file of an allowed size");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (done != bytes.size()) return Result::failure("the archive could not be read whole");
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.size() != 6 || arguments[0] != "--install" || arguments[2] != "--signature" ||
        arguments[4] != "--version")
        return fail("usage: zenmora-update-helper --install ARCHIVE --signature SIGNATURE --version VERSION");

    Settings settings = builtInSettings(ZM_PROGRAM_VERSION);
#ifdef ZM_UPDATE_TEST_SETTINGS
    applyTestEnvironment(settings);
#endif
    const auto installation = installationOf(runningProgram(argv[0]));
    if (!installation) return fail("this helper is not inside an installation directory");
    const auto running = parseVersion(settings.currentVersion);
    const auto offered = parseVersion(arguments[5]);
    if (!running || !offered) return fail("the version is not a semantic version");
    const auto key = readPublicKey(settings.publicKey);
    if (!key.ok()) return fail("the built-in public key is unusable: " + key.error());

    auto archive = readArchive(argv[2], settings.maxArchiveBytes);
    if (!archive.ok()) return fail(archive.error());
    const std::string signature{arguments[3]};
    if (Outcome verified = verifySignature(key.value(), signature, archive.value()); !verified.ok())
        return fail(verified.error());

    PkexecRunner unused;
    Installer installer{{*installation, *running, settings.unpackLimits, {}}, unused};
    if (Outcome installed = installer.installHere({archive.value(), signature, *offered}); !installed.ok())
        return fail(installed.error());
    return 0;
}
