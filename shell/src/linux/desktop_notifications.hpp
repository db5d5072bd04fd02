#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "shell/src/linux/gobject_ptr.hpp"

namespace zenmora::shell::linux_backend {

// Plain text as notification markup: '&', '<' and '>' as entities. The body is markup for servers
// that draw it (and many servers read the summary as markup too), so a text such as
// "<img src=file:///…>" must reach them as letters, never as a tag.
std::string notificationMarkup(std::string_view text);

// The desktop's notification service, org.freedesktop.Notifications on the session bus.
class DesktopNotifications {
public:
    explicit DesktopNotifications(GDBusConnection* bus) : bus_{bus ? g_object_ref(bus) : nullptr} {}

    // Whether a notification server owns the name or can be started for it.
    bool available() const;
    // Posts plain texts without waiting for the answer.
    void post(const std::string& title, const std::string& body) const;

private:
    GObjectPtr<GDBusConnection> bus_;
};

}  // namespace zenmora::shell::linux_backend
