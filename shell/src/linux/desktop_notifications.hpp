#pragma once

#include <gio/gio.h>

#include <atomic>
#include <string>
#include <string_view>

#include "shell/src/linux/gobject_ptr.hpp"

namespace zenmora::shell::linux_backend {

// Plain text as notification markup: '&', '<' and '>' as entities. The body is markup for servers
// that draw it (and many servers read the summary as markup too), so a text such as
// "<img src=file:///…>" must reach them as letters, never as a tag.
std::string notificationMarkup(std::string_view text);

// The desktop's notification service, org.freedesktop.Notifications on the session bus. At login
// the server often starts after Zenmora (both autostarted), and it may go away and come back: the
// name's owner is watched for as long as the service lives, so every answer is today's.
class DesktopNotifications {
public:
    explicit DesktopNotifications(GDBusConnection* bus);
    ~DesktopNotifications();

    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Whether a notification server owns the name now, or can be started for it.
    bool available() const;
    // Posts plain texts without waiting for the answer.
    void post(const std::string& title, const std::string& body) const;

private:
    static void nameAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
    static void nameVanished(GDBusConnection*, const gchar*, gpointer self);

    GObjectPtr<GDBusConnection> bus_;
    std::atomic<bool> owned_{false};
    guint watch_ = 0;
};

}  // namespace zenmora::shell::linux_backend
