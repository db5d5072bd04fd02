#include "shell/src/linux/icons.hpp"

#include <algorithm>
#include <iterator>

// The icons are included by the assembler; CMake names the files.
__asm__(".section .rodata\n.balign 16\n"
        "zm_status_icon_png:\n.incbin \"" ZM_STATUS_ICON_PATH "\"\nzm_status_icon_png_end:\n"
        ".balign 16\n"
        "zm_application_icon_png:\n.incbin \"" ZM_APPLICATION_ICON_PATH "\"\nzm_application_icon_png_end:\n"
        ".previous\n");
extern "C" const unsigned char zm_status_icon_png[];
extern "C" const unsigned char zm_status_icon_png_end[];
extern "C" const unsigned char zm_application_icon_png[];
extern "C" const unsigned char zm_application_icon_png_end[];

namespace zenmora::shell::linux_backend {

std::span<const unsigned char> statusIconPng() {
    return {zm_status_icon_png, static_cast<std::size_t>(zm_status_icon_png_end - zm_status_icon_png)};
}

std::span<const unsigned char> applicationIconPng() {
    return {zm_application_icon_png,
            static_cast<std::size_t>(zm_application_icon_png_end - zm_application_icon_png)};
}

namespace {

// The image decoder shows a cut-off PNG as far as it goes; the chunk layout tells whether the file is
// whole: every chunk fits, and the last is IEND.
bool isWholePng(std::span<const unsigned char> png) {
    constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < sizeof signature || !std::equal(std::begin(signature), std::end(signature), png.begin()))
        return false;
    std::size_t at = sizeof signature;
    while (png.size() - at >= 12) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | std::size_t{png[at + 3]};
        if (length > png.size() - at - 12) return false;
        const bool last = std::equal(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                     png.begin() + static_cast<std::ptrdiff_t>(at + 8), "IEND");
        at += 12 + length;
        if (last) return at == png.size();
    }
    return false;
}

}  // namespace

GObjectPtr<GdkPixbuf> decodePng(std::span<const unsigned char> png, std::string& error) {
    if (!isWholePng(png)) {
        error = "the image is not a whole PNG file";
        return nullptr;
    }
    GError* raw = nullptr;
    auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", &raw));
    if (loader && gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw) &&
        gdk_pixbuf_loader_close(loader.get(), &raw)) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
            return GObjectPtr<GdkPixbuf>{GDK_PIXBUF(g_object_ref(pixbuf))};
        error = "the image is empty";
        return nullptr;
    }
    GErrorPtr failure{raw};
    if (loader && !failure) gdk_pixbuf_loader_close(loader.get(), nullptr);
    error = failure ? failure->message : "the image cannot be decoded";
    return nullptr;
}

IconPixmap toIconPixmap(GdkPixbuf* pixbuf) {
    IconPixmap icon;
    icon.width = gdk_pixbuf_get_width(pixbuf);
    icon.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    icon.argb.reserve(static_cast<std::size_t>(icon.width) * icon.height * 4);
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const guchar* pixel = pixels + y * stride + x * channels;
            icon.argb.push_back(alpha ? pixel[3] : 0xff);
            icon.argb.push_back(pixel[0]);
            icon.argb.push_back(pixel[1]);
            icon.argb.push_back(pixel[2]);
        }
    }
    return icon;
}

}  // namespace zenmora::shell::linux_backend
