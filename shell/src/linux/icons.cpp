/*
 * Turns the images embedded in the binary into what a status area takes: pixel lists over the bus,
 * or an icon theme on disk. A PNG is checked for wholeness and decoded into a pixbuf, which is
 * then either repacked directly as ARGB bytes or used as a mask when the lotus, the day number and
 * the dot are drawn on a Cairo surface. That surface is repacked in turn, with its premultiplied
 * alpha undone. The symbolic SVG skips decoding and is written out as it is. Decoding and theme
 * writing report failure through `error`, and no state is kept between calls.
 */
#include "shell/src/linux/icons.hpp"

#include <gdk/gdk.h>
#include <glib/gstdio.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <iterator>

// The icons are included by the assembler; CMake names the files.
__asm__(".section .rodata\n.balign 16\n"
        "zm_status_icon_png:\n.incbin \"" ZM_STATUS_ICON_PATH "\"\nzm_status_icon_png_end:\n"
        ".balign 16\n"
        "zm_application_icon_png:\n.incbin \"" ZM_APPLICATION_ICON_PATH "\"\nzm_application_icon_png_end:\n"
        ".balign 16\n"
        "zm_symbolic_icon_svg:\n.incbin \"" ZM_SYMBOLIC_ICON_PATH "\"\nzm_symbolic_icon_svg_end:\n"
        ".previous\n");
// These are declared as arrays, not pointers, because the label itself is the address of the first
// byte; a pointer would take the image's bytes for an address. C linkage keeps the names equal to
// the assembler's labels.
extern "C" const unsigned char zm_status_icon_png[];
extern "C" const unsigned char zm_status_icon_png_end[];
extern "C" const unsigned char zm_application_icon_png[];
extern "C" const unsigned char zm_application_icon_png_end[];
extern "C" const unsigned char zm_symbolic_icon_svg[];
extern "C" const unsigned char zm_symbolic_icon_svg_end[];

