#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/src/lib/panel.hpp"
#include "shell/src/linux/colour_scheme.hpp"
#include "shell/src/linux/icons.hpp"
#include "shell/src/xdg/desktop.hpp"

namespace zenmora::shell::linux_backend {

// The status item `calendar` as a StatusNotifierItem on the session bus. Its icon is the symbolic
// lotus by name from its own icon theme, and pictures of it in the status area's text colour, which
// follows the desktop's colour scheme. Its title is the label beside the icon on desktops that draw
// one; elsewhere the lunar day is drawn into the pictures under the lotus (with no icon name, so that
// the host takes the pictures). The tooltip holds the title and today's date. It offers no menu:
// hosts that find one (even an empty one) show it on a right press instead of calling the item, and
// every button must reach the panel. It registers
// with the StatusNotifierWatcher and again whenever a watcher appears. The host's activate,
// secondary-activate and context-menu calls arrive as presses of the left, middle and right button.
// It needs no window.
class StatusItem {
public:
    using PressHandler = std::function<void(const StatusEvent&)>;

    struct Options {
        xdg::TitleForm form = xdg::TitleForm::inIcon;
        // Where the icon theme with the symbolic lotus lives; empty when it could not be written.
        std::string iconThemePath;
    };

    // Owns a bus name and exports the item; null with the reason in `error` when that fails.
    static std::unique_ptr<StatusItem> create(GDBusConnection* bus, GObjectPtr<GdkPixbuf> lotus, Options options,
                                              PressHandler onPress, std::string& error);
    ~StatusItem();

    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // Sets the title unchanged, and the tooltip's date line (empty: the item's own, `todayLine`), and
    // tells the hosts.
    void setTitle(const std::string& title, const std::string& dateLine = {});
    // Draws the pictures for the status area's look and tells the hosts.
    void setLook(const PanelLook& look);

    // Works out the pictures' look and starts following the desktop's colour scheme, once: before
    // anything reads or redraws the pictures.
    void settleLook();

    // Used by the bus callbacks.
    GVariant* property(const char* name) const;
    void press(MouseButton button, int x, int y) const;
    void registerWithWatcher();
    void watcherAppeared();
    void watcherVanished();
    // Runs `next` once, when the first registration has been answered or no watcher is there.
    void whenRegistered(std::function<void()> next);
    void registrationSettled();

private:
    StatusItem(GDBusConnection* bus, GObjectPtr<GdkPixbuf> lotus, Options options, PressHandler onPress);
    void redraw();
    void emit(const char* signal, GVariant* parameters = nullptr);

    GObjectPtr<GDBusConnection> bus_;
    GObjectPtr<GdkPixbuf> lotus_;
    Options options_;
    PressHandler onPress_;
    std::string busName_;
    std::string title_;
    std::string dateLine_;
    PanelLook look_;
    std::vector<IconPixmap> pixmaps_;
    guint objectId_ = 0;
    guint watcherWatch_ = 0;
    std::unique_ptr<ColourSchemeWatcher> scheme_;
    std::function<void()> registered_;
    bool registrationDone_ = false;
    // The registration sent when the item was made, before the watch first reported the watcher.
    bool registeredAhead_ = false;
    // Cancels the answers still awaited when the item goes.
    GObjectPtr<GCancellable> pending_{g_cancellable_new()};
};

// Where a host gives only a point, the icon is taken as a rectangle of the icon's size centred on it.
IconRect iconRectAround(int x, int y);

// The tooltip's second line when the page has sent none: today's date as the system's locale writes it.
std::string todayLine();

}  // namespace zenmora::shell::linux_backend
