#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/src/linux/gobject_ptr.hpp"

namespace zenmora::shell::linux_backend {

// The images built into the binary.
std::span<const unsigned char> statusIconPng();
std::span<const unsigned char> applicationIconPng();
std::span<const unsigned char> symbolicIconSvg();

// The icon name under which an icon theme finds the symbolic lotus.
inline constexpr const char* symbolicIconName = "zenmora-lotus-symbolic";

// Decodes a PNG; on failure returns null and says why in `error`.
GObjectPtr<GdkPixbuf> decodePng(std::span<const unsigned char> png, std::string& error);

// An icon as the status-item protocol carries it: ARGB32, each pixel in network byte order.
struct IconPixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;
};

IconPixmap toIconPixmap(GdkPixbuf* pixbuf);

struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The status item's picture, `height` pixels square (status areas fit every item's picture into a
// square): the lotus (`lotus`, whose transparency alone counts) in `colour`; when `title` begins with
// the lunar day, the lotus small on top, the day's number under it as large as it fits, and a dot
// when the title goes on after the number (a practice day or a festival).
IconPixmap drawStatusPixmap(GdkPixbuf* lotus, std::string_view title, const Rgba& colour, int height);

// The heights the status item offers its picture in; a status area takes the nearest to its own.
inline constexpr int statusPixmapHeights[] = {16, 22, 24, 32, 48};

// Writes a small icon theme holding the symbolic lotus into `directory` (made if missing) and returns
// true; false with the reason in `error`.
bool writeIconTheme(const std::string& directory, std::string& error);

}  // namespace zenmora::shell::linux_backend
