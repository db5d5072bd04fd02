// zenmora-e2e-x11: looks at and acts on the shell's windows the way a desktop would, for the
// end-to-end tests and the headless run.
//   windows                list the top-level windows that carry a role: "<role> <mapped|unmapped> x y w h"
//   close <role>           ask the window to close, as a window manager's close button does
//   place <role> x y w h   move and resize the window, as a user dragging it does
//   key <keysym>[+<keysym>…]  press the keys in order and release them in reverse on the focused
//                          window: Escape, Control_L+1, Tab
//   click <role> <x> <y>   press and release the first pointer button at a point of the window
//                          (window coordinates)
//   move <x> <y>           move the pointer to a point of the screen (away from tooltips)
//   focus <role>           give the window the keyboard focus, as a click on it does
//   focused                the role of the window that has the keyboard focus, or "none"
//   unfocus                take the keyboard focus away from every window, as a click elsewhere does
//   shot <role> <file>     save the window's picture as a PNG
//   colours <role> [x y w h]  how many different colours the window (or that part of it) shows
//                          (1 or 2: nothing drawn yet)
//   colours-of <file> [x y w h]
//                          the same of a saved PNG picture, so that a picture is judged by what it
//                          shows itself, not by the window a moment later
//   shot-root <file>       save the whole screen
//   shot-area <x> <y> <w> <h> <file>
//                          save that part of the screen
//   press <x> <y> [button] move the pointer to a point of the screen and press and release a button
//                          there (default 1), as on a status bar's icon
//   ink-box <x> <y> <w> <h>
//                          the box of what is drawn in that part of the screen, "x y w h": the pixels
//                          unlike the most common colour of their row (nothing: "none")
//   workarea               the window manager's work area, "x y w h"
//   spot <role> <rrggbb> [x y w h]
//                          where a filled area of exactly that colour is (a button's fill): "x y" in
//                          window coordinates, the middle of its longest row, looked for in that
//                          part of the window when one is given; status 1 when there is none
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <algorithm>
#include <optional>
#include <utility>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Found {
    Window id;
    std::string role;
    bool mapped;
    int x, y, width, height;
};

std::string textProperty(Display* display, Window window, const char* name) {
    const Atom atom = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8) value.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return value;
}

// The windows that carry a role: the root's children or, under a window manager that frames them,
// their children.
void findRoles(Display* display, Window root, Window parentWindow, int depth, std::vector<Found>& found) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parentWindow, &rootReturn, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        const std::string role = textProperty(display, children[i], "WM_WINDOW_ROLE");
        if (role.empty()) {
            if (depth < 2) findRoles(display, root, children[i], depth + 1, found);
            continue;
        }
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
        found.push_back({children[i], role, attributes.map_state == IsViewable, x, y, attributes.width,
                         attributes.height});
    }
    if (children != nullptr) XFree(children);
}

std::vector<Found> topLevels(Display* display) {
    std::vector<Found> found;
    const Window root = DefaultRootWindow(display);
    findRoles(display, root, root, 0, found);
    return found;
}

std::optional<Found> byRole(Display* display, const std::string& role) {
    for (const Found& window : topLevels(display))
        if (window.role == role) return window;
    return std::nullopt;
}

// How many different colours a PNG (or that part of it, cut to the picture) shows; -1 when it
// cannot be read.
int pictureColours(const char* file, int x, int y, int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file, nullptr);
    if (pixbuf == nullptr) return -1;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int right = std::min(gdk_pixbuf_get_width(pixbuf), x + width);
    const int bottom = std::min(gdk_pixbuf_get_height(pixbuf), y + height);
    std::set<unsigned long> seen;
    for (int row = std::max(0, y); row < bottom && seen.size() < 1000; ++row)
        for (int column = std::max(0, x); column < right; ++column) {
            const guchar* pixel = pixels + row * stride + column * channels;
            seen.insert((static_cast<unsigned long>(pixel[0]) << 16) | (pixel[1] << 8) | pixel[2]);
        }
    g_object_unref(pixbuf);
    return static_cast<int>(seen.size());
}

int colours(Display* display, Window window, int x, int y, int width, int height) {
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    std::set<unsigned long> seen;
    for (int row = 0; row < height && seen.size() < 1000; ++row)
        for (int column = 0; column < width; ++column) seen.insert(XGetPixel(image, column, row));
    XDestroyImage(image);
    return static_cast<int>(seen.size());
}

