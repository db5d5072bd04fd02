#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/src/lib/panel.hpp"
#include "shell/src/linux/icons.hpp"

namespace zenmora::shell::linux_backend {

// The status item `calendar` as a StatusNotifierItem on the session bus: the lotus as its pixmap,
// the title as its label, no menu. It registers with the StatusNotifierWatcher and again whenever a
// watcher appears. The host's activate, secondary-activate and context-menu calls arrive as presses
// of the left, middle and right button.
class StatusItem {
public:
    using PressHandler = std::function<void(const StatusEvent&)>;

    // Owns a bus name and exports the item; null with the reason in `error` when that fails.
    static std::unique_ptr<StatusItem> create(GDBusConnection* bus, IconPixmap icon, PressHandler onPress,
                                              std::string& error);
    ~StatusItem();

    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // Sets the label unchanged and tells the hosts.
    void setTitle(const std::string& title);

    // Used by the bus callbacks.
    GVariant* property(const char* name) const;
    void press(MouseButton button, int x, int y) const;
    void registerWithWatcher();

private:
    StatusItem(GDBusConnection* bus, IconPixmap icon, PressHandler onPress);

    GObjectPtr<GDBusConnection> bus_;
    IconPixmap icon_;
    PressHandler onPress_;
    std::string busName_;
    std::string title_;
    guint objectId_ = 0;
    guint watcherWatch_ = 0;
};

// Where a host gives only a point, the icon is taken as a rectangle of the icon's size centred on it.
IconRect iconRectAround(int x, int y);

}  // namespace zenmora::shell::linux_backend
