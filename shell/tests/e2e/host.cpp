// zenmora-e2e-host: a small desktop for the end-to-end tests and the headless run, on the session
// bus. It is the notification server (org.freedesktop.Notifications), a status-area host with its
// own StatusNotifierWatcher and the desktop's settings portal (its colour scheme alone). It prints what happens, one line each, to its standard output:
//   ready
//   notify <summary>\t<body>
//   registered <service>           an item registered with the watcher
//   icon <width>x<height> <drawn> <light|dark>
//                                  each of the item's pixmaps, how many of its pixels are not
//                                  transparent and whether they are light or dark, at registration
//                                  and at every change
//   icon-name <name> <theme path>  the item's icon name and theme path, at registration
//   menu <object path>             the item's menu, at registration
//   label <text>                   the item's label, at registration and at every change
//   tooltip <title>\t<text>         the item's tooltip, at registration and at every change
// and takes commands, one per line, on its standard input:
//   activate <x> <y> | secondary <x> <y> | context <x> <y>   call the item as a host does on a press
//   drop-watcher | watcher                                    give up or take the watcher's name
//   drop-notifications | notifications                        give up or take the notification
//                                                             server's name
//   bar <top|bottom|left|right> <thickness> | bar none        a status bar along that screen edge
//                                                             that reserves its room, as panels do
//   save-icon <file> [<height>]                               save the item's pixmap of that height
//                                                             (or the tallest) as PNG
//   scheme <0|1|2>                                            the portal's colour scheme (no preference,
//                                                             dark, light), told to the desktop
// It ends when its standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// GDBus checks incoming arguments against this signature before it calls onNotificationsCall,
// which therefore unpacks them by position. Moving an argument here means changing the child
// indexes there.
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

constexpr const char* watcherXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

// Read is the sole method declared, so onPortalCall need not look at the method's name.
constexpr const char* portalXml = R"xml(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
    </method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)xml";

// Serves as the bus name to own and also as the interface of the signal emitted at registration.
constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* notificationsName = "org.freedesktop.Notifications";
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";

// The state shared by all the D-Bus handlers and the command reader, which get it as their user
// data. They run on the main loop's thread, so nothing is locked. One item is tracked at a time,
// and a new registration replaces the former one.
struct Host {
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    guint lastNotification = 0;
    // Empty while no item is registered; itemPath has a meaning only when this is set.
    std::string itemService;
    std::string itemPath;
    // Zero in a subscription field means that none has been made yet.
    guint labelSubscription = 0;
    guint iconSubscription = 0;
    guint tooltipSubscription = 0;
    guint32 colourScheme = 0;
    // Opened by the first bar command, so a run without bars needs no X server.
    Display* display = nullptr;
    Window bar = 0;
};

// Flushes after each line, because standard output into a pipe is buffered in blocks and a test
// waiting for the line would otherwise not see it.
void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool requestName(GDBusConnection* bus, const char* name) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (reply == nullptr) {
        // Goes to standard error, so that standard output carries nothing but the lines the tests
        // read.
        std::fprintf(stderr, "could not own %s: %s\n", name, error->message);
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

void releaseName(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
}

// Fetches one property from the registered item, or null when the call fails. The call blocks the
// main loop for at most five seconds. The caller owns the returned value and must unref it.
GVariant* itemProperty(Host& host, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        host.bus, host.itemService.c_str(), host.itemPath.c_str(), "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", itemInterface, name), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        nullptr);
    if (reply == nullptr) return nullptr;
    GVariant* value = nullptr;
    // Unboxing the variant takes a reference of its own, so the value outlives the reply freed
    // next.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

