#include "shell/src/lib/panel.hpp"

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

PanelPosition placePanel(const IconRect& icon, std::optional<double> panelWidth) {
    const double half = panelWidth ? *panelWidth * 0.5 : fallbackHalfWidth;
    double x = icon.x + icon.width * 0.5 - half;
    if (x < panelEdgeMargin) x = panelEdgeMargin;
    const double y = icon.y + panelEdgeMargin;
    return {toInt32Saturating(x), toInt32Saturating(y)};
}

void PanelController::togglePanel(const StatusEvent& event) {
    if (event.kind != StatusEventKind::press || event.state != ButtonState::down) return;
    if (!platform_.hasWindow(WindowLabel::panel)) return;

    if (platform_.isWindowVisible(WindowLabel::panel).value_or(false)) {
        hidePanel();
        return;
    }

    if (const auto hidden = state_.lastHidden()) {
        const auto now = clock_.now();
        const auto passed = now > *hidden ? now - *hidden : Clock::Moment::zero();
        if (passed < reopenGuard) return;
    }

    std::optional<double> width;
    if (const auto size = platform_.windowOuterSize(WindowLabel::panel)) width = size->width;
    const PanelPosition position = placePanel(event.icon, width);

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