bool save(Display* display, Window window, int width, int height, const char* file, int left = 0, int top = 0) {
    XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            guchar* out = pixels + y * stride + x * 3;
            out[0] = static_cast<guchar>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<guchar>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<guchar>(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    const gboolean saved = gdk_pixbuf_save(pixbuf, file, "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved;
}

// The box around the pixels of a part of the screen that differ from the most common colour of their
// row (a bar's background may shade from top to bottom).
bool inkBox(Display* display, int x, int y, int width, int height) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    auto channel = [](unsigned long pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xff); };
    int left = width, top = height, right = -1, bottom = -1;
    for (int row = 0; row < height; ++row) {
        std::map<unsigned long, int> counts;
        for (int column = 0; column < width; ++column) ++counts[XGetPixel(image, column, row)];
        unsigned long background = 0;
        int most = 0;
        for (const auto& [pixel, count] : counts)
            if (count > most) most = count, background = pixel;
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            int difference = 0;
            for (const int shift : {0, 8, 16}) difference += std::abs(channel(pixel, shift) - channel(background, shift));
            if (difference < 60) continue;
            left = std::min(left, column), right = std::max(right, column);
            top = std::min(top, row), bottom = std::max(bottom, row);
        }
    }
    XDestroyImage(image);
    if (right < 0) {
        std::printf("none\n");
    } else {
        std::printf("%d %d %d %d\n", x + left, y + top, right - left + 1, bottom - top + 1);
    }
    return true;
}

