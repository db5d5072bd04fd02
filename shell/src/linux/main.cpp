// zenmora: the desktop shell on Linux.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/src/lib/commands.hpp"
#include "shell/src/lib/identity.hpp"
#include "shell/src/linux/gtk_platform.hpp"
#include "shell/src/xdg/autostart.hpp"
#include "shell/src/xdg/desktop.hpp"

namespace {

using namespace zenmora::shell;
using namespace zenmora::shell::linux_backend;

[[noreturn]] void failStart(const std::string& error) {
    std::fprintf(stderr, "the calendar could not start: %s\n", error.c_str());
    std::exit(1);
}

// This installation's program, as the autostart entry must name it.
std::string programPath(const char* argv0) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) path = std::filesystem::weakly_canonical(argv0, error);
    return path.string();
}

// Everything the process keeps from start to exit. It is never destroyed: the first-show timer's
// thread may still be asleep when the process ends and must find it intact.
// How long the windows wait for a status area that does not answer the item's registration.
constexpr guint statusAreaPatienceMs = 500;

struct Application {
    Application(std::vector<std::string> arguments, GDBusConnection* bus, gint64 startedAtUs, bool trace,
                const std::string& program)
        : autostart{xdg::autostartDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), program},
          platform{bus, startedAtUs, trace},
          shell{platform, autostart, clock, std::move(arguments)},
          commands{shell, relay} {}

    SteadyClock clock;
    xdg::AutostartEntry autostart;
    GtkPlatform platform;
    Shell shell;
    EventRelay relay;
    CommandHandler commands;
};

}  // namespace

int main(int argc, char** argv) {
    const gint64 startedAtUs = g_get_monotonic_time();
    std::vector<std::string> arguments(argv, argv + argc);
    std::string optionError;
    const auto forcedForm = xdg::forcedTitleForm(arguments, optionError);
    if (!optionError.empty()) {
        std::fprintf(stderr, "zenmora: %s\n", optionError.c_str());
        return 2;
    }
    const xdg::TitleForm titleForm = forcedForm.value_or(xdg::titleFormFor(std::getenv("XDG_CURRENT_DESKTOP")));
    g_set_prgname("zenmora");
    g_set_application_name(std::string{productName}.c_str());

    // The panel is placed under the status item by moving it, which Wayland does not allow an
    // application to do; X11 (XWayland on a Wayland desktop) is preferred where it is there.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(&argc, &argv)) failStart("no display to open");

    // Notifications and the status item live on the session bus; without one the shell still runs.
    GError* busError = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &busError);
    if (busError != nullptr) g_error_free(busError);

    const char* trace = std::getenv("ZENMORA_STARTUP_TRACE");
    auto* app = new Application{std::move(arguments), bus, startedAtUs, trace != nullptr && trace[0] == '1',
                                programPath(argv[0])};

    // The status item comes first: it is what the user looks for after login, and the pages take
    // a while to start. The windows follow as soon as it is registered.
    if (const Outcome item = app->platform.createStatusItem(
            [app](const StatusEvent& event) { app->shell.panel().togglePanel(event); }, titleForm);
        !item.ok())
        failStart(item.error());
    app->platform.afterStatusItemRegistered(
        [app] {
            app->platform.createWindows(WindowHooks{
                .command = [app](WindowLabel sender, const std::string& message) {
                    return app->commands.handleMessage(sender, message);
                },
                .mainCloseRequested = [app] { app->shell.onMainCloseRequested(); },
                .panelCloseRequested = [app] { app->shell.onPanelCloseRequested(); },
                .panelFocusLost = [app] { app->shell.onPanelFocusLost(); },
                .pageCommitted = [app](WindowLabel label) { app->relay.forgetWindow(label); },
            });
            if (const auto fatal = app->shell.setup()) {
                std::fprintf(stderr, "%s\n", fatal->c_str());
                app->platform.exitProcess(1);
            }
        },
        statusAreaPatienceMs);
    const int status = app->platform.run();
    if (bus != nullptr) g_object_unref(bus);
    return status;
}
