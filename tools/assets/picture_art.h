#pragma once
// Draws the game's placeholder art with cairo: every picture of the manifest as
// a small drawing of what it shows, at 2 pixels a point, the same on every run.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace zdart {

constexpr int kPixelsPerPoint = 2;

struct Entry {
    std::string name;
    double width = 0;  // design points
    double height = 0;
    std::string kind;
    int frame = 0;   // index within its animation (0 for a still)
    int frames = 1;  // frames of its animation
};

// The entries of a pictures.json text, sorted by name; empty when it is not one.
std::vector<Entry> ReadManifest(const std::string& json);

// Premultiplied ARGB, one uint32_t a pixel, rows top down (cairo's layout).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

Image Draw(const Entry& entry);

bool WritePng(const Image& image, const std::string& path);
// False when the file is missing or not a PNG.
bool ReadPng(const std::string& path, Image* out);

// A rectangle with rounded corners as a new sub-path (the radius at most half a side).
void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

}  // namespace zdart
