#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "shell/src/update/service.hpp"

namespace zenmora::shell::update {

inline constexpr std::string_view checkArgument = "--update-check";
inline constexpr std::string_view installArgument = "--update-install";

// The update service for administrators and scripts, without a display or a session bus:
// --update-check prints "up to date" or "update available: VERSION"; --update-install checks,
// downloads (with a progress bar when `terminal`), installs and prints what it did. Both end with 0
// on success; any failure is one line on `errors` and 1, with the installation untouched.
int runUpdateCommand(std::string_view argument, UpdateService& service, std::FILE* out, std::FILE* errors,
                     bool terminal);

}  // namespace zenmora::shell::update
