// zenmora-draw-icons: draws the lotus and writes the status-item icon and the application icons.
//   zenmora-draw-icons <directory>
// Writes tray-lotus.png (44 x 44, a black lotus outline on full transparency),
// zenmora-lotus-symbolic.svg (the same flower for icon themes: filled petals parted by thin gaps, since
// desktops recolour a symbolic icon by filling its paths), 32x32.png, 128x128.png, 128x128@2x.png,
// icon.ico and icon.icns. The files are committed; run this only to change the drawing.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point {
    double x, y;
};

struct Petal {
    Point base;
    Point tip;
    double bulge;  // how far each side swells out from the axis, in drawing units
};

// The flower in a 100 x 100 drawing, from the back to the front: the outer pair, the inner pair, the
// centre petal. Each side petal is given for the left; the right one mirrors it.
constexpr Petal outer{{47, 83}, {7, 55}, 10};
constexpr Petal inner{{48, 82}, {21, 30}, 12};
constexpr Petal centre{{50, 82}, {50, 12}, 16};

Point mirrored(Point p) {
    return {100 - p.x, p.y};
}

Petal mirrored(const Petal& petal) {
    return {mirrored(petal.base), mirrored(petal.tip), petal.bulge};
}

// A pointed petal: two cubic curves from the base to the tip, one on each side of the axis.
void petalPath(cairo_t* cr, const Petal& petal) {
    const double dx = petal.tip.x - petal.base.x;
    const double dy = petal.tip.y - petal.base.y;
    const double length = std::hypot(dx, dy);
    const Point along{dx / length, dy / length};
    const Point across{-along.y, along.x};
    auto at = [&](double t, double side) {
        return Point{petal.base.x + along.x * length * t + across.x * side,
                     petal.base.y + along.y * length * t + across.y * side};
    };
    cairo_move_to(cr, petal.base.x, petal.base.y);
    for (const double side : {1.0, -1.0}) {
        const Point c1 = at(0.28, side * petal.bulge * 1.25);
        const Point c2 = at(0.72, side * petal.bulge * 0.95);
        if (side > 0) {
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, petal.tip.x, petal.tip.y);
        } else {
            cairo_curve_to(cr, c2.x, c2.y, c1.x, c1.y, petal.base.x, petal.base.y);
        }
    }
    cairo_close_path(cr);
}

struct Style {
    bool coloured;     // false: black outline on transparency
    double lineWidth;  // drawing units
};

