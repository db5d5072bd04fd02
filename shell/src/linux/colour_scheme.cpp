/*
 * Decides whether the panel should look dark and which text colour it takes, and reports each
 * change. The facts come from the desktop portal, XFCE's panel settings and GTK's own settings and
 * theme. D-Bus answers and signals store their fact in the ColourSchemeWatcher through
 * portalSchemeRead or panelDarkRead, and both end in refresh, as GTK's change signals do. refresh
 * gathers all facts, lets panelLook weigh them and calls the callback only when the result
 * differs. There are no locks: callbacks are expected on the thread that created the watcher,
 * whose main loop has to run for them to arrive.
 */
#include "shell/src/linux/colour_scheme.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace zenmora::shell::linux_backend {
namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* colourSchemeKey = "color-scheme";

constexpr const char* xfconfName = "org.xfce.Xfconf";
constexpr const char* xfconfPath = "/org/xfce/Xfconf";
constexpr const char* panelChannel = "xfce4-panel";
constexpr const char* panelDarkMode = "/panels/dark-mode";

constexpr Rgba lightText{1, 1, 1, 1};
constexpr Rgba darkText{0.12, 0.12, 0.12, 1};

// The weights add up to 1, so white gives 1, black 0, and 0.5 serves as the border between light
// and dark.
double luminance(const Rgba& colour) {
    return 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue;
}

// Only a suffix or the whole name counts: "Adwaita-dark" and "Adwaita:dark" match, "Darkly" does
// not. The lambda takes unsigned char because std::tolower is undefined for negative values.
bool namedDark(std::string_view theme) {
    std::string lower{theme};
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.ends_with("-dark") || lower.ends_with(":dark") || lower.ends_with("_dark") || lower == "dark";
}

// Answers wrap the value in one variant, or in two from older portals; the value inside, if it is
// of the given type.
GVariantPtr unwrapped(GVariant* value, const GVariantType* type) {
    // Takes a reference of its own, so the caller's value stays untouched and the result can
    // outlive it.
    GVariantPtr owned{g_variant_ref(value)};
    // g_variant_get_variant returns a new reference before reset drops the outer one, so the inner
    // value survives the step.
    while (owned && g_variant_is_of_type(owned.get(), G_VARIANT_TYPE_VARIANT))
        owned.reset(g_variant_get_variant(owned.get()));
    if (!owned || !g_variant_is_of_type(owned.get(), type)) return nullptr;
    return owned;
}

std::optional<std::uint32_t> schemeOf(GVariant* value) {
    const GVariantPtr inner = unwrapped(value, G_VARIANT_TYPE_UINT32);
    if (!inner) return std::nullopt;
    return g_variant_get_uint32(inner.get());
}

void onPortalRead(GObject* source, GAsyncResult* result, gpointer data) {
    GError* raw = nullptr;
    GVariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw)};
    GErrorPtr error{raw};
    // A cancelled call belongs to a watcher that is gone.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* watcher = static_cast<ColourSchemeWatcher*>(data);
    // A failed call, such as one to a desktop without the portal, clears the fact and leaves the
    // decision to the other sources.
    if (!reply) {
        watcher->portalSchemeRead(std::nullopt);
        return;
    }
    GVariantPtr value{g_variant_get_child_value(reply.get(), 0)};
    watcher->portalSchemeRead(schemeOf(value.get()));
}

void onPortalSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer data) {
    const gchar* group = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from parameters and must not be freed, while "v" hands over a
    // new reference that owned releases. The signal reports every setting, hence the test for
    // group and key.
    g_variant_get(parameters, "(&s&sv)", &group, &key, &value);
    GVariantPtr owned{value};
    if (std::string_view{group} == appearance && std::string_view{key} == colourSchemeKey)
        static_cast<ColourSchemeWatcher*>(data)->portalSchemeRead(schemeOf(value));
}

std::optional<bool> booleanOf(GVariant* value) {
    const GVariantPtr inner = unwrapped(value, G_VARIANT_TYPE_BOOLEAN);
    if (!inner) return std::nullopt;
    return g_variant_get_boolean(inner.get()) != FALSE;
}