// Prints one line per pixmap. A property that cannot be read gives "icon none", whereas an empty
// list of pixmaps prints nothing.
void reportIcon(Host& host) {
    GVariant* pixmaps = itemProperty(host, "IconPixmap");
    if (pixmaps == nullptr) {
        say("icon none");
        return;
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, pixmaps);
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    // This iterator hands out a new reference to the bytes on each round and does not release the
    // previous one, hence the unref at the end of the body.
    while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &bytes)) {
        gsize size = 0;
        const auto* data = static_cast<const guchar*>(g_variant_get_fixed_array(bytes, &size, 1));
        int drawn = 0;
        double brightness = 0;
        // Adding to i rather than subtracting from the unsigned size keeps an empty array from
        // wrapping round, and leaves out an incomplete last pixel.
        for (gsize i = 0; i + 3 < size; i += 4) {
            // Each pixel is four bytes, alpha first. Any alpha above zero counts as drawn, and
            // with the same weight in the mean however faint it is.
            if (data[i] == 0) continue;
            ++drawn;
            brightness += (data[i + 1] + data[i + 2] + data[i + 3]) / 3.0;
        }
        // The tone is the mean over the drawn pixels. One white and one black pixel give 255 / 2 =
        // 127.5, which is above 127 and so light. With nothing drawn the first test prevents a
        // division by zero and the answer is dark.
        const char* tone = drawn > 0 && brightness / drawn > 127 ? "light" : "dark";
        say("icon " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(drawn) + " " + tone);
        g_variant_unref(bytes);
    }
    g_variant_unref(pixmaps);
}

void reportTooltip(Host& host) {
    GVariant* tooltip = itemProperty(host, "ToolTip");
    if (tooltip == nullptr) {
        say("tooltip none");
        return;
    }
    const gchar* title = nullptr;
    const gchar* text = nullptr;
    // The two strings are borrowed from the tooltip, so it may be released only after the line is
    // printed. The nulls skip the icon name and the pixmaps.
    g_variant_get(tooltip, "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, &text);
    say(std::string{"tooltip "} + title + "\t" + text);
    g_variant_unref(tooltip);
}

// Puts a word in parentheses in place of a missing, wrongly typed or empty value, so the printed
// line still shows something for that field. The text is copied before the variant is released.
std::string stringProperty(Host& host, const char* name) {
    GVariant* value = itemProperty(host, name);
    if (value == nullptr) return "(none)";
    std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                               g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                           ? g_variant_get_string(value, nullptr)
                           : "(not a string)";
    g_variant_unref(value);
    return text.empty() ? "(empty)" : text;
}

// Picks one pixmap, turns it into a pixbuf and writes it as PNG. A wanted height of zero or less
// means the tallest.
void saveIcon(Host& host, const std::string& file, int wanted) {
    GVariant* pixmaps = host.itemService.empty() ? nullptr : itemProperty(host, "IconPixmap");
    if (pixmaps == nullptr) {
        say("no icon to save");
        return;
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, pixmaps);
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    GVariant* tallest = nullptr;
    gint32 tallestWidth = 0;
    gint32 tallestHeight = 0;
    while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &bytes)) {
        // With heights 16, 32 and 24, a wanted 0 keeps 32, a wanted 24 keeps 24 and a wanted 48
        // finds none. Among equal heights the last wins when one is asked for, the first when the
        // tallest is sought.
        if (wanted > 0 ? height == wanted : height > tallestHeight) {
            if (tallest != nullptr) g_variant_unref(tallest);
            // Takes over the reference from the iterator, so this branch does not unref the bytes.
            // It also keeps them alive once the list is released.
            tallest = bytes;
            tallestWidth = width;
            tallestHeight = height;
        } else {
            g_variant_unref(bytes);
        }
    }
    g_variant_unref(pixmaps);
    if (tallest == nullptr) {
        say("no icon to save");
        return;
    }
    gsize size = 0;
    const auto* argb = static_cast<const guchar*>(g_variant_get_fixed_array(tallest, &size, 1));
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, tallestWidth, tallestHeight);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Rows of the pixbuf may be padded, so the target is addressed by its stride, while the source
    // rows follow each other without gaps.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (gint32 y = 0; y < tallestHeight; ++y) {
        for (gint32 x = 0; x < tallestWidth; ++x) {
            // The index is computed in gsize to avoid overflowing 32 bits. For a width of 22, the
            // pixel at x 3, y 2 starts at byte (2 * 22 + 3) * 4 = 188.
            const gsize at = (static_cast<gsize>(y) * tallestWidth + x) * 4;
            // Guards the read when the item sent fewer bytes than its width and height call for.
            if (at + 3 >= size) continue;
            guchar* out = pixels + y * stride + x * 4;
            // Reorders alpha, red, green, blue into the red, green, blue, alpha that the pixbuf
            // holds.
            out[0] = argb[at + 1];
            out[1] = argb[at + 2];
            out[2] = argb[at + 3];
            out[3] = argb[at];
        }
    }
    const bool saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    g_variant_unref(tallest);
    say(saved ? "saved icon" : "could not save the icon");
}

