#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "shell/src/linux/gobject_ptr.hpp"
#include "shell/src/linux/icons.hpp"

namespace zenmora::shell::linux_backend {

// How the status area is likely drawn: dark or light, and the colour its text is drawn in.
struct PanelLook {
    bool dark = false;
    Rgba text;
    friend bool operator==(const PanelLook&, const PanelLook&) = default;
};

// What the desktop tells of its colour scheme. `portalScheme` is the settings portal's
// org.freedesktop.appearance color-scheme (0 no preference, 1 dark, 2 light), when it answered.
// `panelDark` is the desktop's own word on its panel, where it has one: XFCE's panel can be dark
// whatever the theme (Debian's default).
struct SchemeFacts {
    std::optional<bool> panelDark;
    std::optional<std::uint32_t> portalScheme;
    bool gtkPrefersDark = false;
    std::string_view gtkThemeName;
    std::optional<Rgba> gtkForeground;
};

// A panel said to be dark is dark; otherwise the portal's preference decides; without one, GTK's: a
// dark preference, a theme named dark, or a theme whose text is light. The text colour is the
// theme's own when it suits the scheme.
PanelLook panelLook(const SchemeFacts& facts);

// Reads the desktop's colour scheme from the settings portal, GTK and, on XFCE, the panel's own
// dark mode, and tells of every change. Main thread only.
class ColourSchemeWatcher {
public:
    using Changed = std::function<void(const PanelLook&)>;

    ColourSchemeWatcher(GDBusConnection* bus, Changed changed);
    ~ColourSchemeWatcher();
    ColourSchemeWatcher(const ColourSchemeWatcher&) = delete;
    ColourSchemeWatcher& operator=(const ColourSchemeWatcher&) = delete;

    const PanelLook& look() const { return look_; }

    // Used by the callbacks.
    void portalSchemeRead(std::optional<std::uint32_t> scheme);
    void panelDarkRead(std::optional<bool> dark);
    void refresh();

private:
    GObjectPtr<GDBusConnection> bus_;
    Changed changed_;
    std::optional<std::uint32_t> portalScheme_;
    std::optional<bool> panelDark_;
    guint panelSubscription_ = 0;
    guint panelRemovedSubscription_ = 0;
    PanelLook look_;
    guint portalSubscription_ = 0;
    GtkSettings* settings_ = nullptr;
    GObjectPtr<GCancellable> cancellable_;
};

}  // namespace zenmora::shell::linux_backend
