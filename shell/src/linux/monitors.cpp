/*
 * Works out, for each monitor, the rectangle that windows may use. desktopMonitors takes geometry
 * and work area from GDK and, on an X11 display, first gathers the struts of the visible windows
 * in one pass; clearOfStruts then trims each monitor's area by the struts that touch it. On
 * another kind of display the strut list stays empty, so GDK's work area is only clipped to its
 * monitor. Nothing is kept between calls, so a bar that has come or gone shows at the next call.
 */
#include "shell/src/linux/monitors.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

namespace zenmora::shell::linux_backend {
namespace {

// Ranges are half open, so two that merely touch do not overlap: 0 to 1920 against 1920 to 3840
// gives false, which keeps a bar on one monitor off its neighbour.
bool overlaps(double start, double end, double otherStart, double otherEnd) {
    return start < otherEnd && otherStart < end;
}

// A CARDINAL[] property of a window, empty when it has none or the window is gone.
std::vector<long> cardinals(Display* display, Window window, Atom property, long most) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // The length is counted in 32-bit items, not bytes, so `most` is also the largest number of
    // values returned.
    if (XGetWindowProperty(display, window, property, 0, most, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        if (type == XA_CARDINAL && format == 32) {
            const auto* items = reinterpret_cast<const long*>(data);
            values.assign(items, items + count);
        }
        // Freed outside the type check, because Xlib can hand over a buffer even when the property
        // has another type or format.
        XFree(data);
    }
    return values;
}

// The windows a bar may be: the window manager's client list, or the top-level windows where no
// window manager keeps one.
std::vector<Window> candidateWindows(Display* display, Window root) {
    std::vector<Window> windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    if (XGetWindowProperty(display, root, clientList, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (type == XA_WINDOW && format == 32) {
            const auto* items = reinterpret_cast<const Window*>(data);
            windows.assign(items, items + count);
        }
        XFree(data);
    }
    // An empty client list counts the same as a missing one, and both fall through to the root's
    // children.
    if (!windows.empty()) return windows;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount) && children != nullptr) {
        windows.assign(children, children + childCount);
        XFree(children);
    }
    return windows;
}

// Needs an X error trap around it: a listed window may be destroyed before it is queried, and the
// resulting X error would otherwise reach GDK's handler, which ends the program.
std::vector<Strut> readStruts(Display* display, Window root) {
    const Atom partial = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);
    const Atom plain = XInternAtom(display, "_NET_WM_STRUT", False);
    std::vector<Strut> struts;
    for (const Window window : candidateWindows(display, root)) {
        XWindowAttributes attributes{};
        // Hidden or unmapped bars reserve nothing, and a window that has gone fails the query and
        // is skipped as well.
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
        std::vector<long> v = cardinals(display, window, partial, 12);
        if (v.size() < 12) {
            v = cardinals(display, window, plain, 4);
            if (v.size() < 4) continue;
            // The older form reserves the whole length of each edge.
            constexpr long everywhere = 1L << 30;
            // A plain strut of 0, 0, 30, 0 becomes a top of 30 spanning x from 0 to 2^30, beyond
            // any X coordinate, so the span tests on it pass for monitors at ordinary positions.
            v = {v[0], v[1], v[2], v[3], 0, everywhere, 0, everywhere, 0, everywhere, 0, everywhere};
        }
        // The property's order is left, right, top, bottom, then a start and end for each edge in
        // that same order; the fields of Strut must stay in it, since they are filled by position.
        struts.push_back(Strut{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                               static_cast<double>(v[3]), static_cast<double>(v[4]), static_cast<double>(v[5]),
                               static_cast<double>(v[6]), static_cast<double>(v[7]), static_cast<double>(v[8]),
                               static_cast<double>(v[9]), static_cast<double>(v[10]),
                               static_cast<double>(v[11])});
    }
    return struts;
}

// GDK counts in application pixels while struts are in device pixels, so position and size are
// both multiplied: 960 by 540 at scale 2 becomes 1920 by 1080.
Rect scaled(const GdkRectangle& rect, int scale) {
    return {static_cast<double>(rect.x) * scale, static_cast<double>(rect.y) * scale,
            static_cast<double>(rect.width) * scale, static_cast<double>(rect.height) * scale};
}

}  // namespace

// Struts on one edge do not add up; the deepest wins. Take two 1920 by 1080 monitors side by side
// and a top strut of 30 from x 1920 to 3839: the second monitor becomes 1920, 30, 1920, 1050,
// while the first is untouched because its right end, 1920, only meets the strut's start.
Rect clearOfStruts(const Rect& monitor, Rect area, Size screen, std::span<const Strut> struts) {
    double left = std::max(area.x, monitor.x);
    double top = std::max(area.y, monitor.y);
    double right = std::min(area.right(), monitor.right());
    double bottom = std::min(area.bottom(), monitor.bottom());
    for (const Strut& strut : struts) {
        // The end is the last pixel covered, hence the 1 added to make the range half open.
        if (strut.top > 0 && overlaps(0, strut.top, monitor.y, monitor.bottom()) &&
            overlaps(strut.topStartX, strut.topEndX + 1, monitor.x, monitor.right()))
            top = std::max(top, strut.top);
        // The thickness counts from the bottom of the whole screen: with a screen 1200 high and a
        // monitor ending at 1080, a strut of 160 starts at 1040 and takes only 40 from that
        // monitor.
        if (strut.bottom > 0 && overlaps(screen.height - strut.bottom, screen.height, monitor.y, monitor.bottom()) &&
            overlaps(strut.bottomStartX, strut.bottomEndX + 1, monitor.x, monitor.right()))
            bottom = std::min(bottom, screen.height - strut.bottom);
        if (strut.left > 0 && overlaps(0, strut.left, monitor.x, monitor.right()) &&
            overlaps(strut.leftStartY, strut.leftEndY + 1, monitor.y, monitor.bottom()))
            left = std::max(left, strut.left);
        if (strut.right > 0 && overlaps(screen.width - strut.right, screen.width, monitor.x, monitor.right()) &&
            overlaps(strut.rightStartY, strut.rightEndY + 1, monitor.y, monitor.bottom()))
            right = std::min(right, screen.width - strut.right);
    }
    // Struts that leave nothing are taken as a mistake of their bar rather than a monitor without room.
    if (right <= left || bottom <= top) return monitor;
    return {left, top, right - left, bottom - top};
}

std::vector<Monitor> desktopMonitors() {
    std::vector<Monitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return monitors;

    std::vector<Strut> struts;
    // Stays zero without X11, where no strut exists to be measured against it.
    Size screen{};
    if (GDK_IS_X11_DISPLAY(display)) {
        Display* x = gdk_x11_display_get_xdisplay(display);
        const Window root = DefaultRootWindow(x);
        screen = {static_cast<double>(DisplayWidth(x, DefaultScreen(x))),
                  static_cast<double>(DisplayHeight(x, DefaultScreen(x)))};
        // A window may go away while it is looked at.
        gdk_x11_display_error_trap_push(display);
        struts = readStruts(x, root);
        gdk_x11_display_error_trap_pop_ignored(display);
    }

    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
        GdkRectangle geometry{};
        GdkRectangle workArea{};
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &workArea);
        const Rect whole = scaled(geometry, scale);
        monitors.push_back({whole, clearOfStruts(whole, scaled(workArea, scale), screen, struts)});
    }
    return monitors;
}

}  // namespace zenmora::shell::linux_backend