// The signal carries the new text, so unlike for icon and tooltip no property has to be fetched.
// The guide is unpacked because the format must cover the whole tuple.
void onNewLabel(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer) {
    const gchar* label = nullptr;
    const gchar* guide = nullptr;
    g_variant_get(parameters, "(&s&s)", &label, &guide);
    say(std::string{"label "} + label);
}

// Reads the changed property back from the item, as these signals are not used for their content.
// It is subscribed to NewIcon and NewToolTip alone, so anything but the first means the tooltip.
void onItemChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant*,
                   gpointer data) {
    auto& host = *static_cast<Host*>(data);
    if (std::string_view{signal} == "NewIcon") {
        reportIcon(host);
    } else {
        reportTooltip(host);
    }
}

void onWatcherCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& host = *static_cast<Host*>(data);
    // The other declared method registers a host. It gets an empty reply and is not recorded.
    if (std::string{method} != "RegisterStatusNotifierItem") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    // An item names its bus name, or only its object path on the caller's connection.
    if (service[0] == '/') {
        host.itemService = sender;
        host.itemPath = service;
    } else {
        host.itemService = service;
        host.itemPath = "/StatusNotifierItem";
    }
    // Answered before any property is read: an item that blocks on its registration could not
    // serve those reads, and each would run into its timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    say("registered " + host.itemService);
    g_dbus_connection_emit_signal(host.bus, nullptr, "/StatusNotifierWatcher", watcherName,
                                  "StatusNotifierItemRegistered", g_variant_new("(s)", host.itemService.c_str()),
                                  nullptr);

    // Drops the subscriptions of the previous registration; otherwise an item that registers again
    // would have each change reported twice.
    for (guint* subscription : {&host.labelSubscription, &host.iconSubscription, &host.tooltipSubscription})
        if (*subscription != 0) g_dbus_connection_signal_unsubscribe(host.bus, *subscription);
    // Subscribed before the first reads below, so a change that falls between the two is still
    // reported, if perhaps twice. Sender and path limit it to this item.
    host.labelSubscription = g_dbus_connection_signal_subscribe(
        host.bus, host.itemService.c_str(), itemInterface, "XAyatanaNewLabel", host.itemPath.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onNewLabel, &host, nullptr);
    host.iconSubscription = g_dbus_connection_signal_subscribe(
        host.bus, host.itemService.c_str(), itemInterface, "NewIcon", host.itemPath.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onItemChanged, &host, nullptr);
    host.tooltipSubscription = g_dbus_connection_signal_subscribe(
        host.bus, host.itemService.c_str(), itemInterface, "NewToolTip", host.itemPath.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onItemChanged, &host, nullptr);
    reportIcon(host);
    say("icon-name " + stringProperty(host, "IconName") + " " + stringProperty(host, "IconThemePath"));
    say("menu " + stringProperty(host, "Menu"));
    reportTooltip(host);
    // A label that cannot be read prints no line at all, unlike the icon and the tooltip.
    if (GVariant* label = itemProperty(host, "XAyatanaLabel")) {
        say(std::string{"label "} + g_variant_get_string(label, nullptr));
        g_variant_unref(label);
    }
}

GVariant* onWatcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                            gpointer data) {
    auto& host = *static_cast<Host*>(data);
    const std::string property = name;
    if (property == "RegisteredStatusNotifierItems") {
        GVariantBuilder items;
        // The explicit type lets an empty list be built when no item is registered.
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        if (!host.itemService.empty()) g_variant_builder_add(&items, "s", host.itemService.c_str());
        return g_variant_builder_end(&items);
    }
    // This process is itself the host, so the answer does not depend on anyone having registered.
    if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
    // ProtocolVersion is the one declared property left at this point.
    return g_variant_new_int32(0);
}

void onNotificationsCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& host = *static_cast<Host*>(data);
    const std::string name = method;
    if (name == "GetCapabilities") {
        // The null ends the array, which the ^as format needs to find its length.
        const gchar* capabilities[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "Notify") {
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        // Children 3 and 4 are the summary and the body. Both are borrowed from the parameters,
        // which outlive this call.
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        say(std::string{"notify "} + summary + "\t" + body);
        // Incremented before use, so the first notification gets 1. The id of a notification to
        // replace is not looked at, so a replacement gets a new number too.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++host.lastNotification));
    } else if (name == "CloseNotification") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
        // Reached for GetServerInformation, the remaining declared method.
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(ssss)", "zenmora-e2e-host", "Zenmora", "1", "1.2"));
    }
}

// A dock window along one edge of the screen with the strut that reserves its room.
bool placeBar(Host& host, const std::string& edge, int thickness) {
    // Opened once and kept for later bars; main closes it.
    if (host.display == nullptr) host.display = XOpenDisplay(nullptr);
    Display* display = host.display;
    if (display == nullptr) return false;
    // The former bar goes first, so there is never more than one.
    if (host.bar != 0) {
        XDestroyWindow(display, host.bar);
        host.bar = 0;
    }
    if (edge == "none") {
        // Nothing in the main loop serves the X connection, so the request must be pushed out
        // here.
        XSync(display, False);
        return true;
    }
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    // Left, right, top and bottom thickness come first, then a start and an end along the edge for
    // each in the same order. The elements are long because Xlib takes 32-bit properties as longs,
    // even where a long has 64 bits.
    long strut[12] = {};
    int x = 0, y = 0, w = width, h = height;
    if (edge == "top") {
        h = thickness;
        // The end is inclusive: a bar of 30 on a screen 1920 wide sets the thickness to 30 and the
        // range to 0 to 1919.
        strut[2] = thickness, strut[8] = 0, strut[9] = width - 1;
    } else if (edge == "bottom") {
        // A bar of 30 on a screen 1080 high starts at y 1050.
        y = height - thickness, h = thickness;
        strut[3] = thickness, strut[10] = 0, strut[11] = width - 1;
    } else if (edge == "left") {
        w = thickness;
        strut[0] = thickness, strut[4] = 0, strut[5] = height - 1;
    } else if (edge == "right") {
        x = width - thickness, w = thickness;
        strut[1] = thickness, strut[6] = 0, strut[7] = height - 1;
    } else {
        return false;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x303030;
    attributes.override_redirect = False;
    host.bar = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                             &attributes);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, host.bar, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(
                    const_cast<Atom*>(&dock)), 1);
    XChangeProperty(display, host.bar, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    // Mapped after the type and the strut are set, so the window manager finds both when it first
    // handles the window.
    XMapWindow(display, host.bar);
    // Waits for the X server to take in the requests before the caller prints that the bar is
    // there.
    XSync(display, False);
    return true;
}

void onPortalCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                  GDBusMethodInvocation* invocation, gpointer data) {
    auto& host = *static_cast<Host*>(data);
    const gchar* group = nullptr;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &group, &key);
    // The colour scheme is the only setting answered; any other pair gets an error reply, which a
    // client can tell from a value.
    if (std::string_view{group} != "org.freedesktop.appearance" || std::string_view{key} != "color-scheme") {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "no such setting");
        return;
    }
    // As older portals answer: the value inside one more variant.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(host.colourScheme))));
}

