/*
 * Sends desktop notifications over D-Bus and tracks whether a server is there to take them.
 * Construction asks the bus once who owns the name, then a watch keeps that answer current through
 * callbacks on the event loop. Availability uses the tracked flag first and asks the bus only when
 * no owner is known. With a null bus the object stays inert: nothing is available and posts are
 * dropped.
 */
#include "shell/src/linux/desktop_notifications.hpp"

#include <cstring>

#include "shell/src/lib/identity.hpp"

namespace zenmora::shell::linux_backend {
namespace {

constexpr const char* serviceName = "org.freedesktop.Notifications";
constexpr int busTimeoutMs = 2000;

// Blocks the caller for up to busTimeoutMs. An error, a timeout or a reply of another type all
// come back as a null handle, so callers must test it before unpacking. A floating `parameters` is
// consumed by the call.
GVariantPtr callBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                                  busTimeoutMs, nullptr, nullptr);
    return GVariantPtr{reply};
}

}  // namespace

std::string notificationMarkup(std::string_view text) {
    std::string markup;
    markup.reserve(text.size());
    // Going byte by byte is safe for UTF-8, whose multibyte sequences never contain these ASCII
    // values. Existing entities are escaped again: "a<b &lt;" becomes "a&lt;b &amp;lt;".
    for (const char c : text) {
        switch (c) {
            case '&': markup += "&amp;"; break;
            case '<': markup += "&lt;"; break;
            case '>': markup += "&gt;"; break;
            default: markup += c;
        }
    }
    return markup;
}

DesktopNotifications::DesktopNotifications(GDBusConnection* bus)
    : bus_{bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr} {
    if (!bus_) return;
    // The watch's first word comes from the event loop; until then the bus's present answer holds.
    if (GVariantPtr owned = callBus(bus_.get(), "NameHasOwner", g_variant_new("(s)", serviceName), "(b)")) {
        gboolean hasOwner = FALSE;
        g_variant_get(owned.get(), "(b)", &hasOwner);
        owned_ = hasOwner != FALSE;
    }
    // No auto-start: a server that can be started is found among the activatable names instead, and
    // watching must not start one.
    watch_ = g_bus_watch_name_on_connection(bus_.get(), serviceName, G_BUS_NAME_WATCHER_FLAGS_NONE, &nameAppeared,
                                            &nameVanished, this, nullptr);
}

DesktopNotifications::~DesktopNotifications() {
    // The watch holds a bare `this`, so it must end before the members go. The id stays 0 when
    // there was no bus.
    if (watch_ != 0) g_bus_unwatch_name(watch_);
}

void DesktopNotifications::nameAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
    static_cast<DesktopNotifications*>(self)->owned_ = true;
}

void DesktopNotifications::nameVanished(GDBusConnection*, const gchar*, gpointer self) {
    static_cast<DesktopNotifications*>(self)->owned_ = false;
}

bool DesktopNotifications::available() const {
    if (!bus_) return false;
    if (owned_) return true;
    GVariantPtr activatable = callBus(bus_.get(), "ListActivatableNames", nullptr, "(as)");
    if (!activatable) return false;
    GVariantIter* names = nullptr;
    g_variant_get(activatable.get(), "(as)", &names);
    bool found = false;
    const gchar* name = nullptr;
    // "&s" lends pointers into `activatable`, so the names need no freeing, but the iterator does.
    while (g_variant_iter_loop(names, "&s", &name))
        if (std::strcmp(name, serviceName) == 0) found = true;
    g_variant_iter_free(names);
    return found;
}

void DesktopNotifications::post(const std::string& title, const std::string& body) const {
    if (!bus_) return;
    // D-Bus strings must be valid UTF-8. Passing the length also rejects embedded null bytes,
    // which c_str() would otherwise cut short.
    if (!g_utf8_validate(title.c_str(), static_cast<gssize>(title.size()), nullptr) ||
        !g_utf8_validate(body.c_str(), static_cast<gssize>(body.size()), nullptr))
        return;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("zenmora"));
    const std::string appName{productName};
    const std::string summary = notificationMarkup(title);
    const std::string markup = notificationMarkup(body);
    // g_variant_new consumes both builders, so they need no clearing. Without a callback, a failed
    // delivery goes unreported. The call flags let the bus start an activatable server, which is
    // why available() counts one.
    g_dbus_connection_call(bus_.get(), serviceName, "/org/freedesktop/Notifications", serviceName, "Notify",
                           g_variant_new("(susssasa{sv}i)", appName.c_str(), 0u, "", summary.c_str(), markup.c_str(),
                                         &actions, &hints, -1),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace zenmora::shell::linux_backend
