#pragma once

#include <string>

#include "shell/src/update/service.hpp"

namespace zenmora::shell::update {

// The update settings this program was built with (the CMake cache variables ZM_UPDATE_ENDPOINT,
// ZM_UPDATE_PUBLIC_KEY, ZM_UPDATE_CA_FILE, ZM_UPDATE_MAX_ARCHIVE_BYTES) for the running version.
Settings builtInSettings(std::string currentVersion);

// The user agent of every request: the product, its version and the platform.
std::string userAgent(const std::string& currentVersion);

}  // namespace zenmora::shell::update
