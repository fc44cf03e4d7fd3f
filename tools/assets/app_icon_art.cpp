#include "tools/assets/app_icon_art.h"

#include <cairo.h>
#if CAIRO_HAS_SVG_SURFACE
#include <cairo-svg.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <regex>

namespace zdicon {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The drawing is made in a 512-unit square; the art stays within kArtRadius of its
// middle, so the maskable icon only has to scale it into the safe circle.
constexpr double kUnits = 512, kMid = kUnits / 2, kArtRadius = 240;
constexpr double kCorner = 0.19 * kUnits;
// Below kFinePixels the runes, the star and the stitches would only blur; below
// kTinyPixels the sword and the hair too, and the eyes lose their sockets.
constexpr double kFinePixels = 48, kTinyPixels = 24;

// The game's palette.
constexpr uint32_t kNightTop = 0x2a1f5a, kNightEdge = 0x0c0a24;
constexpr uint32_t kCircle = 0x7df9ff, kCircleGlow = 0x3fa9ff, kCircleCore = 0xe8ffff;
constexpr uint32_t kSkin = 0x8fcf70, kSkinShade = 0x6fae52, kZombieRim = 0x143a0a, kHair = 0x3a4a2a;
constexpr uint32_t kEyes = 0xff2020, kBlade = 0xd8dee9, kBladeEdge = 0xffffff, kRim = 0x1b1b28;
constexpr uint32_t kGold = 0xf5c518, kGrip = 0x8a5a20;

double Channel(uint32_t rgb, int shift) { return ((rgb >> shift) & 255) / 255.0; }
void Source(cairo_t* cr, uint32_t rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0), alpha);
}
void Stop(cairo_pattern_t* p, double at, uint32_t rgb, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, at, Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0), alpha);
}
void FillWithRim(cairo_t* cr, uint32_t fill, uint32_t rim, double rimWidth) {
    Source(cr, fill);
    cairo_fill_preserve(cr);
    Source(cr, rim);
    cairo_set_line_width(cr, rimWidth);
    cairo_stroke(cr);
}
void Circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

// How the drawing adapts to the pixels it lands on: a line never gets thinner
// than `least` pixels, and small icons leave the fine work out.
struct Detail {
    double pixel;  // one pixel in drawing units
    bool fine;
    bool tiny;
    double Width(double units, double least) const { return std::max(units, least * pixel); }
};

void PaintBackground(cairo_t* cr, Shape shape) {
    cairo_new_path(cr);
    if (shape == Shape::Rounded) {
        zdart::RoundRectPath(cr, 0, 0, kUnits, kUnits, kCorner);
    } else {
        cairo_rectangle(cr, 0, 0, kUnits, kUnits);
    }
    // The night of the title, lit from behind the circle.
    cairo_pattern_t* night = cairo_pattern_create_radial(kMid, kMid * 0.9, 0, kMid, kMid, kUnits * 0.72);
    Stop(night, 0, kNightTop, 1);
    Stop(night, 1, kNightEdge, 1);
    cairo_set_source(cr, night);
    cairo_fill(cr);
    cairo_pattern_destroy(night);
}

void PaintCircle(cairo_t* cr, const Detail& d) {
    const double ring = 196;
    // A halo on both sides of the ring.
    cairo_pattern_t* glow = cairo_pattern_create_radial(kMid, kMid, ring - 60, kMid, kMid, kArtRadius);
    Stop(glow, 0, kCircleGlow, 0);
    Stop(glow, 0.6, kCircleGlow, 0.55);
    Stop(glow, 1, kCircleGlow, 0);
    cairo_set_source(cr, glow);
    Circle(cr, kMid, kMid, kArtRadius);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    cairo_new_path(cr);
    Circle(cr, kMid, kMid, ring);
    Source(cr, kCircle);
    cairo_set_line_width(cr, d.Width(30, 2.2));
    cairo_stroke_preserve(cr);
    Source(cr, kCircleCore, 0.9);
    cairo_set_line_width(cr, d.Width(10, 0.8));
    cairo_stroke(cr);
    if (!d.fine) return;

    // The inner ring, the six-pointed star on it, runes between the rings.
    const double inner = 150;
    Source(cr, kCircle, 0.85);
    cairo_set_line_width(cr, 9);
    Circle(cr, kMid, kMid, inner);
    cairo_stroke(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int tri = 0; tri < 2; ++tri) {
        cairo_new_path(cr);
        for (int i = 0; i < 3; ++i) {
            const double a = -kPi / 2 + tri * kPi / 3 + 2 * kPi * i / 3;
            cairo_line_to(cr, kMid + inner * std::cos(a), kMid + inner * std::sin(a));
        }
        cairo_close_path(cr);
        Source(cr, kCircle, 0.6);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * kPi * (i + 0.5) / 12;
        Circle(cr, kMid + 173 * std::cos(a), kMid + 173 * std::sin(a), 6.5);
    }
    Source(cr, 0xffffff, 0.85);
    cairo_fill(cr);
}