void setRgb(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

void drawPetal(cairo_t* cr, const Petal& petal, const Style& style, std::uint32_t fill) {
    petalPath(cr, petal);
    if (style.coloured) {
        setRgb(cr, fill);
        cairo_fill_preserve(cr);
        setRgb(cr, 0x8a3a1f);
    } else {
        // Whatever lies behind this petal is hidden by it, so only the front outline shows.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill_preserve(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    cairo_set_line_width(cr, style.lineWidth);
    cairo_stroke(cr);
}

void drawLotus(cairo_t* cr, const Style& style) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    drawPetal(cr, outer, style, 0xf2c9a8);
    drawPetal(cr, mirrored(outer), style, 0xf2c9a8);
    drawPetal(cr, inner, style, 0xeaa47e);
    drawPetal(cr, mirrored(inner), style, 0xeaa47e);
    drawPetal(cr, centre, style, 0xdf7f55);
    // The water line under the flower.
    cairo_move_to(cr, 18, 90);
    cairo_curve_to(cr, 36, 95, 64, 95, 82, 90);
    if (style.coloured) {
        setRgb(cr, 0x8a3a1f);
    } else {
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    cairo_set_line_width(cr, style.lineWidth);
    cairo_stroke(cr);
}

std::vector<unsigned char> pngBytes(cairo_surface_t* surface) {
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

std::vector<unsigned char> statusIcon() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 44, 44);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 0.44, 0.44);
    drawLotus(cr, {false, 5.2});
    cairo_destroy(cr);
    auto bytes = pngBytes(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

std::vector<unsigned char> applicationIcon(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / 100.0, size / 100.0);
    // A rounded square of warm paper behind the flower.
    const double r = 22;
    cairo_new_sub_path(cr);
    cairo_arc(cr, 100 - r - 2, r + 2, r, -M_PI / 2, 0);
    cairo_arc(cr, 100 - r - 2, 100 - r - 2, r, 0, M_PI / 2);
    cairo_arc(cr, r + 2, 100 - r - 2, r, M_PI / 2, M_PI);
    cairo_arc(cr, r + 2, r + 2, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    setRgb(cr, 0xf7efe1);
    cairo_fill(cr);
    cairo_translate(cr, 12, 10);
    cairo_scale(cr, 0.76, 0.76);
    drawLotus(cr, {true, size < 64 ? 4.6 : 3.2});
    cairo_destroy(cr);
    auto bytes = pngBytes(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

// The petal's outline as SVG path data: the same two curves as petalPath.
std::string petalData(const Petal& petal) {
    const double dx = petal.tip.x - petal.base.x;
    const double dy = petal.tip.y - petal.base.y;
    const double length = std::hypot(dx, dy);
    const Point along{dx / length, dy / length};
    const Point across{-along.y, along.x};
    auto at = [&](double t, double side) {
        return Point{petal.base.x + along.x * length * t + across.x * side,
                     petal.base.y + along.y * length * t + across.y * side};
    };
    const Point a1 = at(0.28, petal.bulge * 1.25);
    const Point a2 = at(0.72, petal.bulge * 0.95);
    const Point b2 = at(0.72, -petal.bulge * 0.95);
    const Point b1 = at(0.28, -petal.bulge * 1.25);
    std::ostringstream d;
    d.precision(4);
    d << "M" << petal.base.x << " " << petal.base.y << "C" << a1.x << " " << a1.y << " " << a2.x << " " << a2.y << " "
      << petal.tip.x << " " << petal.tip.y << "C" << b2.x << " " << b2.y << " " << b1.x << " " << b1.y << " "
      << petal.base.x << " " << petal.base.y << "Z";
    return d.str();
}

// A petal grown by `gap` on every side, roughly: the room a petal in front keeps free around it.
Petal grown(const Petal& petal, double gap) {
    const double dx = petal.tip.x - petal.base.x;
    const double dy = petal.tip.y - petal.base.y;
    const double length = std::hypot(dx, dy);
    return {{petal.base.x - dx / length * gap, petal.base.y - dy / length * gap},
            {petal.tip.x + dx / length * gap * 1.6, petal.tip.y + dy / length * gap * 1.6},
            petal.bulge + gap};
}

std::vector<unsigned char> symbolicSvg() {
    constexpr double gap = 4.5;
    const Petal back[] = {outer, mirrored(outer)};
    const Petal middle[] = {inner, mirrored(inner)};
    std::ostringstream svg;
    svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 100 100">)" << "\n";
    // Each clip keeps everything but the room around one petal in front.
    const Petal front[] = {centre, middle[0], middle[1]};
    const char* names[] = {"c", "l", "r"};
    svg << "<defs>\n";
    for (int i = 0; i < 3; ++i)
        svg << R"(<clipPath id=")" << names[i] << R"("><path clip-rule="evenodd" d="M-10 -10H110V110H-10Z)"
            << petalData(grown(front[i], gap)) << R"("/></clipPath>)" << "\n";
    svg << "</defs>\n";
    svg << R"svg(<g clip-path="url(#c)"><g clip-path="url(#l)"><g clip-path="url(#r)">)svg";
    for (const Petal& petal : back) svg << R"(<path d=")" << petalData(petal) << R"("/>)";
    svg << "</g></g>";
    for (const Petal& petal : middle) svg << R"(<path d=")" << petalData(petal) << R"("/>)";
    svg << "</g>\n";
    svg << R"(<path d=")" << petalData(centre) << R"("/>)" << "\n";
    // The water line, a thin crescent under the flower.
    svg << R"(<path d="M16 89C36 94.5 64 94.5 84 89C64 99.5 36 99.5 16 89Z"/>)" << "\n</svg>\n";
    const std::string text = svg.str();
    return {text.begin(), text.end()};
}

void put32be(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void put16le(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void put32le(std::vector<unsigned char>& out, std::uint32_t value) {
    put16le(out, value & 0xffff);
    put16le(out, value >> 16);
}

struct Image {
    int size;
    std::vector<unsigned char> png;
};

// An ICO file whose images are stored as PNG.
std::vector<unsigned char> icoFile(const std::vector<Image>& images) {
    std::vector<unsigned char> out;
    put16le(out, 0);
    put16le(out, 1);
    put16le(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const Image& image : images) {
        out.push_back(static_cast<unsigned char>(image.size >= 256 ? 0 : image.size));
        out.push_back(static_cast<unsigned char>(image.size >= 256 ? 0 : image.size));
        out.push_back(0);
        out.push_back(0);
        put16le(out, 1);
        put16le(out, 32);
        put32le(out, static_cast<std::uint32_t>(image.png.size()));
        put32le(out, offset);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    for (const Image& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
    return out;
}

// An ICNS file with PNG entries: icp5 (32), ic07 (128), ic08 (256).
std::vector<unsigned char> icnsFile(const std::vector<Image>& images) {
    std::vector<unsigned char> body;
    for (const Image& image : images) {
        const char* type = image.size == 32 ? "icp5" : image.size == 128 ? "ic07" : "ic08";
        body.insert(body.end(), type, type + 4);
        put32be(body, static_cast<std::uint32_t>(image.png.size() + 8));
        body.insert(body.end(), image.png.begin(), image.png.end());
    }
    std::vector<unsigned char> out{'i', 'c', 'n', 's'};
    put32be(out, static_cast<std::uint32_t>(body.size() + 8));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out{path, std::ios::binary};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    const std::vector<Image> images{{32, applicationIcon(32)}, {128, applicationIcon(128)}, {256, applicationIcon(256)}};
    const bool written = write(directory + "/tray-lotus.png", statusIcon()) &&
                         write(directory + "/zenmora-lotus-symbolic.svg", symbolicSvg()) &&
                         write(directory + "/32x32.png", images[0].png) &&
                         write(directory + "/128x128.png", images[1].png) &&
                         write(directory + "/128x128@2x.png", images[2].png) &&
                         write(directory + "/icon.ico", icoFile(images)) &&
                         write(directory + "/icon.icns", icnsFile(images));
    if (!written) {
        std::fprintf(stderr, "could not write the icons into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