namespace zenmora::shell::linux_backend {

// The length is the distance between the two labels. The span points into the binary's read-only
// data, so nobody frees it.
std::span<const unsigned char> statusIconPng() {
    return {zm_status_icon_png, static_cast<std::size_t>(zm_status_icon_png_end - zm_status_icon_png)};
}

std::span<const unsigned char> applicationIconPng() {
    return {zm_application_icon_png,
            static_cast<std::size_t>(zm_application_icon_png_end - zm_application_icon_png)};
}

std::span<const unsigned char> symbolicIconSvg() {
    return {zm_symbolic_icon_svg, static_cast<std::size_t>(zm_symbolic_icon_svg_end - zm_symbolic_icon_svg)};
}

namespace {

// The image decoder shows a cut-off PNG as far as it goes; the chunk layout tells whether the file is
// whole: every chunk fits, and the last is IEND.
bool isWholePng(std::span<const unsigned char> png) {
    constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < sizeof signature || !std::equal(std::begin(signature), std::end(signature), png.begin()))
        return false;
    std::size_t at = sizeof signature;
    // Twelve bytes are what a chunk needs besides its data: length, type and checksum, four each.
    // `at` never passes the end, so the unsigned subtraction cannot wrap.
    while (png.size() - at >= 12) {
        // The length is big-endian: 00 00 00 0D gives 13. Widening each byte first keeps the shift
        // by 24 out of signed int.
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | std::size_t{png[at + 3]};
        // Comparing with what is left, rather than adding to `at`, cannot overflow on a huge
        // length. With `at` 8 and a length of 13, the file needs at least 33 bytes.
        if (length > png.size() - at - 12) return false;
        const bool last = std::equal(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                     png.begin() + static_cast<std::ptrdiff_t>(at + 8), "IEND");
        at += 12 + length;
        // Bytes after IEND also make the file fail.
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
    // The calls below share `raw`, which GLib wants null on entry; the && chain stops at the first
    // failure, so a set error is never passed on.
    GError* raw = nullptr;
    auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", &raw));
    if (loader && gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw) &&
        gdk_pixbuf_loader_close(loader.get(), &raw)) {
        // The pixbuf belongs to the loader, which is released on return; the added reference keeps
        // the picture alive for the caller.
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
            return GObjectPtr<GdkPixbuf>{GDK_PIXBUF(g_object_ref(pixbuf))};
        error = "the image is empty";
        return nullptr;
    }
    GErrorPtr failure{raw};
    // A loader must be closed before its last reference goes. A failed write has already closed
    // it, so this covers a failure that left no error.
    if (loader && !failure) gdk_pixbuf_loader_close(loader.get(), nullptr);
    error = failure ? failure->message : "the image cannot be decoded";
    return nullptr;
}

// Moves alpha from last to first: 10 20 30 with alpha 80 becomes 80 10 20 30. A pixbuf's colours
// are not premultiplied, so they are copied unchanged, unlike in toPixmap.
IconPixmap toIconPixmap(GdkPixbuf* pixbuf) {
    IconPixmap icon;
    icon.width = gdk_pixbuf_get_width(pixbuf);
    icon.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // Rows may end in padding, so a row starts at y * stride, not at y * width * channels.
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

namespace {

// Deleters for unique_ptr, so that the early return in drawStatusPixmap frees the Cairo objects
// too.
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};

// The title's text, laid out for a picture `height` pixels high.
GObjectPtr<PangoLayout> titleLayout(cairo_t* cr, std::string_view title, int height) {
    auto layout = adopt(pango_cairo_create_layout(cr));
    // For a height of 22 the size is round(14.52) = 15 pixels, given in Pango units.
    // drawStatusPixmap rescales the digits afterwards, so this is not their final size.
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> font{pango_font_description_from_string("Sans")};
    // Digits about two thirds of the picture high, as a status area's clock draws them.
    pango_font_description_set_absolute_size(font.get(), std::round(height * 0.66) * PANGO_SCALE);
    pango_font_description_set_weight(font.get(), PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout.get(), font.get());
    // The length is passed because a string_view need not end in a null.
    pango_layout_set_text(layout.get(), title.data(), static_cast<int>(title.size()));
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    cairo_font_options_t* options = cairo_font_options_create();
    // A status area may scale the picture: no colour fringes, no snapping to this size's pixel grid.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    // The font options were changed after the layout was made from this context, so the layout
    // must be told to drop what it computed before.
    pango_layout_context_changed(layout.get());
    return layout;
}

}  // namespace

namespace {

// The leading number of a title ("15" of "15 · Chotrul"), and whether the title goes on after it.
struct DayMark {
    std::string number;
    bool marked = false;
};

// Takes at most three ASCII digits. "15" and "15 " give 15 unmarked, "15 · Chotrul" gives 15
// marked, and "1234" gives 123 marked, since the 4 counts as the rest. Without a leading digit the
// number is empty and the mark stays false.
DayMark dayMarkOf(std::string_view title) {
    DayMark mark;
    std::size_t at = 0;
    while (at < title.size() && at < 3 && title[at] >= '0' && title[at] <= '9') ++at;
    mark.number = std::string{title.substr(0, at)};
    if (mark.number.empty()) return mark;
    const std::string_view rest = title.substr(at);
    mark.marked = rest.find_first_not_of(' ') != std::string_view::npos;
    return mark;
}

// The surface must be an ARGB32 image, as the words are read with alpha in the top eight bits.
IconPixmap toPixmap(cairo_surface_t* surface) {
    // Drawing may still be pending; the pixels may be read directly only after a flush.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // Cairo keeps premultiplied native-endian words; the status-item protocol wants straight ARGB, byte
    // by byte.
    IconPixmap pixmap;
    pixmap.width = width;
    pixmap.height = height;
    pixmap.argb.reserve(static_cast<std::size_t>(width) * height * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t word = row[x];
            const unsigned alpha = word >> 24;
            // Undoes the premultiplication, rounding to nearest: channel 64 at alpha 128 gives (64
            // * 255 + 64) / 128 = 128. Alpha 0 would divide by zero and carries no colour, so it
            // gives 0; the cap keeps the result within a byte.
            auto straight = [alpha](unsigned channel) {
                return static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min(255u, (channel * 255 + alpha / 2) / alpha));
            };
            // Shifting the word's value, instead of copying its bytes, gives the order A, R, G, B
            // on any host.
            pixmap.argb.push_back(static_cast<std::uint8_t>(alpha));
            pixmap.argb.push_back(straight((word >> 16) & 0xff));
            pixmap.argb.push_back(straight((word >> 8) & 0xff));
            pixmap.argb.push_back(straight(word & 0xff));
        }
    }
    return pixmap;
}

