#pragma once

#include <gio/gio.h>

#include <string>

#include "shell/src/linux/gobject_ptr.hpp"

namespace zenmora::shell::linux_backend {

// The desktop's notification service, org.freedesktop.Notifications on the session bus.
class DesktopNotifications {
public:
    explicit DesktopNotifications(GDBusConnection* bus) : bus_{bus ? g_object_ref(bus) : nullptr} {}

    // Whether a notification server owns the name or can be started for it.
    bool available() const;
    // Posts without waiting for the answer.
    void post(const std::string& title, const std::string& body) const;

private:
    GObjectPtr<GDBusConnection> bus_;
};

}  // namespace zenmora::shell::linux_backend
