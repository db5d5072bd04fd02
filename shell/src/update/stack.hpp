#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/src/update/https.hpp"
#include "shell/src/update/installation.hpp"
#include "shell/src/update/service.hpp"

namespace zenmora::shell::update {

// The update service of a running program, put together: HTTPS, the administrator's runner, the
// installer of the program's own installation directory.
struct UpdateStack {
    UpdateStack(Settings settings, const std::filesystem::path& program);

    std::optional<std::filesystem::path> installation;
    std::filesystem::path restartProgram;  // the installed bin/zenmora, or the program itself
    CurlTransport transport;
    PkexecRunner privileged;
    std::unique_ptr<Installer> installer;
    std::string installError;
    UpdateService service;

private:
    static std::string reasonNotToInstall(const std::optional<std::filesystem::path>& installation);
};

// The canonical path of the running program.
std::filesystem::path runningProgram(const char* argv0);

}  // namespace zenmora::shell::update
