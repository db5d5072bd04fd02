#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "shell/src/lib/platform.hpp"
#include "shell/src/lib/state.hpp"

namespace zenmora::shell {

// A press on the icon within this time after the panel was hidden does not reopen it, so a press that
// first takes the focus away from the open panel closes it instead of opening it again.
inline constexpr std::chrono::milliseconds reopenGuard{300};
inline constexpr double panelEdgeMargin = 8.0;
inline constexpr double fallbackHalfWidth = 180.0;
// The panel's size when the platform cannot read it: the panel window's own, at scale 1.
inline constexpr Size fallbackPanelSize{fallbackHalfWidth * 2, 620};

enum class StatusEventKind { press, doublePress, enter, move, leave };
enum class MouseButton { left, middle, right };
enum class ButtonState { down, up };

// The icon on screen, physical pixels from the top-left corner of the main display. Where the host
// gives only the pressed point, a square around it.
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

// The panel's top-left corner when nothing is known of the screen: centred under the icon, never left
// of the edge margin, a margin below the icon's top edge. `panelWidth` is empty when the platform
// could not give it.
PanelPosition placePanel(const IconRect& icon, std::optional<double> panelWidth);

// The panel's top-left corner on a desktop whose monitors are known. The status bar holding the icon
// is the one along the monitor edge that the icon's centre lies beyond the work area at (or, where
// the bar reserves no room, the edge nearest to it). The panel opens away from that bar, flush with
// the work area, or clear of the icon when the bar reserves no room, so it never covers the bar and
// a second press reaches the icon. Along the bar it is centred on the icon and kept inside the work
// area, an edge margin from its ends. The monitor is the one holding the icon's centre, else the
// nearest one.
PanelPosition placePanel(const IconRect& icon, Size panel, std::span<const Monitor> monitors);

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
