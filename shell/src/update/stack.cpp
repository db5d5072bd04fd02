/*
 * Decides at construction whether the running program can be updated in place and wires the update
 * service to match. A series of checks yields a reason text, and an empty text means an installer
 * may be made. The service starts without an installer and is told the outcome as the last step.
 * The initialisers rely on the declaration order of the members, since later ones read earlier
 * ones.
 */
#include "shell/src/update/stack.hpp"

#include "shell/src/update/build_settings.hpp"

namespace zenmora::shell::update {

namespace fs = std::filesystem;

std::string UpdateStack::reasonNotToInstall(const std::optional<fs::path>& installation) {
    if (!installation) return "this program is not inside an installation directory";
    if (isPackageManaged(*installation)) return std::string{packageManagerError};
    if (Outcome complete = checkInstallationDirectory(*installation); !complete.ok()) return complete.error();
    return {};
}

UpdateStack::UpdateStack(Settings settings, const fs::path& program)
    : installation{installationOf(program)},
      restartProgram{installation ? *installation / "bin" / "zenmora" : program},
      transport{userAgent(settings.currentVersion), settings.caFile},
      installError{reasonNotToInstall(installation)},
      service{settings, transport, nullptr, installError} {
    if (installError.empty()) {
        // An empty reason guarantees that `installation` holds a value, so it may be dereferenced
        // below.
        const auto running = parseVersion(settings.currentVersion);
        if (running) {
            installer = std::make_unique<Installer>(
                Installer::Settings{*installation, *running, settings.unpackLimits,
                                    *installation / "libexec" / "zenmora" / "zenmora-update-helper"},
                privileged);
        } else {
            installError = "the running version " + settings.currentVersion + " is not a semantic version";
        }
    }
    // Runs on both paths: the service gets either an installer and an empty text, or null and the
    // reason. The pointer is borrowed; the stack keeps ownership.
    service.setInstaller(installer.get(), installError);
}

fs::path runningProgram(const char* argv0) {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    // Without a readable /proc link the path is worked out from argv0; if that fails too, the
    // result is empty.
    if (error) path = fs::weakly_canonical(argv0, error);
    return path;
}

}  // namespace zenmora::shell::update
