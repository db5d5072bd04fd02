#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "shell/src/lib/platform.hpp"
#include "shell/src/linux/desktop_notifications.hpp"
#include "shell/src/linux/gobject_ptr.hpp"
#include "shell/src/linux/web_module.hpp"

namespace zenmora::shell::linux_backend {

// What the windows report back to the application.
struct WindowHooks {
    // Runs a command posted by a page and hands the bridge's JSON reply text to `reply`, at once or
    // later and from any thread.
    std::function<void(WindowLabel, const std::string& message, std::function<void(std::string)> reply)> command;
    std::function<void()> mainCloseRequested;
    std::function<void()> panelCloseRequested;
    std::function<void()> panelFocusLost;
    // A page was loaded again: its registrations are gone.
    std::function<void(WindowLabel)> pageCommitted;
};

// The GTK 3 / WebKitGTK 4.1 platform: the two windows with their web views, the desktop's opener and
// notification service, and the event loop. It keeps no application state.
class GtkPlatform final : public Platform {
public:
    // The status item is the launcher's; it outlives the platform.
    GtkPlatform(GDBusConnection* sessionBus, gint64 startedAtUs, bool traceStartup, StatusItemHost* statusItem);
    ~GtkPlatform() override;

    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    // Creates both windows hidden and starts loading the page in each.
    void createWindows(WindowHooks hooks);
    // The exit status asked for by exitProcess; the launcher runs the event loop.
    int exitStatus() const { return exitStatus_; }

    GtkWindow* window(WindowLabel label) const;

    bool hasWindow(WindowLabel label) override;
    Outcome showWindow(WindowLabel label) override;
    Outcome hideWindow(WindowLabel label) override;
    Outcome unminimizeWindow(WindowLabel label) override;
    Outcome focusWindow(WindowLabel label) override;
    Outcome moveWindow(WindowLabel label, int x, int y) override;
    std::optional<bool> isWindowVisible(WindowLabel label) override;
    std::optional<Size> windowOuterSize(WindowLabel label) override;
    std::vector<Monitor> monitors() override;
    Outcome spawnDetached(std::function<void()> work) override;
    void exitProcess(int status) override;
    Outcome openExternal(const std::string& target) override;
    std::string downloadDirectory() override;
    Outcome setStatusTitle(const std::string& title, const std::string& tooltip) override;
    void deliverEvent(WindowLabel label, const std::string& deliveryJson) override;
    bool notificationsAvailable() override;
    void postNotification(const std::string& title, const std::string& body) override;

    struct PageWindow;
    // Called by the windows' signal handlers.
    void answerMessage(PageWindow& page, const std::string& message, std::function<void(std::string)> reply);
    void pageCommitted(PageWindow& page);
    void firstDraw(PageWindow& page);
    // Only the page the shell loaded may talk to it or navigate its window.
    bool isPageAddress(const char* uri) const;
    const WindowHooks& hooks() const { return hooks_; }

private:
    template <typename Work>
    auto onMainThread(Work work) -> decltype(work());
    std::unique_ptr<PageWindow> createPage(const WindowDefinition& definition, WebKitWebContext* context,
                                           WebKitWebView* relatedView);
    Outcome withWindow(WindowLabel label, const std::function<void(GtkWindow*)>& action);

    std::thread::id mainThread_;
    GObjectPtr<GDBusConnection> bus_;
    StatusItemHost* statusItem_;
    DesktopNotifications notifications_;
    gint64 startedAtUs_;
    bool traceStartup_;
    std::string pageAddress_;
    WindowHooks hooks_;
    std::array<std::unique_ptr<PageWindow>, 2> windows_;
    int exitStatus_ = 0;
};

}  // namespace zenmora::shell::linux_backend