// Runs one command line and prints its outcome. Calls to the item block until it answers or five
// seconds pass.
void runCommand(Host& host, const std::string& line) {
    std::istringstream words{line};
    std::string command;
    words >> command;
    if (command == "activate" || command == "secondary" || command == "context") {
        int x = 0;
        int y = 0;
        // Coordinates left out stay at zero.
        words >> x >> y;
        if (host.itemService.empty()) {
            say("no item");
            return;
        }
        const char* method = command == "activate" ? "Activate" : command == "secondary" ? "SecondaryActivate" : "ContextMenu";
        GError* error = nullptr;
        // A null reply type accepts whatever the method returns, since only success or failure is
        // reported.
        GVariant* reply = g_dbus_connection_call_sync(host.bus, host.itemService.c_str(), host.itemPath.c_str(),
                                                      itemInterface, method, g_variant_new("(ii)", x, y), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (reply == nullptr) {
            say(std::string{"failed "} + method + " " + error->message);
            g_error_free(error);
            return;
        }
        g_variant_unref(reply);
        say(std::string{"called "} + method);
    } else if (command == "drop-watcher") {
        releaseName(host.bus, watcherName);
        // Forgets the item, so presses answer "no item" and the watcher lists none until an item
        // registers again.
        host.itemService.clear();
        say("watcher dropped");
    } else if (command == "watcher") {
        if (requestName(host.bus, watcherName)) say("watcher owned");
    } else if (command == "drop-notifications") {
        releaseName(host.bus, notificationsName);
        say("notifications dropped");
    } else if (command == "notifications") {
        if (requestName(host.bus, notificationsName)) say("notifications owned");
    } else if (command == "scheme") {
        // Stored before the signal goes out, so a client that answers the signal with a Read gets
        // the new value. The number is not checked against a range.
        words >> host.colourScheme;
        g_dbus_connection_emit_signal(host.bus, nullptr, "/org/freedesktop/portal/desktop",
                                      "org.freedesktop.portal.Settings", "SettingChanged",
                                      g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                    g_variant_new_uint32(host.colourScheme)),
                                      nullptr);
        say("scheme " + std::to_string(host.colourScheme));
    } else if (command == "save-icon") {
        std::string file;
        int height = 0;
        // The file is read as one word and so cannot contain spaces. Without a height the zero
        // stays and selects the tallest pixmap.
        words >> file >> height;
        saveIcon(host, file, height);
    } else if (command == "bar") {
        std::string edge;
        int thickness = 0;
        words >> edge >> thickness;
        say(placeBar(host, edge, thickness) ? "bar " + edge : "no bar " + edge);
    } else if (!command.empty()) {
        say("unknown command " + command);
    }
}

// Handles one line per call; returning G_SOURCE_CONTINUE keeps the watch in place for the next.
gboolean onInput(GIOChannel* channel, GIOCondition, gpointer data) {
    auto& host = *static_cast<Host*>(data);
    gchar* raw = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &raw, &length, nullptr, nullptr);
    // End of input is the normal way to stop: it leaves the main loop, and main then cleans up.
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        g_free(raw);
        g_main_loop_quit(host.loop);
        return G_SOURCE_REMOVE;
    }
    // A read may yield no line, in which case an empty string goes on and runCommand ignores it.
    std::string line = raw == nullptr ? std::string{} : std::string{raw, length};
    g_free(raw);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    runCommand(host, line);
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
    GDBusNodeInfo* watcher = g_dbus_node_info_new_for_xml(watcherXml, nullptr);
    GDBusNodeInfo* portal = g_dbus_node_info_new_for_xml(portalXml, nullptr);
    static const GDBusInterfaceVTable portalTable{onPortalCall, nullptr, nullptr, {}};
    // Each XML text declares a single interface, hence index 0. The objects are exported before
    // the names are requested, so a client that sees a name appear finds its object there.
    g_dbus_connection_register_object(host.bus, "/org/freedesktop/portal/desktop", portal->interfaces[0],
                                      &portalTable, &host, nullptr, nullptr);
    static const GDBusInterfaceVTable notificationsTable{onNotificationsCall, nullptr, nullptr, {}};
    static const GDBusInterfaceVTable watcherTable{onWatcherCall, onWatcherProperty, nullptr, {}};
    g_dbus_connection_register_object(host.bus, "/org/freedesktop/Notifications", notifications->interfaces[0],
                                      &notificationsTable, &host, nullptr, nullptr);
    g_dbus_connection_register_object(host.bus, "/StatusNotifierWatcher", watcher->interfaces[0], &watcherTable,
                                      &host, nullptr, nullptr);
    if (!requestName(host.bus, notificationsName) || !requestName(host.bus, watcherName) ||
        !requestName(host.bus, "org.freedesktop.portal.Desktop"))
        return 1;

    GIOChannel* input = g_io_channel_unix_new(0);
    // Hang-up and error are watched too, so that a closed pipe wakes onInput and ends the program.
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, &host);
    // Printed once names, objects and input are set up, so a test may start sending commands on
    // seeing it.
    say("ready");
    g_main_loop_run(host.loop);

    // Closing the connection also removes a bar that is still shown.
    if (host.display != nullptr) XCloseDisplay(host.display);
    g_io_channel_unref(input);
    g_dbus_node_info_unref(portal);
    g_dbus_node_info_unref(watcher);
    g_dbus_node_info_unref(notifications);
    g_object_unref(host.bus);
    g_main_loop_unref(host.loop);
    return 0;
}
