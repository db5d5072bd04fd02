#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/src/lib/identity.hpp"
#include "shell/src/lib/outcome.hpp"

namespace zenmora::shell {

struct Size {
    double width = 0;
    double height = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool contains(double px, double py) const { return px >= x && px < right() && py >= y && py < bottom(); }
};

// A monitor and the part of it that the desktop's bars and docks leave to windows.
struct Monitor {
    Rect geometry;
    Rect workArea;
};

// What the shell's logic asks of the desktop. Window operations may be called from any thread; the
// platform carries them out on its main thread. Sizes and positions are physical pixels.
class Platform {
public:
    virtual ~Platform() = default;

    virtual bool hasWindow(WindowLabel label) = 0;
    virtual Outcome showWindow(WindowLabel label) = 0;
    virtual Outcome hideWindow(WindowLabel label) = 0;
    virtual Outcome unminimizeWindow(WindowLabel label) = 0;
    virtual Outcome focusWindow(WindowLabel label) = 0;
    virtual Outcome moveWindow(WindowLabel label, int x, int y) = 0;
    virtual std::optional<bool> isWindowVisible(WindowLabel label) = 0;
    virtual std::optional<Size> windowOuterSize(WindowLabel label) = 0;
    // Every monitor, in the coordinates of the status item's events; empty when they cannot be read.
    virtual std::vector<Monitor> monitors() = 0;

    // Starts `work` on a thread of its own that nobody joins.
    virtual Outcome spawnDetached(std::function<void()> work) = 0;
    // Asks the event loop to end and the process to exit with `status`.
    virtual void exitProcess(int status) = 0;
    // Hands `target` as the single argument to the desktop's opener, without waiting for it.
    virtual Outcome openExternal(const std::string& target) = 0;
    // The user's folder for downloaded files (on Linux the XDG download directory, else the home
    // folder); empty when there is none.
    virtual std::string downloadDirectory() = 0;
    // Puts the title on the status item, and the date line under it in its tooltip (empty: the
    // platform's own line); "the menu bar item is missing" when there is none.
    virtual Outcome setStatusTitle(const std::string& title, const std::string& tooltip) = 0;
    // Runs the page's event dispatch in the window: `deliveryJson` is {"event","payload","ids"}, or
    // {"channel","payload"} for a message on a channel the page opened with a command.
    virtual void deliverEvent(WindowLabel label, const std::string& deliveryJson) = 0;

    // Desktop notifications: whether a notification server is on the session bus, and posting one.
    virtual bool notificationsAvailable() = 0;
    virtual void postNotification(const std::string& title, const std::string& body) = 0;
};

// The start-at-login service. Each operation waits for its answer.
class AutostartService {
public:
    virtual ~AutostartService() = default;
    virtual Outcome enable() = 0;
    virtual Outcome disable() = 0;
    // Whether start at login is on; a failure is an error text.
    virtual std::optional<bool> query(std::string* error = nullptr) = 0;
    // Where the user sees the entry (a folder or a tool the desktop's opener takes), made ready to open.
    virtual std::string prepareLocation() = 0;
};

// The monotonic clock, and sleeping on it.
class Clock {
public:
    using Moment = std::chrono::nanoseconds;  // since an arbitrary fixed origin
    virtual ~Clock() = default;
    virtual Moment now() = 0;
    virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
};

class SteadyClock final : public Clock {
public:
    Moment now() override;
    void sleepFor(std::chrono::nanoseconds duration) override;
};

}  // namespace zenmora::shell
