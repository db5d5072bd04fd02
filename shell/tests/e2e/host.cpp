// zenmora-e2e-host: a small desktop for the end-to-end tests and the headless run, on the session
// bus. It is the notification server (org.freedesktop.Notifications) and prints what it is asked to
// do, one line each, to its standard output:
//   ready
//   notify <summary>\t<body>
// It ends when its standard input closes.
#include <gio/gio.h>
#include <gio/gunixinputstream.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* notificationsXml = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>)xml";

struct Host {
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    guint lastNotification = 0;
};

void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void onNotificationsCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* host = static_cast<Host*>(data);
    const std::string name = method;
    if (name == "GetCapabilities") {
        const gchar* capabilities[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "Notify") {
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        say(std::string{"notify "} + summary + "\t" + body);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++host->lastNotification));
    } else if (name == "CloseNotification") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(ssss)", "zenmora-e2e-host", "Zenmora", "1", "1.2"));
    }
}

gboolean onInput(GIOChannel* channel, GIOCondition, gpointer data) {
    auto* host = static_cast<Host*>(data);
    gchar* line = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    g_free(line);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        g_main_loop_quit(host->loop);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
    Host host;
    host.loop = g_main_loop_new(nullptr, FALSE);
    GError* error = nullptr;
    host.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (host.bus == nullptr) {
        std::fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }

    GDBusNodeInfo* notifications = g_dbus_node_info_new_for_xml(notificationsXml, nullptr);
    static const GDBusInterfaceVTable notificationsTable{onNotificationsCall, nullptr, nullptr, {}};
    g_dbus_connection_register_object(host.bus, "/org/freedesktop/Notifications", notifications->interfaces[0],
                                      &notificationsTable, &host, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        host.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (owned == nullptr) {
        std::fprintf(stderr, "could not own the notification service: %s\n", error->message);
        return 1;
    }
    g_variant_unref(owned);

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, &host);
    say("ready");
    g_main_loop_run(host.loop);

    g_io_channel_unref(input);
    g_dbus_node_info_unref(notifications);
    g_object_unref(host.bus);
    g_main_loop_unref(host.loop);
    return 0;
}
