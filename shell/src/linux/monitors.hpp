#pragma once

#include <span>
#include <vector>

#include "shell/src/lib/platform.hpp"

namespace zenmora::shell::linux_backend {

// The room a bar or dock reserves along the screen's edges (the EWMH partial strut): a thickness from
// each edge of the whole screen and the span along that edge, ends included.
struct Strut {
    double left = 0, right = 0, top = 0, bottom = 0;
    double leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    double topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// What is left of `area` on `monitor` once every strut that reaches into the monitor is taken off.
// The desktop's own work area holds one rectangle for all monitors, so a bar on a second monitor
// shows only here.
Rect clearOfStruts(const Rect& monitor, Rect area, Size screen, std::span<const Strut> struts);

// The monitors in physical pixels of the X screen, each with its work area: the one GDK reports,
// less the struts of the bars on it. Empty when GDK knows no monitor. Main thread only.
std::vector<Monitor> desktopMonitors();

}  // namespace zenmora::shell::linux_backend
