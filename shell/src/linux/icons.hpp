#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/src/linux/gobject_ptr.hpp"

namespace zenmora::shell::linux_backend {

// The PNGs built into the binary.
std::span<const unsigned char> statusIconPng();
std::span<const unsigned char> applicationIconPng();

// Decodes a PNG; on failure returns null and says why in `error`.
GObjectPtr<GdkPixbuf> decodePng(std::span<const unsigned char> png, std::string& error);

// An icon as the status-item protocol carries it: ARGB32, each pixel in network byte order.
struct IconPixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;
};

IconPixmap toIconPixmap(GdkPixbuf* pixbuf);

}  // namespace zenmora::shell::linux_backend
