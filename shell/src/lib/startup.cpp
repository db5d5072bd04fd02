/*
 * Carries out the shell's start rule and its reactions to window events. setup schedules the first
 * showing of the main window on a detached thread, unless the program was started with the
 * autostart argument, and renews an enabled autostart entry. Closing either window, or losing the
 * panel's focus, ends in a hide.
 */
#include "shell/src/lib/startup.hpp"

#include <algorithm>

namespace zenmora::shell {

bool hasAutostartArgument(std::span<const std::string> arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument == autostartArgument; });
}

Shell::Shell(Platform& platform, AutostartService& autostart, Clock& clock, std::vector<std::string> arguments)
    : platform_{platform},
      autostart_{autostart},
      clock_{clock},
      quietStart_{hasAutostartArgument(arguments)},
      panel_{platform, clock, panelState_} {}

// The detached thread keeps a pointer to this Shell, which therefore has to outlive the delay and
// the showing.
std::optional<std::string> Shell::setup() {
    if (!quietStart_) {
        const Outcome spawned = platform_.spawnDetached([this] {
            clock_.sleepFor(firstShowDelay);
            showMainWindowOnce();
        });
        if (!spawned.ok()) return std::string{"failed to spawn thread"};
    }

    // Registering again on every start keeps the entry pointing at this installation of the program.
    if (autostart_.query().value_or(false)) (void)autostart_.enable();
    return std::nullopt;
}

// A missing window counts as success. The first failing step ends the sequence and its message is
// returned.
Outcome Shell::showMainWindow() {
    if (!platform_.hasWindow(WindowLabel::main)) return Outcome::success();
    if (Outcome shown = platform_.showWindow(WindowLabel::main); !shown.ok()) return shown;
    if (Outcome restored = platform_.unminimizeWindow(WindowLabel::main); !restored.ok()) return restored;
    return platform_.focusWindow(WindowLabel::main);
}

// The flag is claimed before showing, so of two simultaneous callers only one shows the window.
void Shell::showMainWindowOnce() {
    if (!startupState_.claimFirstShow()) return;
    (void)showMainWindow();
}

void Shell::onMainCloseRequested() {
    (void)platform_.hideWindow(WindowLabel::main);
}

void Shell::onPanelCloseRequested() {
    panel_.hidePanel();
}

void Shell::onPanelFocusLost() {
    panel_.hidePanel();
}

}  // namespace zenmora::shell