// The swordsman's blade, hilt at the lower left, point at the upper right.
void PaintSword(cairo_t* cr, const Detail& d) {
    cairo_save(cr);
    cairo_translate(cr, kMid, kMid);
    cairo_rotate(cr, -kPi / 4);
    // Along +x from the pommel (x -235) to the point (x 232), rims inside the art's
    // radius; the guard (x -165) shows beside the head.
    const double guard = -165, point = 232, half = 21, rim = d.Width(10, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, guard, -half);
    cairo_line_to(cr, point - 48, -half);
    cairo_line_to(cr, point, 0);
    cairo_line_to(cr, point - 48, half);
    cairo_line_to(cr, guard, half);
    cairo_close_path(cr);
    FillWithRim(cr, kBlade, kRim, rim);
    if (d.fine) {  // the bright edge along the blade
        cairo_new_path(cr);
        cairo_move_to(cr, guard + 10, -half * 0.35);
        cairo_line_to(cr, point - 40, -half * 0.35);
        Source(cr, kBladeEdge, 0.9);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    // A small icon's hilt is a pixel or two across: a full rim would hide its gold.
    const double hiltRim = d.fine ? rim : rim / 2;
    cairo_new_path(cr);
    zdart::RoundRectPath(cr, guard - 56, -14, 56, 28, 8);  // grip
    FillWithRim(cr, kGrip, kRim, hiltRim);
    cairo_new_path(cr);
    zdart::RoundRectPath(cr, guard - 13, -58, 26, 116, 11);  // guard
    FillWithRim(cr, kGold, kRim, hiltRim);
    cairo_new_path(cr);
    Circle(cr, guard - 57, 0, 13);  // pommel
    FillWithRim(cr, kGold, kRim, hiltRim);
    cairo_restore(cr);
}

// The kill counter's zombie, grown up: a square green head, red eyes, a stitched mouth.
void PaintZombie(cairo_t* cr, const Detail& d) {
    const double cx = kMid, cy = kMid + 30, w = 232, h = 250, r = 88;
    const double rim = d.Width(14, 1.1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Ragged hair swept over the crown.
    if (!d.tiny) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 104, cy - h / 2 + 46);
        const double tufts[][2] = {{-92, -30}, {-58, 6}, {-30, -50}, {4, -4}, {46, -40}, {62, 4}, {106, 44}};
        for (const auto& t : tufts) cairo_line_to(cr, cx + t[0], cy - h / 2 + t[1]);
        cairo_close_path(cr);
        FillWithRim(cr, kHair, kZombieRim, rim);
    }

    cairo_new_path(cr);
    zdart::RoundRectPath(cr, cx - w / 2, cy - h / 2, w, h, r);
    cairo_pattern_t* skin = cairo_pattern_create_linear(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
    Stop(skin, 0.45, kSkin, 1);
    Stop(skin, 1, kSkinShade, 1);
    cairo_set_source(cr, skin);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(skin);
    Source(cr, kZombieRim);
    cairo_set_line_width(cr, rim);
    cairo_stroke(cr);

    // Eyes in dark sockets; on a tiny icon the sockets would swallow the red, and
    // the eyes sit a pixel apart so they do not run together.
    const double eyeY = cy - 14, eyeX = d.tiny ? 64 : 52;
    for (int side = -1; side <= 1; side += 2) {
        const double socket = side < 0 ? 38 : 33;  // one eye a little larger
        if (!d.tiny) {
            Circle(cr, cx + side * eyeX, eyeY, socket);
            Source(cr, kZombieRim);
            cairo_fill(cr);
        }
        Circle(cr, cx + side * eyeX, eyeY, d.tiny ? 34 : socket - d.Width(11, 0.8));
        Source(cr, kEyes);
        cairo_fill(cr);
        if (d.fine) {
            Circle(cr, cx + side * eyeX - 10, eyeY - 10, 8);
            Source(cr, 0xffffff, 0.85);
            cairo_fill(cr);
        }
    }
    // The mouth, stitched shut.
    const double mouthY = cy + 80;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 62, mouthY);
    cairo_line_to(cr, cx + 62, mouthY);
    Source(cr, kZombieRim);
    cairo_set_line_width(cr, d.Width(16, 1));
    cairo_stroke(cr);
    if (d.fine) {
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, cx + i * 32, mouthY - 19);
            cairo_line_to(cr, cx + i * 32, mouthY + 19);
        }
        cairo_set_line_width(cr, 11);
        cairo_stroke(cr);
        // A scar across the brow.
        cairo_move_to(cr, cx + 30, cy - h / 2 + 30);
        cairo_line_to(cr, cx + 76, cy - h / 2 + 62);
        for (int i = 0; i < 2; ++i) {
            const double t = (i + 1) / 3.0, sx = cx + 30 + 46 * t, sy = cy - h / 2 + 30 + 32 * t;
            cairo_move_to(cr, sx + 9, sy - 12);
            cairo_line_to(cr, sx - 9, sy + 12);
        }
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
    }
}

