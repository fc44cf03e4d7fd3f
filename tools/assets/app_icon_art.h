#pragma once
// The application icon: a zombie's head in front of the glowing magic circle,
// with the swordsman's blade crossing behind it. Drawn with cairo, the same on
// every run, as PNGs of every size the page and the desktop packages need and
// as one scalable SVG.
#include <string>
#include <vector>

#include "tools/assets/picture_art.h"

namespace zdicon {

enum class Shape {
    Rounded,   // "any" purpose: the art fills a rounded square, the corners are clear
    Maskable,  // the background reaches every edge, the art stays inside the safe circle
};

// A maskable icon's art stays inside the central circle of this share of its width.
constexpr double kSafeZone = 0.8;

struct IconFile {
    std::string path;  // from the source tree's root
    int pixels = 0;    // width and height
    Shape shape = Shape::Rounded;
};

// Every PNG the generator writes.
const std::vector<IconFile>& PngFiles();
// The scalable icon, the rounded one at full detail.
extern const char* const kSvgPath;

zdart::Image DrawPng(int pixels, Shape shape);
// The background alone, to tell the art from it.
zdart::Image DrawBackground(int pixels, Shape shape);
// The SVG document; empty when this cairo has no SVG surface.
std::string DrawSvg();

}  // namespace zdicon