// Windows come and go while the tree is walked (tooltips, menus): a request about one that is gone
// fails and is skipped instead of ending the tool.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The middle of the longest horizontal run of exactly `colour` (0xRRGGBB), at least `least` long,
// in the part of the window at `left`, `top` of `width` × `height`; in window coordinates.
std::optional<std::pair<int, int>> spot(Display* display, Window window, int left, int top, int width, int height,
                                        unsigned long colour, int least) {
    XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    int bestLength = 0;
    std::pair<int, int> best{0, 0};
    for (int y = 0; y < height; ++y) {
        int run = 0;
        for (int x = 0; x <= width; ++x) {
            if (x < width && (XGetPixel(image, x, y) & 0xffffff) == colour) {
                ++run;
                continue;
            }
            if (run > bestLength) {
                bestLength = run;
                best = {x - run / 2 - 1, y};
            }
            run = 0;
        }
    }
    XDestroyImage(image);
    if (bestLength < least) return std::nullopt;
    return std::pair{best.first + left, best.second + top};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s windows | close <role> | place <role> x y w h | key <keysym>[+<keysym>…] |"
                     " click <role> <x> <y> | move <x> <y> | focus <role> | focused | unfocus |"
                     " shot <role> <file> | shot-root <file>\n",
                     argv[0]);
        return 2;
    }
    if (std::string_view{argv[1]} == "colours-of" && (argc == 3 || argc == 7)) {
        const bool part = argc == 7;
        const int count = pictureColours(argv[2], part ? std::atoi(argv[3]) : 0, part ? std::atoi(argv[4]) : 0,
                                         part ? std::atoi(argv[5]) : 1 << 30, part ? std::atoi(argv[6]) : 1 << 30);
        if (count < 0) {
            std::fprintf(stderr, "could not read %s\n", argv[2]);
            return 1;
        }
        std::printf("%d\n", count);
        return 0;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const std::string command = argv[1];
    int status = 0;
    if (command == "windows") {
        for (const Found& window : topLevels(display))
            std::printf("%s %s %d %d %d %d\n", window.role.c_str(), window.mapped ? "mapped" : "unmapped", window.x,
                        window.y, window.width, window.height);
    } else if (command == "close" && argc == 3) {
        const auto window = byRole(display, argv[2]);
        if (!window) {
            std::fprintf(stderr, "no window %s\n", argv[2]);
            status = 1;
        } else {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window->id;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window->id, False, NoEventMask, &event);
        }
    } else if (command == "place" && argc == 7) {
        const auto window = byRole(display, argv[2]);
        if (!window) {
            std::fprintf(stderr, "no window %s\n", argv[2]);
            status = 1;
        } else {
            XMoveResizeWindow(display, window->id, std::atoi(argv[3]), std::atoi(argv[4]),
                              static_cast<unsigned>(std::atoi(argv[5])), static_cast<unsigned>(std::atoi(argv[6])));
        }
    } else if (command == "key" && argc == 3) {
        std::vector<KeyCode> codes;
        const std::string combination = argv[2];
        for (std::size_t start = 0; start <= combination.size() && status == 0;) {
            const std::size_t plus = combination.find('+', start + 1);
            const std::string name = combination.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            const KeySym symbol = XStringToKeysym(name.c_str());
            const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
            if (code == 0) {
                std::fprintf(stderr, "no key %s\n", name.c_str());
                status = 1;
            }
            codes.push_back(code);
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        if (status == 0) {
            for (const KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
            for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display, *code, False, CurrentTime);
        }
    } else if (command == "click" && argc == 5) {
        const auto window = byRole(display, argv[2]);
        if (!window || !window->mapped) {
            std::fprintf(stderr, "no mapped window %s\n", argv[2]);
            status = 1;
        } else {
            const int x = window->x + std::atoi(argv[3]);
            const int y = window->y + std::atoi(argv[4]);
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XSync(display, False);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        }
    } else if (command == "move" && argc == 4) {
        XTestFakeMotionEvent(display, -1, std::atoi(argv[2]), std::atoi(argv[3]), CurrentTime);
    } else if (command == "focus" && argc == 3) {
        const auto window = byRole(display, argv[2]);
        if (!window || !window->mapped) {
            std::fprintf(stderr, "no mapped window %s\n", argv[2]);
            status = 1;
        } else {
            XSetInputFocus(display, window->id, RevertToParent, CurrentTime);
        }
    } else if (command == "focused") {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        std::string role = "none";
        // The focus may sit on a child of the top-level window.
        for (Window at = focus; at != None && at != PointerRoot && at != DefaultRootWindow(display);) {
            if (std::string found = textProperty(display, at, "WM_WINDOW_ROLE"); !found.empty()) {
                role = found;
                break;
            }
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, at, &root, &parent, &children, &count)) break;
            if (children != nullptr) XFree(children);
            at = parent;
        }
        std::printf("%s\n", role.c_str());
    } else if (command == "unfocus") {
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
    } else if (command == "shot" && argc == 4) {
        const auto window = byRole(display, argv[2]);
        if (!window || !window->mapped || !save(display, window->id, window->width, window->height, argv[3])) {
            std::fprintf(stderr, "could not take a picture of %s\n", argv[2]);
            status = 1;
        }
    } else if (command == "colours" && (argc == 3 || argc == 7)) {
        const auto window = byRole(display, argv[2]);
        int count = 0;
        if (window && window->mapped) {
            int x = 0, y = 0, width = window->width, height = window->height;
            if (argc == 7) {
                x = std::atoi(argv[3]);
                y = std::atoi(argv[4]);
                width = std::min(std::atoi(argv[5]), window->width - x);
                height = std::min(std::atoi(argv[6]), window->height - y);
            }
            if (x >= 0 && y >= 0 && width > 0 && height > 0) count = colours(display, window->id, x, y, width, height);
        }
        std::printf("%d\n", count);
    } else if (command == "spot" && (argc == 4 || argc == 8)) {
        const auto window = byRole(display, argv[2]);
        const unsigned long colour = std::strtoul(argv[3], nullptr, 16);
        std::optional<std::pair<int, int>> found;
        if (window && window->mapped) {
            int x = 0, y = 0, width = window->width, height = window->height;
            if (argc == 8) {
                x = std::max(0, std::atoi(argv[4]));
                y = std::max(0, std::atoi(argv[5]));
                width = std::min(std::atoi(argv[4]) + std::atoi(argv[6]), window->width) - x;
                height = std::min(std::atoi(argv[5]) + std::atoi(argv[7]), window->height) - y;
            }
            if (width > 0 && height > 0) found = spot(display, window->id, x, y, width, height, colour, 12);
        }
        if (found) {
            std::printf("%d %d\n", found->first, found->second);
        } else {
            status = 1;
        }
    } else if (command == "shot-root" && argc == 3) {
        const Window root = DefaultRootWindow(display);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, root, &attributes);
        if (!save(display, root, attributes.width, attributes.height, argv[2])) status = 1;
    } else if (command == "press" && (argc == 4 || argc == 5)) {
        XTestFakeMotionEvent(display, -1, std::atoi(argv[2]), std::atoi(argv[3]), CurrentTime);
        const unsigned button = argc == 5 ? static_cast<unsigned>(std::atoi(argv[4])) : 1u;
        XSync(display, False);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    } else if (command == "shot-area" && argc == 7) {
        if (!save(display, DefaultRootWindow(display), std::atoi(argv[4]), std::atoi(argv[5]), argv[6],
                  std::atoi(argv[2]), std::atoi(argv[3])))
            status = 1;
    } else if (command == "ink-box" && argc == 6) {
        if (!inkBox(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]))) status = 1;
    } else if (command == "workarea") {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), 0, 4,
                               False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && count >= 4) {
            const auto* area = reinterpret_cast<const long*>(data);
            std::printf("%ld %ld %ld %ld\n", area[0], area[1], area[2], area[3]);
        } else {
            std::printf("none\n");
        }
        if (data != nullptr) XFree(data);
    } else {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        status = 2;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
