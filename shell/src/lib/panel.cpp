/*
 * Opens, places and hides the panel that belongs to the status item. togglePanel takes one press,
 * hides a visible panel, and otherwise asks the platform for the panel's size and the monitors,
 * lets placePanel compute a corner, then moves, shows and focuses the window. hidePanel writes the
 * moment of hiding into the shared PanelState, and togglePanel reads it back to ignore a press
 * that follows too closely. The placement functions are pure arithmetic on doubles and turn into
 * whole pixels only at the end.
 */
#include "shell/src/lib/panel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zenmora::shell {

std::int32_t toInt32Saturating(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (value <= low) return std::numeric_limits<std::int32_t>::min();
    if (value >= high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(value));
}

// An icon at x 1000, 24 wide, with a 360 wide panel gives 1000 + 12 - 180 = 832. At x 100 the sum
// is -68, so the left margin of 8 applies; the right side has no bound because the screen's width
// is unknown here.
PanelPosition placePanel(const IconRect& icon, std::optional<double> panelWidth) {
    const double half = panelWidth ? *panelWidth * 0.5 : fallbackHalfWidth;
    double x = icon.x + icon.width * 0.5 - half;
    if (x < panelEdgeMargin) x = panelEdgeMargin;
    const double y = icon.y + panelEdgeMargin;
    return {toInt32Saturating(x), toInt32Saturating(y)};
}

namespace {

enum class BarEdge { top, bottom, left, right };

// Per axis at most one difference is positive, and inside the rectangle both give way to 0. For a
// rectangle spanning x 0 to 1920, a point at x 2000 has dx 80.
double distanceTo(const Rect& rect, double x, double y) {
    const double dx = std::max({rect.x - x, 0.0, x - rect.right()});
    const double dy = std::max({rect.y - y, 0.0, y - rect.bottom()});
    return std::hypot(dx, dy);
}

// The span must not be empty, since front() is read at once; the result refers into it. The strict
// comparison keeps the earlier monitor when two are equally near.
const Monitor& monitorHolding(std::span<const Monitor> monitors, double x, double y) {
    const Monitor* best = &monitors.front();
    for (const Monitor& monitor : monitors) {
        if (monitor.geometry.contains(x, y)) return monitor;
        if (distanceTo(monitor.geometry, x, y) < distanceTo(best->geometry, x, y)) best = &monitor;
    }
    return *best;
}

// The work area as far as it lies on the monitor; a desktop that reports none leaves it whole.
Rect usableArea(const Monitor& monitor) {
    const Rect& g = monitor.geometry;
    const Rect& w = monitor.workArea;
    const double left = std::max(g.x, w.x);
    const double top = std::max(g.y, w.y);
    const double right = std::min(g.right(), w.right());
    const double bottom = std::min(g.bottom(), w.bottom());
    if (right <= left || bottom <= top) return g;
    return {left, top, right - left, bottom - top};
}

// The icon's centre decides. Outside the work area the vertical tests come first, so a corner
// belongs to the top or bottom bar. With no room reserved, a centre at (1900, 12) on a 1920x1080
// screen is 12 from the top and 20 from the right, giving top.
BarEdge barEdge(const Rect& screen, const Rect& area, double x, double y) {
    if (y < area.y) return BarEdge::top;
    if (y >= area.bottom()) return BarEdge::bottom;
    if (x < area.x) return BarEdge::left;
    if (x >= area.right()) return BarEdge::right;
    // The bar reserves no room: it lies along the nearest edge, the top or bottom one on a tie.
    const double top = y - screen.y;
    const double bottom = screen.bottom() - y;
    const double left = x - screen.x;
    const double right = screen.right() - x;
    const double vertical = std::min(top, bottom);
    if (std::min(left, right) < vertical) return left <= right ? BarEdge::left : BarEdge::right;
    return top <= bottom ? BarEdge::top : BarEdge::bottom;
}

// `start` kept within [low, high - length], or at `low` when the length does not fit.
double keepWithin(double start, double length, double low, double high) {
    return std::max(low, std::min(start, high - length));
}

}  // namespace

// Example: a 1920x1080 monitor whose work area starts at y 32, an icon at (1800, 4) sized 24x24, a
// 360x620 panel. The centre (1812, 16) lies above the work area, so top is 32; left would be 1632
// but is held to 1912 - 360 = 1552.
PanelPosition placePanel(const IconRect& icon, Size panel, std::span<const Monitor> monitors) {
    if (monitors.empty()) return placePanel(icon, panel.width);
    const double x = icon.x + icon.width * 0.5;
    const double y = icon.y + icon.height * 0.5;
    const Monitor& monitor = monitorHolding(monitors, x, y);
    const Rect area = usableArea(monitor);
    const double margin = panelEdgeMargin;

    // Across the bar the panel is flush with the work area; along it, an edge margin from its ends.
    double left = 0;
    double top = 0;
    const BarEdge edge = barEdge(monitor.geometry, area, x, y);
    if (edge == BarEdge::top || edge == BarEdge::bottom) {
        top = edge == BarEdge::top ? (y < area.y ? area.y : icon.y + icon.height)
                                   : (y >= area.bottom() ? area.bottom() : icon.y) - panel.height;
        // A panel larger than the work area starts at its top, so the overflow falls off the far
        // end.
        top = keepWithin(top, panel.height, area.y, area.bottom());
        left = keepWithin(x - panel.width * 0.5, panel.width, area.x + margin, area.right() - margin);
    } else {
        left = edge == BarEdge::left ? (x < area.x ? area.x : icon.x + icon.width)
                                     : (x >= area.right() ? area.right() : icon.x) - panel.width;
        left = keepWithin(left, panel.width, area.x, area.right());
        top = keepWithin(y - panel.height * 0.5, panel.height, area.y + margin, area.bottom() - margin);
    }
    return {toInt32Saturating(left), toInt32Saturating(top)};
}

void PanelController::togglePanel(const StatusEvent& event) {
    if (event.kind != StatusEventKind::press || event.state != ButtonState::down) return;
    if (!platform_.hasWindow(WindowLabel::panel)) return;

    // An unknown visibility counts as hidden, so the press goes on to show the panel.
    if (platform_.isWindowVisible(WindowLabel::panel).value_or(false)) {
        hidePanel();
        return;
    }

    if (const auto hidden = state_.lastHidden()) {
        const auto now = clock_.now();
        // A clock reading not later than the recorded one counts as no time passed. A press 299 ms
        // after hiding is dropped; at 300 ms it opens the panel.
        const auto passed = now > *hidden ? now - *hidden : Clock::Moment::zero();
        if (passed < reopenGuard) return;
    }

    const Size size = platform_.windowOuterSize(WindowLabel::panel).value_or(fallbackPanelSize);
    const std::vector<Monitor> monitors = platform_.monitors();
    const PanelPosition position = placePanel(event.icon, size, monitors);

    // Each step is tried even when the one before failed: a panel that could not be moved is still
    // better shown than not.
    (void)platform_.moveWindow(WindowLabel::panel, position.x, position.y);
    (void)platform_.showWindow(WindowLabel::panel);
    (void)platform_.focusWindow(WindowLabel::panel);
}

void PanelController::hidePanel() {
    if (!platform_.hasWindow(WindowLabel::panel)) return;
    (void)platform_.hideWindow(WindowLabel::panel);
    state_.recordHidden(clock_.now());
}

}  // namespace zenmora::shell
