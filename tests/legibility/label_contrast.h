#pragma once
// How well each label on the screen reads: the contrast ratio between its letters
// and what is drawn right behind them (its outline, else the frame under it),
// measured from real off-screen frames of the running scene.
//
// The scene is drawn three times: with every label's ink clear (what is behind),
// and with the letters forced white and then black (which pixels each label
// covers, and how much, once everything above it has been drawn). A label's
// letter pixels are the ones it covers most; the letters at the strength they
// are drawn with are compared with what is behind each of them, and the ratio
// is the one that nine in ten of them reach. Labels that nothing of shows (hidden, covered, off-screen)
// are not listed; labels shown at under two thirds of their strength are listed
// as dimmed and not held to a ratio: they sit under a popup's dimmer, or belong
// to something the player cannot use yet (the game fades those to 150 of 255).
#include <string>
#include <vector>

namespace eng {
class Scene;
namespace sdl {
class SdlRenderer;
}
}  // namespace eng

struct LabelContrast {
    std::string text;
    float points = 0;       // font size as drawn, in design points
    bool bold = false;
    float ratio = 0;        // measured contrast ratio
    float required = 0;     // 4.5, or 3 for large or bold text
    std::string ink;        // "#rrggbb" of the letters
    std::string behind;     // "#rrggbb" of what is behind them (mean)
    std::string picture;    // the picture drawn under the label's centre, or ""
    std::string font;       // the font file
    float strength = 0;     // how fully its letters show: 1 opaque, less when dimmed or fading
    bool dimmed() const { return strength < 0.65f; }
    bool passes() const { return dimmed() || ratio >= required; }
    // One line for a report: ratio, sizes, colours, text and picture.
    std::string describe() const;
};

// WCAG 2 contrast ratio of two sRGB colours.
float ContrastRatio(int r1, int g1, int b1, int r2, int g2, int b2);

std::vector<LabelContrast> MeasureLabelContrast(eng::sdl::SdlRenderer& renderer, eng::Scene* scene);
