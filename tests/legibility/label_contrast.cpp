/*
 * Measures how labels contrast with their background by repainting them in the live scene and
 * comparing the frames. A walk in draw order saves each inked label with its colours, its box and
 * the picture under it; those records drive three repaints and then the restoring, which has to
 * come before any result is returned. An owner map then assigns each pixel to one label, and the
 * pixels a label covers give its strength, background and ratio. The index of a saved label also
 * finds its box and its mark in the owner map.
 */
#include "tests/legibility/label_contrast.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "tests/legibility/text_boxes.h"

namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// Undoes the sRGB curve: a channel of 0 to 255 becomes linear light of 0 to 1, with a straight
// segment near black and a power curve above it.
float Linear(float c) {
    c /= 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(const Rgb& c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

// The lighter colour always goes on top, so the order of the arguments doesn't matter. White on
// black gives 1.05 / 0.05 = 21, equal colours give 1, and the added 0.05 keeps black from dividing
// by zero.
float Ratio(const Rgb& a, const Rgb& b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Blends the 0 to 255 channel values as they are, not linear light; alpha runs from 0, all under,
// to 1, all top.
Rgb Mix(const Rgb& top, const Rgb& under, float alpha) {
    return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
            top.b * alpha + under.b * (1 - alpha)};
}

std::string Hex(const Rgb& c) {
    // Room for "#", six digits and the closing NUL, which is enough while each channel stays
    // within 0 to 255.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround(c.r)),
                  static_cast<int>(std::lround(c.g)), static_cast<int>(std::lround(c.b)));
    return buf;
}

// One drawn frame, as 0xAARRGGBB pixels.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    Rgb at(int i) const {
        uint32_t p = pixels[static_cast<size_t>(i)];
        return {static_cast<float>(p >> 16 & 0xff), static_cast<float>(p >> 8 & 0xff), static_cast<float>(p & 0xff)};
    }
};

Frame Draw(eng::sdl::SdlRenderer& renderer, eng::Scene* scene) {
    Frame f;
    renderer.draw(scene);
    SDL_Surface* s = renderer.readFrame();
    // A failed read returns a frame without pixels, which the caller detects by its empty vector.
    if (!s) return f;
    f.w = s->w;
    f.h = s->h;
    f.pixels.resize(static_cast<size_t>(f.w) * f.h);
    for (int y = 0; y < f.h; ++y) {
        // The pitch counts bytes and may exceed four times the width, so rows are located by bytes
        // and copied one at a time into a packed array.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        std::copy(row, row + f.w, f.pixels.begin() + static_cast<long>(y) * f.w);
    }
    SDL_FreeSurface(s);
    return f;
}

// A label as the scene has it, to put back after the measuring frames.
struct Saved {
    eng::Label* label;
    eng::Color4B text, outline, shadow;
    eng::Color3B colour;
    eng::Rect pixels;       // its box on the frame
    std::string picture;    // what is drawn under its centre before it
};

// Outline width and shadow offset are passed back unchanged and only their colours are cleared,
// because Restore reads both from the label again. The node's colour is a parameter since it tints
// the letters: any colour but white would darken the measuring white.
void Paint(const Saved& s, const eng::Color4B& text, const eng::Color3B& colour) {
    const eng::Color4B clear(0, 0, 0, 0);
    s.label->setTextColor(text);
    s.label->setColor(colour);
    if (s.label->getOutlineWidth() > 0) s.label->enableOutline(clear, s.label->getOutlineWidth());
    if (s.label->hasShadow()) s.label->enableShadow(clear, s.label->getShadowOffset());
}

void Restore(const Saved& s) {
    s.label->setTextColor(s.text);
    s.label->setColor(s.colour);
    if (s.label->getOutlineWidth() > 0) s.label->enableOutline(s.outline, s.label->getOutlineWidth());
    if (s.label->hasShadow()) s.label->enableShadow(s.shadow, s.label->getShadowOffset());
}

}  // namespace

float ContrastRatio(int r1, int g1, int b1, int r2, int g2, int b2) {
    return Ratio(Rgb{static_cast<float>(r1), static_cast<float>(g1), static_cast<float>(b1)},
                 Rgb{static_cast<float>(r2), static_cast<float>(g2), static_cast<float>(b2)});
}

