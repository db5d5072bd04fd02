// zenmora: the desktop shell on Linux.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/src/lib/commands.hpp"
#include "shell/src/lib/identity.hpp"
#include "shell/src/linux/gtk_platform.hpp"
#include "shell/src/update/build_settings.hpp"
#include "shell/src/update/command_line.hpp"
#include "shell/src/update/shell_updates.hpp"
#include "shell/src/update/stack.hpp"
#include "shell/src/xdg/autostart.hpp"
#include "shell/src/xdg/desktop.hpp"
#ifdef ZM_UPDATE_TEST_SETTINGS
#include "shell/tests/update/test_settings.hpp"
#endif

#ifndef ZM_PROGRAM_VERSION
#error "ZM_PROGRAM_VERSION must be defined"
#endif

namespace {

using namespace zenmora::shell;
using namespace zenmora::shell::linux_backend;

[[noreturn]] void failStart(const std::string& error) {
    std::fprintf(stderr, "the calendar could not start: %s\n", error.c_str());
    std::exit(1);
}

update::Settings updateSettings() {
    update::Settings settings = update::builtInSettings(ZM_PROGRAM_VERSION);
#ifdef ZM_UPDATE_TEST_SETTINGS
    update::applyTestEnvironment(settings);
#endif
    return settings;
}

// The command-line forms that run without a display: the version, and the update service for
// administrators and scripts. Nothing when the arguments ask for the desktop program.
std::optional<int> runWithoutDisplay(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view first = argv[1];
    if (first == "--version") {
        std::printf("%s %s\n", std::string{productName}.c_str(), ZM_PROGRAM_VERSION);
        return 0;
    }
    if (first != update::checkArgument && first != update::installArgument) return std::nullopt;
    if (argc > 2) {
        std::fprintf(stderr, "zenmora: %s takes no further arguments\n", argv[1]);
        return 1;
    }
    update::UpdateStack updates{updateSettings(), update::runningProgram(argv[0])};
    return update::runUpdateCommand(first, updates.service, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
}

// Everything the process keeps from start to exit. It is never destroyed: the first-show timer's
// thread may still be asleep when the process ends and must find it intact.
// How long the windows wait for a status area that does not answer the item's registration.
constexpr guint statusAreaPatienceMs = 500;

struct Application {
    Application(std::vector<std::string> arguments, GDBusConnection* bus, gint64 startedAtUs, bool trace,
                const std::filesystem::path& program)
        : autostart{xdg::autostartDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), program.string()},
          platform{bus, startedAtUs, trace},
          updates{updateSettings(), program},
          shellUpdates{updates.service, platform, updates.restartProgram},
          shell{platform, autostart, clock, std::move(arguments)},
          commands{shell, relay, &shellUpdates} {}

    SteadyClock clock;
    xdg::AutostartEntry autostart;
    GtkPlatform platform;
    update::UpdateStack updates;
    update::ShellUpdates shellUpdates;
    Shell shell;
    EventRelay relay;
    CommandHandler commands;
};

}  // namespace

int main(int argc, char** argv) {
    const gint64 startedAtUs = g_get_monotonic_time();
    if (const auto status = runWithoutDisplay(argc, argv)) return *status;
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
                                update::runningProgram(argv[0])};

    // The status item comes first: it is what the user looks for after login, and the pages take
    // a while to start. The windows follow as soon as it is registered.
    if (const Outcome item = app->platform.createStatusItem(
            [app](const StatusEvent& event) { app->shell.panel().togglePanel(event); }, titleForm);
        !item.ok())
        failStart(item.error());
    app->platform.afterStatusItemRegistered(
        [app] {
            app->platform.createWindows(WindowHooks{
                .command =
                    [app](WindowLabel sender, const std::string& message, std::function<void(std::string)> reply) {
                        app->commands.handleMessage(sender, message, std::move(reply));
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