// Follows the same order as onPortalRead: finish the call, return on cancellation, and only then
// touch the watcher, which may already be destroyed.
void onPanelDarkRead(GObject* source, GAsyncResult* result, gpointer data) {
    GError* raw = nullptr;
    GVariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw)};
    GErrorPtr error{raw};
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* watcher = static_cast<ColourSchemeWatcher*>(data);
    if (!reply) {
        watcher->panelDarkRead(std::nullopt);
        return;
    }
    GVariantPtr value{g_variant_get_child_value(reply.get(), 0)};
    watcher->panelDarkRead(booleanOf(value.get()));
}

// Serves both XFCE signals, which begin with channel and property. A removal returns before the
// third argument is read, since only a change carries a value.
void onPanelPropertyChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                            GVariant* parameters, gpointer data) {
    GVariantPtr channelName{g_variant_get_child_value(parameters, 0)};
    GVariantPtr property{g_variant_get_child_value(parameters, 1)};
    if (std::string_view{g_variant_get_string(channelName.get(), nullptr)} != panelChannel ||
        std::string_view{g_variant_get_string(property.get(), nullptr)} != panelDarkMode)
        return;
    auto* watcher = static_cast<ColourSchemeWatcher*>(data);
    if (std::string_view{signal} == "PropertyRemoved") {
        watcher->panelDarkRead(std::nullopt);
        return;
    }
    GVariantPtr value{g_variant_get_child_value(parameters, 2)};
    watcher->panelDarkRead(booleanOf(value.get()));
}

void onGtkSettingChanged(GObject*, GParamSpec*, gpointer data) {
    static_cast<ColourSchemeWatcher*>(data)->refresh();
}

std::optional<Rgba> themeForeground() {
    // A window, never shown, takes the theme's plain text colour (a widget without a window has only
    // the style sheets' initial colour).
    GtkWidget* probe = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GdkRGBA colour{};
    // The state is given explicitly, so the colour is that of ordinary text whatever state the
    // probe is in.
    gtk_style_context_get_color(gtk_widget_get_style_context(probe), GTK_STATE_FLAG_NORMAL, &colour);
    // GTK holds its own reference to a toplevel window, so it has to be destroyed explicitly or
    // each refresh would leave one behind.
    gtk_widget_destroy(probe);
    // A fully transparent colour says nothing about the theme and counts as unknown; any other is
    // made opaque.
    if (colour.alpha <= 0) return std::nullopt;
    return Rgba{colour.red, colour.green, colour.blue, 1};
}

}  // namespace

// Sources are asked in order of rank. A panel flag of true wins outright, while false or empty
// passes on to the portal, where 1 means dark and 2 light. With any other portal value, or none, a
// single dark hint from GTK is enough: its preference, the theme's name or a light text colour.
PanelLook panelLook(const SchemeFacts& facts) {
    bool dark = false;
    if (facts.panelDark == true) {
        dark = true;
    } else if (facts.portalScheme == 1u) {
        dark = true;
    } else if (facts.portalScheme == 2u) {
        dark = false;
    } else {
        dark = facts.gtkPrefersDark || namedDark(facts.gtkThemeName) ||
               (facts.gtkForeground && luminance(*facts.gtkForeground) > 0.5);
    }
    Rgba text = dark ? lightText : darkText;
    // The theme's text colour is used only if it contrasts with the chosen look. Grey at 0.9 fits
    // a dark panel; if the portal asked for light, it would be unreadable and darkText stays.
    if (facts.gtkForeground && (luminance(*facts.gtkForeground) > 0.5) == dark) text = *facts.gtkForeground;
    return {dark, text};
}

namespace {

// The variable is a colon-separated list. For "ubuntu:XFCE" the first round removes 7 characters
// and the second matches. The last name has no colon after it, so the removal is capped at what is
// left; going past the end would be undefined.
bool onXfce() {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktops == nullptr) return false;
    std::string_view rest{desktops};
    while (!rest.empty()) {
        const std::string_view name = rest.substr(0, rest.find(':'));
        if (name == "XFCE") return true;
        rest.remove_prefix(std::min(rest.size(), name.size() + 1));
    }
    return false;
}

}  // namespace

