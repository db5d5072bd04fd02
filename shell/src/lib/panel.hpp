#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "shell/src/lib/platform.hpp"
#include "shell/src/lib/state.hpp"

namespace zenmora::shell {

// A press on the icon within this time after the panel was hidden does not reopen it, so a press that
// first takes the focus away from the open panel closes it instead of opening it again.
inline constexpr std::chrono::milliseconds reopenGuard{300};
inline constexpr double panelEdgeMargin = 8.0;
inline constexpr double fallbackHalfWidth = 180.0;

enum class StatusEventKind { press, doublePress, enter, move, leave };
enum class MouseButton { left, middle, right };
enum class ButtonState { down, up };

// The icon on screen, physical pixels from the top-left corner of the main display.
struct IconRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct StatusEvent {
    StatusEventKind kind = StatusEventKind::press;
    MouseButton button = MouseButton::left;
    ButtonState state = ButtonState::down;
    IconRect icon;
};

struct PanelPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PanelPosition&, const PanelPosition&) = default;
};

// Truncation toward zero, saturating at the 32-bit bounds; not-a-number becomes 0.
std::int32_t toInt32Saturating(double value);

// The panel's top-left corner: centred under the icon, never left of the edge margin, a margin below
// the icon's top edge. `panelWidth` is empty when the platform could not give it.
PanelPosition placePanel(const IconRect& icon, std::optional<double> panelWidth);

class PanelController {
public:
    PanelController(Platform& platform, Clock& clock, PanelState& state)
        : platform_{platform}, clock_{clock}, state_{state} {}

    void togglePanel(const StatusEvent& event);
    void hidePanel();

private:
    Platform& platform_;
    Clock& clock_;
    PanelState& state_;
};

}  // namespace zenmora::shell