void Paint(cairo_t* cr, int pixels, Shape shape, bool art) {
    cairo_scale(cr, pixels / kUnits, pixels / kUnits);
    PaintBackground(cr, shape);
    if (!art) return;
    double artPixels = pixels;
    if (shape == Shape::Maskable) {
        const double fit = kSafeZone / 2 * kUnits / kArtRadius;
        cairo_translate(cr, kMid, kMid);
        cairo_scale(cr, fit, fit);
        cairo_translate(cr, -kMid, -kMid);
        artPixels *= fit;
    }
    const Detail d{kUnits / artPixels, artPixels >= kFinePixels, artPixels < kTinyPixels};
    PaintCircle(cr, d);
    if (!d.tiny) PaintSword(cr, d);
    PaintZombie(cr, d);
}

zdart::Image Render(int pixels, Shape shape, bool art) {
    zdart::Image image;
    image.width = image.height = pixels;
    image.pixels.assign(static_cast<size_t>(pixels) * pixels, 0);
    // ARGB32 rows are exactly 4 bytes a pixel, so cairo draws straight into the image.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, pixels, pixels, pixels * 4);
    cairo_t* cr = cairo_create(surface);
    Paint(cr, pixels, shape, art);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return image;
}

#if CAIRO_HAS_SVG_SURFACE
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
#endif

}  // namespace

const char* const kSvgPath = "assets/icons/zombie-defence.svg";

const std::vector<IconFile>& PngFiles() {
    static const std::vector<IconFile> files = [] {
        std::vector<IconFile> list = {{"apps/zombie-defence-web/page/icons/icon-192.png", 192, Shape::Rounded},
                                      {"apps/zombie-defence-web/page/icons/icon-512.png", 512, Shape::Rounded},
                                      {"apps/zombie-defence-web/page/icons/icon-maskable-512.png", 512, Shape::Maskable}};
        for (int n : {16, 32, 48, 64, 128, 256}) {
            const std::string size = std::to_string(n) + "x" + std::to_string(n);
            list.push_back({"assets/icons/hicolor/" + size + "/zombie-defence.png", n, Shape::Rounded});
        }
        return list;
    }();
    return files;
}

zdart::Image DrawPng(int pixels, Shape shape) { return Render(pixels, shape, true); }
zdart::Image DrawBackground(int pixels, Shape shape) { return Render(pixels, shape, false); }

std::string DrawSvg() {
    std::string svg;
#if CAIRO_HAS_SVG_SURFACE
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(Append, &svg, kUnits, kUnits);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    Paint(cr, static_cast<int>(kUnits), Shape::Rounded, true);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    // cairo names the drawing after a count of every surface the process has made.
    svg = std::regex_replace(svg, std::regex("id=\"surface[0-9]+\""), "id=\"zombie-defence\"");
#endif
    return svg;
}

}  // namespace zdicon