// Without a bus the watcher relies on GTK alone. The callback can run before the constructor
// returns, so whatever it uses must be ready by then.
ColourSchemeWatcher::ColourSchemeWatcher(GDBusConnection* bus, Changed changed)
    : bus_{bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr},
      changed_{std::move(changed)},
      cancellable_{g_cancellable_new()} {
    settings_ = gtk_settings_get_default();
    if (settings_ != nullptr) {
        g_signal_connect(settings_, "notify::gtk-theme-name", G_CALLBACK(onGtkSettingChanged), this);
        g_signal_connect(settings_, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onGtkSettingChanged),
                         this);
    }
    refresh();
    if (bus_) {
        // Subscribing comes before the read, so a change made between the two is not missed.
        portalSubscription_ = g_dbus_connection_signal_subscribe(
            bus_.get(), nullptr, settingsInterface, "SettingChanged", portalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            onPortalSettingChanged, this, nullptr);
        // Asked without waiting: a desktop without the portal answers with an error, a slow one later.
        g_dbus_connection_call(bus_.get(), portalName, portalPath, settingsInterface, "Read",
                               g_variant_new("(ss)", appearance, colourSchemeKey), G_VARIANT_TYPE("(v)"),
                               G_DBUS_CALL_FLAGS_NONE, 10000, cancellable_.get(), onPortalRead, this);
        if (onXfce()) {
            // XFCE's panel can be dark on a light theme; it says so in its own settings, whose service
            // runs in every XFCE session (and is not started for this alone).
            panelSubscription_ = g_dbus_connection_signal_subscribe(
                bus_.get(), xfconfName, xfconfName, "PropertyChanged", xfconfPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                onPanelPropertyChanged, this, nullptr);
            panelRemovedSubscription_ = g_dbus_connection_signal_subscribe(
                bus_.get(), xfconfName, xfconfName, "PropertyRemoved", xfconfPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                onPanelPropertyChanged, this, nullptr);
            g_dbus_connection_call(bus_.get(), xfconfName, xfconfPath, xfconfName, "GetProperty",
                                   g_variant_new("(ss)", panelChannel, panelDarkMode), G_VARIANT_TYPE("(v)"),
                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, cancellable_.get(), onPanelDarkRead,
                                   this);
        }
    }
}

// Every registration holds a bare pointer to this object, so all must be undone here. Cancelled
// calls still complete later, but their handlers see the cancellation and return without using the
// pointer.
ColourSchemeWatcher::~ColourSchemeWatcher() {
    g_cancellable_cancel(cancellable_.get());
    // An id of 0 means never subscribed, which also covers a watcher without a bus.
    for (const guint id : {portalSubscription_, panelSubscription_, panelRemovedSubscription_})
        if (id != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), id);
    if (settings_ != nullptr) g_signal_handlers_disconnect_by_data(settings_, this);
}

void ColourSchemeWatcher::portalSchemeRead(std::optional<std::uint32_t> scheme) {
    portalScheme_ = scheme;
    refresh();
}

void ColourSchemeWatcher::panelDarkRead(std::optional<bool> dark) {
    panelDark_ = dark;
    refresh();
}

void ColourSchemeWatcher::refresh() {
    gboolean prefersDark = FALSE;
    gchar* theme = nullptr;
    // g_object_get returns a copy of the theme name, which themeName frees.
    if (settings_ != nullptr)
        g_object_get(settings_, "gtk-application-prefer-dark-theme", &prefersDark, "gtk-theme-name", &theme, nullptr);
    GCharPtr themeName{theme};
    const PanelLook look = panelLook({panelDark_, portalScheme_, prefersDark != FALSE, themeName ? themeName.get() : "",
                                      themeForeground()});
    if (look == look_) return;
    // Stored before the callback runs, so a refresh triggered from inside it compares against the
    // new look and does not report it again.
    look_ = look;
    if (changed_) changed_(look_);
}

}  // namespace zenmora::shell::linux_backend
