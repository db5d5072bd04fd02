#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/src/lib/outcome.hpp"
#include "shell/src/update/archive.hpp"
#include "shell/src/update/version.hpp"

namespace zenmora::shell::update {

inline constexpr std::string_view packageManagerError = "updates come from the package manager";

// Where the running program's installation directory is, from the program's own path (bin/zenmora,
// or the helper's libexec/zenmora/zenmora-update-helper): nothing when the program does not sit
// inside an installation directory.
std::optional<std::filesystem::path> installationOf(const std::filesystem::path& program);

// /usr and everything below it but /usr/local belong to the system's package manager.
bool isPackageManaged(const std::filesystem::path& directory);

// Puts the installation at `replacement` in the place of the one at `current` (both on one file
// system): an atomic exchange where the file system offers one, else two renames with the first
// undone when the second fails. At every moment one complete installation is at `current`;
// afterwards the old one is at `replacement`.
Outcome swapDirectories(const std::filesystem::path& current, const std::filesystem::path& replacement);

// Whether the process may write in `directory` (its permissions, not a trial).
bool mayWrite(const std::filesystem::path& directory);

// Runs a program with administrator rights and waits for it.
class PrivilegedRunner {
public:
    virtual ~PrivilegedRunner() = default;
    virtual Outcome run(const std::vector<std::string>& arguments) = 0;
};

// What the install step is given: verified archive bytes for one offered version.
struct Release {
    std::span<const std::uint8_t> archive;
    std::string signature;  // kept for the helper, which verifies again
    Version version;
};

// Replaces an installation directory with a release, in the directory beside it. The directory's
// name and place stay; its content becomes the archive folder's.
class Installer {
public:
    struct Settings {
        std::filesystem::path directory;  // the installation directory of the running program
        Version running;
        UnpackLimits limits;
        // Where the helper for an installation whose parent directory is not writable lies.
        std::filesystem::path helper;
        // Whether this user may make and rename entries in a directory.
        std::function<bool(const std::filesystem::path&)> canWrite = mayWrite;
    };

    Installer(Settings settings, PrivilegedRunner& privileged)
        : settings_{std::move(settings)}, privileged_{privileged} {}

    // Unpacks and swaps; when the user may not write beside the installation, hands the archive to
    // the helper through the privileged runner instead. The old installation stays on every failure.
    Outcome install(const Release& release);

    // The unprivileged steps alone.
    Outcome installHere(const Release& release);

private:
    // Refuses a directory that is not an installation of its own, one the package manager owns, and
    // a version that is not newer than the running one.
    Outcome checkTarget(const Release& release) const;
    Outcome installThroughHelper(const Release& release);
    static void removeLeftovers(const std::filesystem::path& parent);

    static constexpr std::string_view workPrefix = ".zenmora-update-";

    Settings settings_;
    PrivilegedRunner& privileged_;
};

// The administrator's runner on a desktop: pkexec, which asks for the password through the
// desktop's authentication agent.
class PkexecRunner final : public PrivilegedRunner {
public:
    Outcome run(const std::vector<std::string>& arguments) override;
};

// Runs a program (no shell) and waits for it; the result is its exit status, or -1 when it could
// not be started or ended by a signal. Its standard error is collected into `errors` (bounded).
int runProgram(const std::vector<std::string>& arguments, std::string* errors);

// Starts a program on its own, without waiting for it and without this process's open files but
// the standard three.
Outcome startProgram(const std::vector<std::string>& arguments);

}  // namespace zenmora::shell::update
