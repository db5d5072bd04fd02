#pragma once

#include <string>
#include <string_view>

#include "shell/src/lib/identity.hpp"

namespace zenmora::shell::linux_backend {

// The publisher's address of the calendar feed this build was configured with (the CMake cache
// variable ZM_FEED_BASE); empty when none was.
extern const std::string_view builtFeedBase;

// The user script that defines window.zenmoraShell and window.Notification before the page's own
// scripts run, and marks the page of a window whose title bar the desktop draws with
// data-titlebar="system" on its root element. `feedBase` becomes zenmoraShell.feedBase (null when
// empty).
std::string bridgeScript(WindowLabel label, std::string_view feedBase = builtFeedBase);

}  // namespace zenmora::shell::linux_backend
