// The web module of zenmora: the two windows with their pages, the commands, the update service.
// The launcher (launcher.cpp) loads it once the status item is on the bus.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/src/lib/commands.hpp"
#include "shell/src/linux/gtk_platform.hpp"
#include "shell/src/linux/web_module.hpp"
#include "shell/src/update/build_settings.hpp"
#include "shell/src/update/command_line.hpp"
#include "shell/src/update/shell_updates.hpp"
#include "shell/src/update/stack.hpp"
#include "shell/src/xdg/autostart.hpp"
#ifdef ZM_UPDATE_TEST_SETTINGS
#include "shell/tests/update/test_settings.hpp"
#endif

#ifndef ZM_PROGRAM_VERSION
#error "ZM_PROGRAM_VERSION must be defined"
#endif

namespace {

using namespace zenmora::shell;
using namespace zenmora::shell::linux_backend;

// Both the command-line path (runCommand) and the windowed start (Application) take their settings
// from here, so the two work with the same update configuration.
update::Settings updateSettings() {
    update::Settings settings = update::builtInSettings(ZM_PROGRAM_VERSION);
#ifdef ZM_UPDATE_TEST_SETTINGS
    // Comes after the built-in values so that it has the last word on them; a build without the
    // macro does not contain this step.
    update::applyTestEnvironment(settings);
#endif
    return settings;
}

// Handles one command-line form without making an Application, so no window is created. The result
// is 2 for an unknown or absent first argument, 1 when anything follows a known one, and otherwise
// the update command's own status.
int runCommand(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first != update::checkArgument && first != update::installArgument) {
        // `first` is printed rather than argv[1], which is null when no argument was given; the
        // copy into a string gives %s its terminating zero.
        std::fprintf(stderr, "zenmora: %s is not a command of the update service\n", std::string{first}.c_str());
        return 2;
    }
    if (argc > 2) {
        std::fprintf(stderr, "zenmora: %s takes no further arguments\n", argv[1]);
        return 1;
    }
    update::UpdateStack updates{updateSettings(), update::runningProgram(argv[0])};
    return update::runUpdateCommand(first, updates.service, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
}

// Everything the process keeps from start to exit. It is never destroyed: the first-show timer's
// thread may still be asleep when the process ends and must find it intact.
struct Application {
    Application(std::vector<std::string> arguments, GDBusConnection* bus, gint64 startedAtUs, bool trace,
                StatusItemHost* statusItem, const std::filesystem::path& program)
        : autostart{xdg::autostartDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), program.string()},
          platform{bus, startedAtUs, trace, statusItem},
          updates{updateSettings(), program},
          shellUpdates{updates.service, platform, updates.restartProgram},
          shell{platform, autostart, clock, std::move(arguments)},
          commands{shell, relay, &shellUpdates} {}

    // Members are constructed in the order written here, and later ones take earlier ones:
    // shellUpdates needs platform and updates, shell needs platform, autostart and clock, commands
    // needs shell, relay and shellUpdates. Moving a member above one it uses would let its
    // constructor work with an object that does not exist yet.
    SteadyClock clock;
    xdg::AutostartEntry autostart;
    GtkPlatform platform;
    update::UpdateStack updates;
    update::ShellUpdates shellUpdates;
    Shell shell;
    EventRelay relay;
    CommandHandler commands;
};

Application* application = nullptr;

// Returns an empty string on success. A second call is refused even when the first one failed in
// setup, because `application` stays set.
std::string start(WebModuleStart start) {
    if (application != nullptr) return "the windows are made already";
    // Must come before the arguments are moved into the Application below, which would leave
    // nothing here to read the program's name from.
    const std::filesystem::path program =
        update::runningProgram(start.arguments.empty() ? "zenmora" : start.arguments.front().c_str());
    auto* app = new Application{std::move(start.arguments), start.bus,        start.startedAtUs,
                                start.traceStartup,         start.statusItem, program};
    // Set before setup can fail, so that exitStatus asks the platform even after a start that
    // ended with an error.
    application = app;
    // The hooks hold the plain pointer; that works because the Application is never deleted.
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
    if (const auto fatal = app->shell.setup()) return *fatal;
    // Presses that came while the module was loading open the panel now that it is there.
    if (start.statusItem != nullptr)
        start.statusItem->takePresses([app](const StatusEvent& event) { app->shell.panel().togglePanel(event); });
    return {};
}

int exitStatus() {
    return application != nullptr ? application->platform.exitStatus() : 0;
}

}  // namespace

// C linkage keeps the symbol's name as written, matching webModuleSymbol. The table is static, so
// the pointer stays good while the module is loaded.
extern "C" __attribute__((visibility("default"))) const WebModule* zenmora_web_module_v1() {
    static const WebModule module{ZM_PROGRAM_VERSION, &runCommand, &start, &exitStatus};
    return &module;
}
