#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/src/lib/panel.hpp"
#include "shell/src/lib/platform.hpp"
#include "shell/src/lib/state.hpp"

namespace zenmora::shell {

inline constexpr std::chrono::seconds firstShowDelay{4};

// True when any argument, the program path included, is exactly "--autostart".
bool hasAutostartArgument(std::span<const std::string> arguments);

// The process-wide logic of the shell: the start rule, the main window and the panel. The platform
// wires its window and status-item events to the handlers below.
class Shell {
public:
    Shell(Platform& platform, AutostartService& autostart, Clock& clock, std::vector<std::string> arguments);

    Platform& platform() { return platform_; }
    AutostartService& autostart() { return autostart_; }
    PanelController& panel() { return panel_; }

    bool quietStart() const { return quietStart_; }

    // The setup step that runs once the windows exist. Returns the message the process must end with
    // when it cannot go on.
    std::optional<std::string> setup();

    Outcome showMainWindow();
    void showMainWindowOnce();

    // Windows live until the process ends: a close request only hides them.
    void onMainCloseRequested();
    void onPanelCloseRequested();
    void onPanelFocusLost();

private:
    Platform& platform_;
    AutostartService& autostart_;
    Clock& clock_;
    bool quietStart_;
    PanelState panelState_;
    StartupState startupState_;
    PanelController panel_;
};

}  // namespace zenmora::shell
