#pragma once

#include <string>

#include "shell/src/lib/identity.hpp"

namespace zenmora::shell::linux_backend {

// The name of the script message handler the bridge posts to.
inline constexpr const char* messageHandlerName = "zenmora";

// The user script that defines window.zenmoraShell and window.Notification before the page's own
// scripts run, and marks the page of a window whose title bar the desktop draws with
// data-titlebar="system" on its root element.
std::string bridgeScript(WindowLabel label, bool notificationsGranted);

}  // namespace zenmora::shell::linux_backend