// The lotus's transparency as a mask in `colour`, `side` pixels square at (x, y).
void drawLotus(cairo_t* cr, GdkPixbuf* lotus, const Rgba& colour, double x, double y, double side) {
    // The height sets the scale for both axes, so a lotus that is not square keeps its proportions
    // and is not exactly `side` wide.
    const double own = gdk_pixbuf_get_height(lotus);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, side / own, side / own);
    gdk_cairo_set_source_pixbuf(cr, lotus, 0, 0);
    // Setting the colour below replaces the context's source and drops its hold on the pattern;
    // this reference keeps the pattern until it has served as the mask.
    cairo_pattern_t* mask = cairo_pattern_reference(cairo_get_source(cr));
    cairo_pattern_set_filter(mask, CAIRO_FILTER_GOOD);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_restore(cr);
}

}  // namespace

IconPixmap drawStatusPixmap(GdkPixbuf* lotus, std::string_view title, const Rgba& colour, int height) {
    // A height below 1 becomes 1, so the surface has at least one pixel.
    const int side = std::max(height, 1);
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side)};
    std::unique_ptr<cairo_t, CairoDestroy> cr{cairo_create(surface.get())};
    const DayMark mark = dayMarkOf(title);
    if (mark.number.empty()) {
        drawLotus(cr.get(), lotus, colour, 0, 0, side);
        return toPixmap(surface.get());
    }

    // Status areas give an item a square: the lotus small on top, the lunar day under it as large as
    // the rest allows, and a dot beside the lotus when the title marks the day.
    const double lotusSide = std::round(side * 0.42);
    // For a side of 22 the lotus is round(9.24) = 9 pixels, placed at x = round(6.5) = 7. Whole
    // pixels keep its edges from blurring.
    drawLotus(cr.get(), lotus, colour, std::round((side - lotusSide) * 0.5), 0, lotusSide);
    if (mark.marked) {
        // For a side of 22 the radius is 1.98 and the centre (19.14, 2.86), leaving a margin of
        // 0.88 to the top and right edges. The minimum of 1 takes effect below a side of 12.
        const double radius = std::max(1.0, side * 0.09);
        cairo_arc(cr.get(), side - radius - side * 0.04, radius + side * 0.04, radius, 0, 2 * M_PI);
        cairo_set_source_rgba(cr.get(), colour.red, colour.green, colour.blue, colour.alpha);
        cairo_fill(cr.get());
    }
    auto layout = titleLayout(cr.get(), mark.number, side);
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    // Scale the digits' ink into the room under the lotus.
    const double room = side - lotusSide;
    // The smaller ratio wins, so the digits fit both ways. With a side of 22 the room is 13; ink
    // 16 wide and 11 high gives min(1.18, 1.38) = 1.18, so the height decides. The max calls
    // prevent a division by zero when there is no ink.
    const double scale = std::min(room / std::max(ink.height, 1), side * 1.0 / std::max(ink.width, 1));
    cairo_save(cr.get());
    // Cairo applies the transform set last first: the ink's own offset is removed, then the digits
    // are scaled, then centred under the lotus. Another order would scale the offsets as well.
    cairo_translate(cr.get(), (side - ink.width * scale) * 0.5, lotusSide + (room - ink.height * scale) * 0.5);
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), -ink.x, -ink.y);
    cairo_set_source_rgba(cr.get(), colour.red, colour.green, colour.blue, colour.alpha);
    pango_cairo_show_layout(cr.get(), layout.get());
    cairo_restore(cr.get());
    return toPixmap(surface.get());
}

// Stops at the first failure, so the folders or the first copy may remain after false is returned.
// Existing copies are replaced.
bool writeIconTheme(const std::string& directory, std::string& error) {
    // Hosts look the name up in different places: GTK-based ones also directly in the search path,
    // others only in a theme's folders.
    const std::string themed = directory + "/hicolor/scalable/apps";
    // Making the deepest folder also makes `directory` itself, so both writes below find their
    // place. The mode applies to newly made folders, not to existing ones.
    if (g_mkdir_with_parents(themed.c_str(), 0700) != 0) {
        error = "cannot make the icon folder " + themed + ": " + g_strerror(errno);
        return false;
    }
    const auto svg = symbolicIconSvg();
    const std::string name = std::string{symbolicIconName} + ".svg";
    for (const std::string& file : {directory + "/" + name, themed + "/" + name}) {
        GError* raw = nullptr;
        // The size is passed because the embedded SVG has no closing null. GLib writes a temporary
        // file and renames it, so a host does not read a half-written icon.
        if (!g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(svg.data()),
                                 static_cast<gssize>(svg.size()), &raw)) {
            GErrorPtr failure{raw};
            error = failure ? failure->message : "cannot write " + file;
            return false;
        }
    }
    return true;
}

}  // namespace zenmora::shell::linux_backend