std::string LabelContrast::describe() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%5.2f (needs %.1f) %4.1fpt%s ink %s on %s%s", ratio, required, points,
                  bold ? " bold" : "", ink.c_str(), behind.c_str(), dimmed() ? " (dimmed)" : "");
    std::string line = buf;
    // Says how faded a label is when it is still held to its ratio: a strength of 0.8 adds "at
    // 80%", while one under 0.65 is already marked as dimmed.
    if (!dimmed() && strength < 0.95f) line += " at " + std::to_string(std::lround(strength * 100)) + "%";
    line += " \"";
    for (char c : text) line += c == '\n' ? ' ' : c;
    line += "\"";
    if (!picture.empty()) line += " over " + picture;
    return line;
}

std::vector<LabelContrast> MeasureLabelContrast(eng::sdl::SdlRenderer& renderer, eng::Scene* scene) {
    std::vector<LabelContrast> out;
    if (!scene) return out;
    eng::Director* director = eng::Director::getInstance();
    const eng::Rect view = director->getViewportRect();
    const eng::Size design = director->getDesignResolutionSize();
    const float sx = view.size.width / design.width, sy = view.size.height / design.height;

    // Labels and the pictures drawn before each, in draw order.
    struct Walk : eng::NodeVisitor {
        std::vector<Saved> labels;
        std::vector<std::pair<eng::Rect, std::string>> pictures;  // world boxes
        void visit(eng::Node* node) override {
            if (node->getDisplayedOpacity() == 0) return;
            if (auto* label = dynamic_cast<eng::Label*>(node)) {
                if (!HasInk(label->getString())) return;
                const eng::Rect world = WorldBox(node);
                const eng::Vec2 centre(world.getMidX(), world.getMidY());
                std::string under;
                // Searches backwards, so the picture drawn last among those holding the label's
                // centre wins; the name stays empty if none does.
                for (auto it = pictures.rbegin(); it != pictures.rend() && under.empty(); ++it)
                    if (it->first.containsPoint(centre)) under = it->second;
                labels.push_back(Saved{label, label->getTextColor(), label->getOutlineColor(),
                                       label->getShadowColor(), label->getColor(), world, under});
                return;
            }
            std::string name;
            if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) name = sprite->getPictureName();
            if (auto* nine = dynamic_cast<eng::Scale9Sprite*>(node)) name = nine->getPictureName();
            if (!name.empty()) pictures.emplace_back(WorldBox(node), name);
        }
    } walk;
    eng::visitInDrawOrder(scene, walk);
    if (walk.labels.empty()) return out;

    auto each = [&](const std::function<void(const Saved&)>& f) {
        for (const Saved& s : walk.labels) f(s);
    };
    const eng::Color3B white(255, 255, 255);
    // Three paintings of the same labels: clear for the background, then white and black. The last
    // two keep the text's own alpha, so a half-transparent label measures as half strength.
    each([&](const Saved& s) { Paint(s, eng::Color4B(0, 0, 0, 0), white); });
    const Frame under = Draw(renderer, scene);
    each([&](const Saved& s) { Paint(s, eng::Color4B(255, 255, 255, s.text.a), white); });
    const Frame lit = Draw(renderer, scene);
    each([&](const Saved& s) { Paint(s, eng::Color4B(0, 0, 0, s.text.a), white); });
    const Frame dark = Draw(renderer, scene);
    // Comes before the frames are checked, so that the early return below also leaves the scene in
    // its own colours.
    each(Restore);
    if (under.pixels.empty() || lit.pixels.size() != under.pixels.size() || dark.pixels.size() != under.pixels.size())
        return out;

    // Each pixel belongs to the last label drawn whose box holds it.
    const int w = under.w, h = under.h;
    std::vector<int> owner(static_cast<size_t>(w) * h, -1);
    std::vector<std::array<int, 4>> boxes;
    for (size_t k = 0; k < walk.labels.size(); ++k) {
        const eng::Rect& r = walk.labels[k].pixels;
        // World boxes have y pointing up and frame rows count down, so the top row comes from the
        // box's maximum y. With a view 1400 high at origin 0 and a scale of 2, a box from y 100 to
        // 120 covers rows 1158 up to but not including 1202, with the margin of two pixels on each
        // side. Clamping keeps the indices inside the frame.
        const int px0 = std::max(0, static_cast<int>(std::floor(view.origin.x + r.getMinX() * sx)) - 2);
        const int px1 = std::min(w, static_cast<int>(std::ceil(view.origin.x + r.getMaxX() * sx)) + 2);
        const int py0 = std::max(0, static_cast<int>(std::floor(view.getMaxY() - r.getMaxY() * sy)) - 2);
        const int py1 = std::min(h, static_cast<int>(std::ceil(view.getMaxY() - r.getMinY() * sy)) + 2);
        boxes.push_back({px0, px1, py0, py1});
        for (int y = py0; y < py1; ++y)
            for (int x = px0; x < px1; ++x) owner[static_cast<size_t>(y) * w + x] = static_cast<int>(k);
    }

    for (size_t k = 0; k < walk.labels.size(); ++k) {
        const Saved& s = walk.labels[k];
        const auto& [px0, px1, py0, py1] = boxes[k];
        struct Px {
            int i;
            float cover;
        };
        std::vector<Px> covered;
        float most = 0;
        for (int y = py0; y < py1; ++y) {
            for (int x = px0; x < px1; ++x) {
                const int i = y * w + x;
                if (owner[static_cast<size_t>(i)] != static_cast<int>(k)) continue;
                const Rgb a = lit.at(i), b = dark.at(i);
                // White and black letters differ by 255 times their coverage, because the
                // background adds the same to both and cancels out. At half coverage over a grey
                // of 100 that is 177.5 - 50 = 127.5, so 0.5.
                const float cover = std::max({a.r - b.r, a.g - b.g, a.b - b.b}) / 255.0f;
                if (cover <= 0.02f) continue;
                covered.push_back({i, cover});
                most = std::max(most, cover);
            }
        }
        if (covered.empty()) continue;  // nothing of it shows

        const eng::Color3B shown = s.label->getDisplayedColor();
        const Rgb ink{s.text.r * shown.r / 255.0f, s.text.g * shown.g / 255.0f, s.text.b * shown.b / 255.0f};
        const bool rim = s.label->getOutlineWidth() > 0 && s.outline.a > 0;
        const float rimAlpha = s.outline.a / 255.0f * s.label->getDisplayedOpacity() / 255.0f;
        // The node's colour tints the rim as it tints the letters.
        const Rgb rimColour{s.outline.r * shown.r / 255.0f, s.outline.g * shown.g / 255.0f,
                            s.outline.b * shown.b / 255.0f};
        std::vector<float> ratios;
        Rgb behindSum;
        for (const Px& p : covered) {
            // Drops the soft edges of the letters: with a peak of 0.8, pixels under 0.6 are left
            // out. The peak pixel itself passes, so the ratios are never empty and both the
            // division by n and the index below hold.
            if (p.cover < 0.75f * most) continue;
            Rgb back = under.at(p.i);
            // The background frame was drawn with outlines cleared, so the rim is laid over it
            // here by calculation, faded by the node's opacity.
            if (rim) back = Mix(rimColour, back, rimAlpha);
            ratios.push_back(Ratio(Mix(ink, back, most), back));  // the letters at full strength
            behindSum.r += back.r, behindSum.g += back.g, behindSum.b += back.b;
        }
        std::sort(ratios.begin(), ratios.end());
        const float n = static_cast<float>(ratios.size());

        LabelContrast c;
        c.text = s.label->getString();
        const eng::AffineTransform t = s.label->getNodeToWorldTransform();
        // The root of the transform's determinant is its mean scale, unaffected by rotation: a 12
        // point font scaled by 1.5 both ways counts as 18 points.
        c.points = s.label->getFontSize() * std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
        c.bold = s.label->getFontFilePath().find("Bold") != std::string::npos;
        c.required = c.points >= 18.0f || (c.bold && c.points >= 14.0f) ? 3.0f : 4.5f;
        // Sorted from worst to best, so of 200 ratios this takes index 20, with the 20 worst
        // before it; with fewer than ten it takes the worst.
        c.ratio = ratios[ratios.size() / 10];
        c.ink = Hex(ink);
        c.behind = Hex(Rgb{behindSum.r / n, behindSum.g / n, behindSum.b / n});
        c.picture = s.picture;
        c.font = s.label->getFontFilePath();
        c.strength = most;
        out.push_back(c);
    }
    return out;
}
