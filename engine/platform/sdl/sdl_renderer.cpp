/*
 * Draws a scene graph with SDL, either into a memory surface or into a frame texture that
 * present() copies to a window. draw() walks the scene twice: the first pass notes pictures that
 * hide the full width of the frame, the second draws and uses those notes to leave out hidden
 * rows. Points pass through toPixel, which turns y-up world coordinates into y-down pixels.
 * Pictures, labels, fonts and glyphs are made on first use and cached; the textures belong to the
 * SDL renderer, so they are freed before it is replaced or destroyed.
 */
#include "engine/platform/sdl/sdl_renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/director.h"
#include "engine/core/font_registry.h"
#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/core/particle_system.h"
#include "engine/core/picture_registry.h"
#include "engine/core/scroll_view.h"
#include "engine/core/sprite.h"
#include "engine/core/utf8.h"
#include "engine/services/log.h"

namespace eng::sdl {

namespace {

constexpr int kMaxTextureSide = 4096;
constexpr float kPi = 3.14159265358979f;
// A label texture not drawn for this many frames is dropped.
constexpr unsigned long long kLabelKeepFrames = 120;

// A surface cleared to transparent black, or null when SDL cannot make one. The caller frees it.
SDL_Surface* newSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0);
    return s;
}

// Multiplies two 0..255 values as fractions of 255, rounded to nearest: 128 * 140 is 17920, plus
// 127 is 18047, and dividing by 255 gives 70. A factor of 255 changes nothing.
inline uint8_t mul8(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Straight-alpha "over" of src onto dst at (dx, dy), src alpha scaled by alphaMod;
// with a tint, src is a coverage mask drawn in the tint's colour.
// SDL's own blit darkens edges drawn onto transparent pixels; text needs this one.
void blendOver(SDL_Surface* dst, SDL_Surface* src, int dx, int dy, uint8_t alphaMod,
               const Color4B* tint = nullptr) {
    SDL_Surface* conv = src;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        conv = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!conv) return;
    }
    // The loop bounds are source pixels that land inside dst: at dx = -3 the first three columns
    // are skipped. This keeps the row pointers in range for glyphs that overhang the canvas.
    int x0 = std::max(0, -dx), y0 = std::max(0, -dy);
    int x1 = std::min(conv->w, dst->w - dx), y1 = std::min(conv->h, dst->h - dy);
    for (int y = y0; y < y1; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + (y + dy) * dst->pitch);
        for (int x = x0; x < x1; ++x) {
            uint32_t sp = s[x];
            // The source keeps just its alpha. The tint's own alpha is not read here, so a caller
            // that wants it passes it as alphaMod.
            if (tint) sp = (sp & 0xff000000u) | (uint32_t(tint->r) << 16) | (uint32_t(tint->g) << 8) | tint->b;
            int sa = mul8(static_cast<int>(sp >> 24), alphaMod);
            // Besides saving work, this keeps outA above zero for the division below.
            if (sa == 0) continue;
            uint32_t dp = d[x + dx];
            int da = static_cast<int>(dp >> 24);
            int outA = sa + mul8(da, 255 - sa);
            auto channel = [&](int shift) {
                int sc = static_cast<int>((sp >> shift) & 0xff), dc = static_cast<int>((dp >> shift) & 0xff);
                // Each colour is weighted by its alpha and the sum divided by the resulting alpha,
                // since the pixels are not premultiplied. Over a fully transparent pixel (da = 0)
                // this comes out as the source colour itself, so soft edges do not darken.
                return static_cast<uint32_t>((sc * sa * 255 + dc * da * (255 - sa) + outA * 127) / (outA * 255));
            };
            d[x + dx] = (static_cast<uint32_t>(outA) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    }
    if (conv != src) SDL_FreeSurface(conv);
}

// The overlap of two rectangles (empty when they do not meet).
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

SDL_Color sdlColor(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Colour and opacity a node is drawn with: its displayed colour times the picture's own.
Color4B modulate(Node* node, const Color4B& base = Color4B::WHITE) {
    Color3B c = node->getDisplayedColor();
    return Color4B(mul8(c.r, base.r), mul8(c.g, base.g), mul8(c.b, base.b), mul8(node->getDisplayedOpacity(), base.a));
}

// The longer of the two transformed unit axes: a node scaled 2 by 3 gives 3 at any rotation. Text
// built for this size is sharp in the more stretched direction.
float transformScale(const AffineTransform& t) {
    return std::max(std::sqrt(t.a * t.a + t.b * t.b), std::sqrt(t.c * t.c + t.d * t.d));
}

// Only s is folded to lower case, so the suffix must be given in lower case: "A.JPG" ends with
// ".jpg".
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    }
    return true;
}

// A rounded rectangle in the kind's colour with a darker rim: what a picture looks
// like until its art exists.
void paintPlaceholder(SDL_Surface* s, const Color4B& color, float scale) {
    const int w = s->w, h = s->h;
    // At most a fifth of either side, and at most 10 scaled units: 100 by 40 at scale 1 gives
    // min(20, 8, 10) = 8.
    const float radius = std::min({w * 0.2f, h * 0.2f, 10.0f * scale});
    const float rim = std::max(1.0f, std::round(scale));
    const float hw = w / 2.0f, hh = h / 2.0f;
    const Color4B dark(mul8(color.r, 140), mul8(color.g, 140), mul8(color.b, 140), color.a);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            // Signed distance from the rounded edge (negative inside).
            float qx = std::fabs(x + 0.5f - hw) - (hw - radius);
            float qy = std::fabs(y + 0.5f - hh) - (hh - radius);
            // Where qx and qy are both positive the pixel lies in a corner, and the distance is
            // taken from the centre of the arc; elsewhere the nearer straight side decides.
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            float d = outside + std::min(std::max(qx, qy), 0.0f) - radius;
            // The edge fades over one pixel: d = 0.25 is a quarter covered, and d = -0.5 or less
            // is fully covered.
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover <= 0.0f) continue;
            // -d is the depth inside the edge, so the dark colour takes the outermost band of that
            // width.
            const Color4B& c = -d < rim ? dark : color;
            auto a = static_cast<uint32_t>(c.a * cover + 0.5f);
            row[x] = (a << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        }
    }
}

}  // namespace

// Orders the keys of fonts_: the integers decide first, and the longer comparison of paths is made
// on a tie.
bool SdlRenderer::FontKey::operator<(const FontKey& o) const {
    if (pixels != o.pixels) return pixels < o.pixels;
    if (outline != o.outline) return outline < o.outline;
    return path < o.path;
}

// Walks the scene in draw order; scroll views clip their subtrees.
class SdlRenderer::Walker : public NodeVisitor {
public:
    explicit Walker(SdlRenderer& r) : r_(r) {}
    // Pushes a scroll view's clip before its subtree is drawn; leave pops it under the same
    // condition, so the two tests must stay alike. When nothing of the view is visible, the clip
    // is taken back here and false refuses the subtree.
    bool enter(Node* node) override {
        auto* view = dynamic_cast<ScrollView*>(node);
        if (!view || !view->isClippingToBounds()) return true;
        r_.pushClip(view->getViewRect());
        if (r_.clips_.back().size.empty()) {
            r_.popClip();
            return false;
        }
        return true;
    }
    void visit(Node* node) override { r_.drawNode(node); }
    void leave(Node* node) override {
        auto* view = dynamic_cast<ScrollView*>(node);
        if (view && view->isClippingToBounds()) r_.popClip();
    }

private:
    SdlRenderer& r_;
};

// Makes a renderer that draws into a surface of its own, at least 1 by 1. If a later step fails,
// the unique_ptr destroys the half-built object, whose destructor tests what exists before freeing
// it.
std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->surface_ = newSurface(std::max(1, width), std::max(1, height));
    if (!r->surface_) {
        log("SDL renderer: no %dx%d surface (%s)", width, height, SDL_GetError());
        return nullptr;
    }
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        log("SDL renderer: no software renderer (%s)", SDL_GetError());
        return nullptr;
    }
    r->width_ = r->surface_->w;
    r->height_ = r->surface_->h;
    if (!r->initCommon()) return nullptr;
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->window_ = window;
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->renderer_ = SDL_CreateRenderer(window, -1, flags);
    // A software renderer is the fallback when no accelerated one can draw into textures; vsync is
    // not asked for there.
    if (!r->renderer_) {
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r->renderer_) {
        log("SDL renderer: no renderer for the window (%s)", SDL_GetError());
        return nullptr;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r->renderer_, &w, &h);
    if (!r->initCommon()) return nullptr;
    r->resize(w, h);
    // resize makes the frame texture and reports failure by leaving target_ null.
    if (!r->target_) return nullptr;
    return r;
}

bool SdlRenderer::initCommon() {
    // SDL reads this hint when a texture is created, so it has to be set before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (TTF_Init() != 0) {
        log("SDL renderer: no text (%s)", TTF_GetError());
        return false;
    }
    // Notes that TTF_Quit is owed, so a renderer that failed before this point does not call it.
    ttf_ = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    // Asked of the renderer itself, because createForWindow may have fallen back to software.
    // drawQuad needs it for quarter turns.
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return true;
}

SdlRenderer::~SdlRenderer() {
    // The order matters: textures go before their renderer, fonts before TTF_Quit, and the surface
    // after the software renderer that draws into it. The window is left to the caller.
    purgeCaches();
    freeTexture(softDot_);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (ttf_) TTF_Quit();
    if (surface_) SDL_FreeSurface(surface_);
}

// Replaces the surface with its renderer, or the frame texture, and changes width_ and height_
// once that has worked. After a failure the old frame and size stay in use.
void SdlRenderer::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (surface_) {
        if (width == width_ && height == height_) return;
        // The software renderer owns no texture of its surface: rebuild both.
        SDL_Surface* s = newSurface(width, height);
        SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
        if (!r) {
            log("SDL renderer: cannot resize to %dx%d (%s)", width, height, SDL_GetError());
            if (s) SDL_FreeSurface(s);
            return;
        }
        // Reached once the new pair exists, so nothing is given up too early. Cached textures
        // cannot move to another renderer; they are made again when next drawn.
        purgeCaches();
        freeTexture(softDot_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        surface_ = s;
        renderer_ = r;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    } else {
        if (target_ && width == width_ && height == height_) return;
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!t) {
            log("SDL renderer: no %dx%d frame texture (%s)", width, height, SDL_GetError());
            return;
        }
        if (target_) SDL_DestroyTexture(target_);
        target_ = t;
        // A new target texture has undefined contents, so it is cleared to black in case it is
        // shown before the next draw.
        SDL_SetRenderTarget(renderer_, target_);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    width_ = width;
    height_ = height;
}

// --- frame --------------------------------------------------------------------------

void SdlRenderer::beginFrame() {
    // toPixel, pixelScale and the clips all rest on these values, so this must run before a walk
    // or the overlay draws anything.
    Director* d = Director::getInstance();
    viewport_ = d->getViewportRect();
    scaleX_ = d->getScaleX();
    scaleY_ = d->getScaleY();
    clips_.clear();
    // Nothing is drawn on the bars around the design area.
    clips_.push_back(intersect(Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)), viewport_));
    applyClip();
}

void SdlRenderer::draw(Scene* scene) {
    if (!renderer_) return;
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    ++frames_;
    if (scene) {
        Walker walker(*this);
        bands_.clear();
        // The same walk runs twice, and nodeIndex_ restarts each time, so a node has the same
        // index in both passes. coveredFrom relies on that to tell which pictures are drawn after
        // a given sprite.
        for (bool measure : {true, false}) {
            beginFrame();
            measuring_ = measure;
            nodeIndex_ = 0;
            visitInDrawOrder(scene, walker);
        }
        measuring_ = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    if (target_) {
        SDL_SetRenderTarget(renderer_, nullptr);
    } else {
        SDL_RenderPresent(renderer_);  // flushes the batch into the surface
    }
    // Checked once in 60 frames, so a label's texture goes between 121 and 180 frames after its
    // last use.
    if (frames_ % 60 == 0) dropUnusedLabels();
}

void SdlRenderer::present() {
    // An offscreen renderer has no frame texture and nothing to show; draw has already flushed its
    // surface.
    if (!target_) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect shown = shownRect();
    // A copy without a destination fills the viewport, so the black from the clear remains as bars
    // where the window's shape differs from the frame's.
    SDL_RenderSetViewport(renderer_, &shown);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    // The overlay is drawn onto the window after the frame was copied, not into target_, so
    // readFrame and capture do not contain it.
    if (overlay_) {
        beginFrame();
        overlay_(*this);
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderPresent(renderer_);
}

// Where the frame appears in the window's output: scaled evenly to fit, then centred. A 1000 by
// 500 frame in an 800 by 600 output gets the scale min(0.8, 1.2) = 0.8, so it is 800 by 400 at (0,
// 100). If the output size cannot be read, the frame's own size is used.
SDL_Rect SdlRenderer::shownRect() const {
    int ow = 0, oh = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) {
        return SDL_Rect{0, 0, width_, height_};
    }
    if (ow == width_ && oh == height_) return SDL_Rect{0, 0, ow, oh};
    const double scale = std::min(static_cast<double>(ow) / width_, static_cast<double>(oh) / height_);
    const int w = std::max(1, static_cast<int>(std::lround(width_ * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(height_ * scale)));
    return SDL_Rect{(ow - w) / 2, (oh - h) / 2, w, h};
}

// Returns a copy of the last frame for the caller to free, or null when there is none or it cannot
// be read.
SDL_Surface* SdlRenderer::readFrame() {
    if (!renderer_) return nullptr;
    if (surface_) {
        // SDL batches its drawing commands; without a flush the surface could lack the latest
        // ones.
        SDL_RenderFlush(renderer_);
        return SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    if (!target_) return nullptr;
    SDL_Surface* out = newSurface(width_, height_);
    if (!out) return nullptr;
    SDL_SetRenderTarget(renderer_, target_);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch);
    // Put back before the result is tested, so a failed read does not leave later drawing aimed at
    // the frame texture.
    SDL_SetRenderTarget(renderer_, nullptr);
    if (rc != 0) {
        log("SDL renderer: cannot read the frame (%s)", SDL_GetError());
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

bool SdlRenderer::capture(const std::string& path) {
    SDL_Surface* frame = readFrame();
    if (!frame) return false;
    // The frame is opaque; saving without alpha keeps viewers from showing a checkerboard.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(frame);
    if (!rgb) return false;
    // The file's ending picks the format: .jpg and .jpeg, in any case, give a JPEG of quality 90,
    // and other names give a PNG.
    int rc = endsWith(path, ".jpg") || endsWith(path, ".jpeg") ? IMG_SaveJPG(rgb, path.c_str(), 90)
                                                               : IMG_SavePNG(rgb, path.c_str());
    SDL_FreeSurface(rgb);
    if (rc != 0) {
        log("SDL renderer: cannot save %s (%s)", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

// --- mapping and clipping -----------------------------------------------------------

float SdlRenderer::pixelScale() const { return std::max(std::fabs(scaleX_), std::fabs(scaleY_)); }

// World y grows upward and pixel y downward, so y is measured back from the viewport's lower edge.
// With a viewport 600 high at origin 0 and a scale of 2, y = 100 becomes 600 - 200 = 400.
Vec2 SdlRenderer::toPixel(const Vec2& p) const {
    return {viewport_.origin.x + p.x * scaleX_, viewport_.origin.y + viewport_.size.height - p.y * scaleY_};
}

void SdlRenderer::pushClip(const Rect& design) {
    Vec2 a = toPixel(design.origin);
    Vec2 b = toPixel(Vec2(design.getMaxX(), design.getMaxY()));
    // The y flip puts the rectangle's origin at the bottom in pixels, so the corners are sorted
    // again here.
    Rect pixels(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    // Cutting by the current clip means a nested view can narrow the visible area but not widen
    // it.
    clips_.push_back(intersect(pixels, clips_.back()));
    applyClip();
}

void SdlRenderer::popClip() {
    // The frame's own clip stays at the bottom of the stack, since applyClip, drawQuad and
    // noteOpaqueBand read the stack without testing for an empty one.
    if (clips_.size() > 1) clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    const Rect& c = clips_.back();
    auto px = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
    SDL_Rect r{px(c.getMinX()), px(c.getMinY()), 0, 0};
    // Both edges are rounded and the size is their difference, so adjoining areas share an edge.
    // From 10.4 to 20.6 becomes 10 to 21, a width of 11; rounding the width of 10.2 alone would
    // give 10.
    r.w = px(c.getMaxX()) - r.x;
    r.h = px(c.getMaxY()) - r.y;
    SDL_RenderSetClipRect(renderer_, &r);
}

// --- nodes --------------------------------------------------------------------------

void SdlRenderer::drawNode(Node* node) {
    // Counted before the early returns, so invisible nodes use up an index too and both passes
    // stay in step.
    const size_t index = nodeIndex_++;
    if (node->getDisplayedOpacity() == 0) return;
    if (measuring_) return noteOpaqueBand(node, index);
    if (auto* label = dynamic_cast<Label*>(node)) return drawLabel(label);
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        // Tells drawQuad which node is asking, so it can leave out what later pictures hide. It is
        // put back at once because labels, nine-slices and the overlay are drawn whole.
        covering_ = index;
        drawSprite(sprite);
        covering_ = kNoCover;
        return;
    }
    if (auto* nine = dynamic_cast<Scale9Sprite*>(node)) return drawScale9(nine);
    if (auto* particles = dynamic_cast<ParticleSystem*>(node)) return drawParticles(particles);
    if (dynamic_cast<LayerColor*>(node)) return drawColor(node, modulate(node));
}

// Notes a sprite that hides everything behind it across the whole width of the frame, as a span of
// pixel rows. Its picture and its modulated alpha must be opaque, it must not be rotated or
// skewed, and it must still reach both sides after clipping. A sprite that fails a test gets no
// band, which costs speed and leaves the image unchanged.
void SdlRenderer::noteOpaqueBand(Node* node, size_t index) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite == nullptr || modulate(sprite).a != 255) return;
    const PictureInfo& info = sprite->getPicture();
    const Size& size = sprite->getContentSize();
    if (!info.found() || size.empty()) return;
    // May load the picture during the measuring pass, as its opaque flag is not known until then.
    const Texture* tex = picture(info);
    const AffineTransform world = sprite->getNodeToWorldTransform();
    if (!tex || !tex->opaque || std::fabs(world.b) > 1e-6f || std::fabs(world.c) > 1e-6f) return;
    const Vec2 a = toPixel(world.apply(Vec2(0, 0)));
    const Vec2 b = toPixel(world.apply(Vec2(size.width, size.height)));
    // Cut by the current clip, so a picture inside a scroll view counts just for the rows it
    // paints.
    const Rect shown = intersect(Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)),
                                 clips_.back());
    const Rect& frame = clips_.front();
    if (shown.size.empty() || shown.getMinX() > frame.getMinX() || shown.getMaxX() < frame.getMaxX()) return;
    bands_.push_back({index, shown.getMinY(), shown.getMaxY()});
}

// Returns the row from which everything down to bottom is hidden by nodes drawn later, or bottom
// itself when nothing is. Bands may be listed in any order, so the scan repeats until none extends
// the cover. With bottom 600 and bands 400 to 600 and 250 to 450, the first moves the cover to
// 400, and the second, which reaches past 400, moves it to 250.
float SdlRenderer::coveredFrom(size_t index, float bottom) const {
    float cover = bottom;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Band& band : bands_) {
            if (band.index > index && band.top < cover && band.bottom >= cover) {
                cover = band.top;
                grew = true;
            }
        }
    }
    return cover;
}

void SdlRenderer::drawColor(Node* node, const Color4B& color) {
    const Size& size = node->getContentSize();
    if (size.empty() || color.a == 0) return;
    drawQuad(nullptr, Rect(0, 0, 1, 1), node->getNodeToWorldTransform(), Rect(0, 0, size.width, size.height), color,
             false, false);
}

void SdlRenderer::drawSprite(Sprite* sprite) {
    const PictureInfo& info = sprite->getPicture();
    const Size& size = sprite->getContentSize();
    if (!info.found() || size.empty()) return;
    const Texture* tex = picture(info);
    if (!tex) return;
    drawQuad(tex, Rect(0, 0, 1, 1), sprite->getNodeToWorldTransform(), Rect(0, 0, size.width, size.height),
             modulate(sprite), sprite->isFlippedX(), sprite->isFlippedY());
}

void SdlRenderer::drawScale9(Scale9Sprite* nine) {
    const PictureInfo& info = nine->getPicture();
    const Size size = nine->getContentSize();
    const Size orig = nine->getOriginalSize();
    // An empty original size would also mean dividing by zero in the texture coordinates below.
    if (!info.found() || size.empty() || orig.empty()) return;
    const Texture* tex = picture(info);
    if (!tex) return;
    // The insets rectangle is the stretching centre of the picture, measured from
    // its top-left corner in design points.
    Rect centre = nine->getCapInsets();
    // The second inset of each pair is limited to what the first leaves, so together they do not
    // exceed the picture: at width 30, a left of 20 allows a right of 10 at most.
    float left = std::clamp(centre.getMinX(), 0.0f, orig.width);
    float right = std::clamp(orig.width - centre.getMaxX(), 0.0f, orig.width - left);
    float top = std::clamp(centre.getMinY(), 0.0f, orig.height);
    float bottom = std::clamp(orig.height - centre.getMaxY(), 0.0f, orig.height - top);
    // Corners shrink together when the box is smaller than they are.
    float kx = left + right > size.width ? size.width / (left + right) : 1.0f;
    float ky = top + bottom > size.height ? size.height / (top + bottom) : 1.0f;
    // Four cuts bound three columns, in node units here and as fractions of the texture in us. A
    // picture 30 wide with insets of 10, drawn 100 wide, has cuts at 0, 10, 90, 100 and at 0, 1/3,
    // 2/3, 1, so the middle alone stretches.
    const float xs[4] = {0, left * kx, size.width - right * kx, size.width};
    const float us[4] = {0, left / orig.width, 1 - right / orig.width, 1};
    // Rows from the bottom of the node; texture rows from the top.
    const float ys[4] = {0, bottom * ky, size.height - top * ky, size.height};
    const float vs[4] = {1, 1 - bottom / orig.height, top / orig.height, 0};
    const AffineTransform world = nine->getNodeToWorldTransform();
    const Color4B color = modulate(nine);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect local(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            // Happens when an inset is zero or the corners fill the whole box.
            if (local.size.empty()) continue;
            // v grows downward, so the row's upper cut, vs[row + 1], is the smaller value and the
            // origin.
            Rect uv(us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]);
            drawQuad(tex, uv, world, local, color, nine->isFlippedX(), nine->isFlippedY());
        }
    }
}

void SdlRenderer::drawLabel(Label* label) {
    const Size& size = label->getContentSize();
    if (size.empty() || label->getString().empty()) return;
    const AffineTransform world = label->getNodeToWorldTransform();
    // Build the text for the size it appears at, in quarter steps so a scaling
    // action does not rebuild it every frame.
    float scale = std::max(0.25f, std::round(pixelScale() * transformScale(world) * 4.0f) / 4.0f);
    float margin = 0.0f;
    const Texture* tex = labelTexture(label, scale, &margin);
    if (!tex) return;
    // The texture reaches past the label's box by the margin on each side, so the quad grows by as
    // much and the letters land where the layout put them.
    drawQuad(tex, Rect(0, 0, 1, 1), world, Rect(-margin, -margin, size.width + 2 * margin, size.height + 2 * margin),
             modulate(label), label->isFlippedX(), label->isFlippedY());
}

// Gathers the visible particles into one vertex list and draws them in a single call, with four
// vertices and two triangles each. Without a texture name, or when the picture cannot be found or
// loaded, the soft dot is used.
void SdlRenderer::drawParticles(ParticleSystem* system) {
    const auto& particles = system->getParticles();
    if (particles.empty()) return;
    const Texture* tex = nullptr;
    const std::string& name = system->getTextureName();
    if (!name.empty()) {
        auto it = pictures_.find(name);
        // An entry that picture() would accept is used directly, which saves a registry lookup per
        // frame. A remembered failure has no texture and falls through to the soft dot.
        if (it != pictures_.end() && (it->second.fixed || it->second.scale == pixelScale())) {
            tex = it->second.tex ? &it->second : nullptr;
        } else if (PictureInfo info = PictureRegistry::getInstance().resolve(name); info.found()) {
            tex = picture(info);
        }
    }
    if (!tex) tex = &softDot();
    const AffineTransform world = system->getNodeToWorldTransform();
    const Color4B tint = modulate(system);
    vertices_.clear();
    indices_.clear();
    for (const auto& p : particles) {
        if (p.size <= 0.0f || p.color.a == 0) continue;
        float h = p.size / 2.0f;
        float rad = -p.rotation * kPi / 180.0f;  // clockwise degrees
        float cs = std::cos(rad), sn = std::sin(rad);
        SDL_Color c{mul8(p.color.r, tint.r), mul8(p.color.g, tint.g), mul8(p.color.b, tint.b), mul8(p.color.a, tint.a)};
        // Each row is an offset from the particle's centre followed by its texture coordinate.
        const float corners[4][4] = {{-h, h, 0, 0}, {h, h, 1, 0}, {-h, -h, 0, 1}, {h, -h, 1, 1}};
        // Indices count from the start of the shared list, so the third particle drawn begins at
        // vertex 8.
        int base = static_cast<int>(vertices_.size());
        for (const auto& k : corners) {
            // A rotation of 90 gives cs = 0 and sn = -1, so the offset (0, h) above the centre
            // turns to (h, 0) on its right.
            Vec2 local(p.position.x + k[0] * cs - k[1] * sn, p.position.y + k[0] * sn + k[1] * cs);
            Vec2 px = toPixel(world.apply(local));
            vertices_.push_back(SDL_Vertex{SDL_FPoint{px.x, px.y}, c, SDL_FPoint{k[2], k[3]}});
        }
        for (int i : {0, 1, 2, 1, 3, 2}) indices_.push_back(base + i);
    }
    if (indices_.empty()) return;
    SDL_RenderGeometry(renderer_, tex->tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

// Draws a local rectangle through world and toPixel, filled with part of a texture or, when tex is
// null, with a plain colour. Upright quads use rectangle copies, and hidden rows are left out
// there. Rotated, skewed or mirrored quads go to SDL_RenderGeometry as two triangles.
void SdlRenderer::drawQuad(const Texture* tex, const Rect& uv, const AffineTransform& world, const Rect& local,
                           const Color4B& color, bool flipX, bool flipY) {
    float u0 = uv.getMinX(), u1 = uv.getMaxX(), v0 = uv.getMinY(), v1 = uv.getMaxY();
    // Swapping mirrors the picture and also fails the u0 < u1 or v0 < v1 test below, which sends
    // flipped quads to the triangles.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const Vec2 tl = toPixel(world.apply(Vec2(local.getMinX(), local.getMaxY())));
    const Vec2 tr = toPixel(world.apply(Vec2(local.getMaxX(), local.getMaxY())));
    const Vec2 bl = toPixel(world.apply(Vec2(local.getMinX(), local.getMinY())));
    const Vec2 br = toPixel(world.apply(Vec2(local.getMaxX(), local.getMinY())));
    const bool axisAligned = std::fabs(world.b) < 1e-6f && std::fabs(world.c) < 1e-6f;
    // Unrotated, unmirrored rectangles take the plain copy: the fastest path of
    // every SDL renderer, the software one included.
    if (axisAligned && tl.x < tr.x && tl.y < bl.y && u0 < u1 && v0 < v1) {
        SDL_FRect dst{tl.x, tl.y, tr.x - tl.x, bl.y - tl.y};
        if (!tex) {
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        SDL_Rect src{static_cast<int>(std::lround(u0 * tex->w)), static_cast<int>(std::lround(v0 * tex->h)), 0, 0};
        // A slice thinner than a texel still reads one column, as an empty source rectangle would
        // draw nothing.
        src.w = std::max(1, static_cast<int>(std::lround(u1 * tex->w)) - src.x);
        src.h = std::max(1, static_cast<int>(std::lround(v1 * tex->h)) - src.y);
        // Rows below the clip are not drawn anyway.
        const float bottom = std::min(dst.y + dst.h, clips_.back().getMaxY());
        const float cover = covering_ == kNoCover ? bottom : coveredFrom(covering_, bottom);
        if (cover < bottom) {
            if (dst.y >= cover) {
                ++picturesCovered_;
                return;
            }
            // Unscaled on whole rows, the hidden bottom rows are simply not copied.
            const float keep = cover - dst.y;
            // Rows can be dropped without changing the rest when one texture row fills one screen
            // row and both the top and the cut lie on whole rows. For a picture at y = 100 with
            // 300 rows and a cover from 250, keep is 150. In other cases the picture is drawn in
            // full.
            if (static_cast<float>(src.h) == dst.h && std::floor(dst.y) == dst.y && std::floor(keep) == keep) {
                src.h = static_cast<int>(keep);
                dst.h = keep;
                ++picturesCovered_;
            }
        }
        // Colour and alpha are state of the texture, which all users of the picture share, so they
        // are set for each copy.
        SDL_SetTextureColorMod(tex->tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex->tex, color.a);
        // Blending an opaque picture drawn opaque gives the plain copy, at a far higher cost.
        if (tex->opaque) {
            SDL_SetTextureBlendMode(tex->tex, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        }
        SDL_RenderCopyF(renderer_, tex->tex, &src, &dst);
        return;
    }
    // The copy path may have left this shared texture unblended, which would ignore the alpha of
    // the vertices.
    if (tex && tex->opaque) SDL_SetTextureBlendMode(tex->tex, SDL_BLENDMODE_BLEND);
    // The tint travels with the vertices here, because SDL_RenderGeometry ignores the texture's
    // own colour and alpha.
    const SDL_Color c = sdlColor(color);
    const SDL_Vertex v[4] = {
        {SDL_FPoint{tl.x, tl.y}, c, SDL_FPoint{u0, v0}},
        {SDL_FPoint{tr.x, tr.y}, c, SDL_FPoint{u1, v0}},
        {SDL_FPoint{bl.x, bl.y}, c, SDL_FPoint{u0, v1}},
        {SDL_FPoint{br.x, br.y}, c, SDL_FPoint{u1, v1}},
    };
    // The triangles share the edge from top right to bottom left; the second one starts at index
    // 3.
    static const int kIndices[6] = {0, 1, 2, 1, 3, 2};
    SDL_Texture* t = tex ? tex->tex : nullptr;
    // SDL's software path turns an upright pair of triangles into a plain copy and
    // loses a quarter turn of the picture on the way; one triangle at a time it cannot.
    if (software_ && std::fabs(world.a) < 1e-6f && std::fabs(world.d) < 1e-6f) {
        // With a and d near zero, each axis maps onto the other, as in a turn by 90 or 270
        // degrees.
        SDL_RenderGeometry(renderer_, t, v, 4, kIndices, 3);
        SDL_RenderGeometry(renderer_, t, v, 4, kIndices + 3, 3);
        return;
    }
    SDL_RenderGeometry(renderer_, t, v, 4, kIndices, 6);
}

// --- textures -----------------------------------------------------------------------

namespace {

// True when no pixel of the surface lets anything behind it show.
bool IsOpaque(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    // Surfaces with a colour key and formats under three bytes a pixel are refused without a
    // closer look. A false answer costs speed alone, as the picture is then blended.
    if (SDL_HasColorKey(s) || f->BytesPerPixel < 3) return false;
    if (f->Amask == 0) return true;
    if (f->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & f->Amask) != f->Amask) {
                opaque = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

}  // namespace

// Copies a surface into a texture; the surface stays with the caller. A null surface or a failure
// gives a Texture without tex, which callers test before drawing.
SdlRenderer::Texture SdlRenderer::makeTexture(SDL_Surface* surface) {
    Texture t;
    if (!surface) return t;
    t.tex = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!t.tex) {
        log("SDL renderer: no texture (%s)", SDL_GetError());
        return t;
    }
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    t.opaque = IsOpaque(surface);
    t.w = surface->w;
    t.h = surface->h;
    ++texturesCreated_;
    return t;
}

void SdlRenderer::freeTexture(Texture& t) {
    if (t.tex) SDL_DestroyTexture(t.tex);
    // Clearing the record drops the dead pointer, so freeing it again does nothing.
    t = Texture();
}

std::string SdlRenderer::placeholderFontPath() const { return FontRegistry::getInstance().resolveSystem("Arial"); }

// Opens a font file once per pixel size and outline width, and the cache keeps ownership. The
// outline is a setting of the opened font, so each width needs a copy of its own.
TTF_Font* SdlRenderer::font(const std::string& path, int pixels, int outline) {
    if (path.empty() || pixels <= 0) return nullptr;
    FontKey key{path, pixels, outline};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixels);
    if (!f) {
        log("SDL renderer: cannot open font %s (%s)", path.c_str(), TTF_GetError());
    } else if (outline > 0) {
        TTF_SetFontOutline(f, outline);
    }
    fonts_[key] = f;  // a failure is remembered too, so it is logged once
    return f;
}

// The image of one character in one opened font, or null when the font gives no metrics or image;
// that is remembered as well. It is rendered in white so that blendOver can tint the same image
// for letters, rim and shadow.
const SdlRenderer::Glyph* SdlRenderer::glyph(TTF_Font* f, unsigned codepoint) {
    const std::pair<TTF_Font*, unsigned> key{f, codepoint};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.image ? &it->second : nullptr;
    Glyph g;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, codepoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, codepoint, SDL_Color{255, 255, 255, 255});
        // Converted once here, which saves blendOver a conversion on each use.
        if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = conv;
        }
        g.image = s;
        // The image starts at the pen, or where the glyph reaches left of it.
        g.left = std::min(0, minX);
    }
    return (glyphs_[key] = g).image ? &glyphs_[key] : nullptr;
}

bool SdlRenderer::pictureLabelsFromEnvironment() {
    const char* env = std::getenv("ZD_PICTURE_LABELS");
    return env != nullptr && std::strcmp(env, "1") == 0;
}

void SdlRenderer::setPictureLabels(bool shown) {
    if (shown == pictureLabels_) return;
    pictureLabels_ = shown;
    // Labels are painted into the textures themselves, so cached pictures no longer fit and are
    // made again on demand.
    for (auto& [name, t] : pictures_) freeTexture(t);
    pictures_.clear();
}

void SdlRenderer::paintPictureLabel(SDL_Surface* s, const PictureInfo& info, float scale) {
    const std::string fontPath = info.label.empty() ? std::string() : placeholderFontPath();
    if (fontPath.empty()) return;
    // The largest of a few sizes that fits inside the rim.
    TTF_Font* f = nullptr;
    // Two pixels stay free at each side and one above and below. If even the smallest size does
    // not fit, the picture gets no label.
    for (float pt : {11.0f, 9.0f, 7.0f}) {
        TTF_Font* candidate = font(fontPath, static_cast<int>(std::lround(pt * scale)), 0);
        int tw = 0, th = 0;
        if (candidate && TTF_SizeUTF8(candidate, info.label.c_str(), &tw, &th) == 0 && tw <= s->w - 4 &&
            th <= s->h - 2) {
            f = candidate;
            break;
        }
    }
    if (!f) return;
    // Weighted brightness decides the ink: (200, 180, 40) gives (59800 + 105660 + 4560) / 1000 =
    // 170, which is above 150, so the ink is dark.
    int lum = (info.color.r * 299 + info.color.g * 587 + info.color.b * 114) / 1000;
    SDL_Color ink = lum > 150 ? SDL_Color{20, 20, 20, 255} : SDL_Color{255, 255, 255, 255};
    if (SDL_Surface* text = TTF_RenderUTF8_Blended(f, info.label.c_str(), ink)) {
        blendOver(s, text, (s->w - text->w) / 2, (s->h - text->h) / 2, 255);
        SDL_FreeSurface(text);
    }
}

// Returns a picture's texture, made on first use and kept by name, or null when it could not be
// made. The failure is kept too, so a broken file is not loaded again on each frame. An entry that
// is not fixed suits one pixel scale and is replaced when the scale changes.
const SdlRenderer::Texture* SdlRenderer::picture(const PictureInfo& info) {
    const float scale = pixelScale();
    auto it = pictures_.find(info.name);
    if (it != pictures_.end()) {
        // Placeholders are painted for the screen's scale; real art is scaled.
        if (it->second.fixed || it->second.scale == scale) {
            return it->second.tex ? &it->second : nullptr;
        }
        freeTexture(it->second);
        pictures_.erase(it);
    }
    Texture t;
    if (info.source == PictureInfo::Source::Png) {
        SDL_Surface* s = IMG_Load(info.path.c_str());
        if (!s) log("SDL renderer: cannot load %s (%s)", info.path.c_str(), IMG_GetError());
        if (s && pictureLabels_) {
            SDL_Surface* canvas = newSurface(s->w, s->h);
            if (canvas) {
                // Without blending, the blit carries the art's alpha over to the empty canvas
                // unchanged.
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(s, nullptr, canvas, nullptr);
                // The label is painted onto the art at full size, so it is sized by the registry's
                // scale and not the screen's.
                const float artScale = PictureRegistry::getInstance().getPixelScale();
                paintPictureLabel(canvas, info, artScale);
                SDL_FreeSurface(s);
                s = canvas;
            }
        }
        // Art drawn for a finer screen is filtered down once here rather than on every draw.
        const int w = static_cast<int>(std::lround(info.size.width * scale));
        const int h = static_cast<int>(std::lround(info.size.height * scale));
        // Both sides must be larger than they appear on screen. An image of 400 by 200 for a size
        // of 100 by 50 at scale 2 is reduced to 200 by 100.
        const bool shrink = s && w > 0 && h > 0 && w < s->w && h < s->h;
        if (shrink) {
            // The stretch needs 32-bit surfaces of one format, hence the conversion. If a step
            // fails, s remains at full size and is used as it is.
            SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_Surface* small = src ? newSurface(w, h) : nullptr;
            if (small && SDL_SoftStretchLinear(src, nullptr, small, nullptr) == 0) {
                SDL_FreeSurface(s);
                s = small;
                // s owns the reduced surface now, so the cleanup below must not free it.
                small = nullptr;
            }
            if (small) SDL_FreeSurface(small);
            if (src) SDL_FreeSurface(src);
        }
        t = makeTexture(s);
        // A full-size picture serves at any scale, while a reduced one suits the scale it was made
        // for.
        t.fixed = !shrink;
        t.scale = scale;
        if (s) SDL_FreeSurface(s);
    } else {
        // At least one pixel, so a tiny picture still gets a surface. Above the limit, drawQuad
        // stretches the smaller texture to the drawn size.
        int w = std::clamp(static_cast<int>(std::lround(info.size.width * scale)), 1, kMaxTextureSide);
        int h = std::clamp(static_cast<int>(std::lround(info.size.height * scale)), 1, kMaxTextureSide);
        SDL_Surface* s = newSurface(w, h);
        if (s) {
            paintPlaceholder(s, info.color, scale);
            if (pictureLabels_) paintPictureLabel(s, info, scale);
            t = makeTexture(s);
            SDL_FreeSurface(s);
        }
        t.scale = scale;
    }
    auto& slot = pictures_[info.name];
    slot = t;
    return slot.tex ? &slot : nullptr;
}

// Returns a label's text as one texture and paints it again when the scale or something that
// affects its look has changed. The entry keeps the values it was painted with; a new property has
// to join both the comparison and the copying below, or a change to it would leave the old text on
// screen. margin is set whenever a texture is returned.
const SdlRenderer::Texture* SdlRenderer::labelTexture(Label* label, float scale, float* margin) {
    // Keyed by address, which a later label may reuse; the comparison of contents then decides
    // whether the texture still fits.
    auto& e = labels_[label];
    // Marks the entry as in use for dropUnusedLabels, also when the text has not changed.
    e.lastFrame = frames_;
    const Size& size = label->getContentSize();
    const bool same = e.texture.tex && e.pixelScale == scale && e.text == label->getString() &&
                      e.fontPath == label->getFontFilePath() && e.fontSize == label->getFontSize() &&
                      e.size == size && e.lineSpacing == label->getLineSpacing() &&
                      e.textColor == label->getTextColor() && e.outline == label->getOutlineWidth() &&
                      e.outlineColor == label->getOutlineColor() && e.shadow == label->hasShadow() &&
                      e.shadowColor == label->getShadowColor() && e.shadowOffset == label->getShadowOffset() &&
                      e.hAlign == static_cast<int>(label->getHorizontalAlignment()) &&
                      e.vAlign == static_cast<int>(label->getVerticalAlignment());
    if (same) {
        *margin = e.margin;
        return &e.texture;
    }
    // Freed before the early returns below, so a label that cannot be painted keeps no stale text
    // and is tried again on its next draw.
    freeTexture(e.texture);
    e.pixelScale = scale;
    e.text = label->getString();
    e.fontPath = label->getFontFilePath();
    e.fontSize = label->getFontSize();
    e.size = size;
    e.lineSpacing = label->getLineSpacing();
    e.textColor = label->getTextColor();
    e.outline = label->getOutlineWidth();
    e.outlineColor = label->getOutlineColor();
    e.shadow = label->hasShadow();
    e.shadowColor = label->getShadowColor();
    e.shadowOffset = label->getShadowOffset();
    e.hAlign = static_cast<int>(label->getHorizontalAlignment());
    e.vAlign = static_cast<int>(label->getVerticalAlignment());

    const int pixels = static_cast<int>(std::lround(e.fontSize * scale));
    TTF_Font* face = font(e.fontPath, pixels, 0);
    if (!face) return nullptr;  // no font file: the size was estimated, nothing to draw
    const std::string& fallbackPath = FontRegistry::getInstance().getFallbackFont();
    const bool useFallback = fallbackPath != e.fontPath;
    TTF_Font* fallback = useFallback ? font(fallbackPath, pixels, 0) : nullptr;
    // At least one pixel, so a thin outline does not vanish: 1 at scale 0.25 rounds to 0 and is
    // raised to 1.
    const int outlinePx = e.outline > 0 ? std::max(1, static_cast<int>(std::lround(e.outline * scale))) : 0;
    TTF_Font* rim = outlinePx > 0 ? font(e.fontPath, pixels, outlinePx) : nullptr;
    TTF_Font* rimFallback = rim && useFallback ? font(fallbackPath, pixels, outlinePx) : nullptr;
    // Glyphs may reach a little past the measured box (overhangs, the shadow): the
    // canvas has a margin so they are not cut off.
    const int pad = static_cast<int>(std::ceil(scale * (e.fontSize * 0.25f + e.outline +
                                                            std::max(std::fabs(e.shadowOffset.width),
                                                                     std::fabs(e.shadowOffset.height)))));
    // A box 100 wide at scale 2, with font size 20 and no outline or shadow, gets a pad of 10 and
    // so a canvas 220 wide.
    const int w = std::clamp(static_cast<int>(std::ceil(size.width * scale)) + 2 * pad, 1, kMaxTextureSide);
    const int h = std::clamp(static_cast<int>(std::ceil(size.height * scale)) + 2 * pad, 1, kMaxTextureSide);
    SDL_Surface* canvas = newSurface(w, h);
    if (!canvas) return nullptr;
    // Each glyph goes where the core's layout put it (its advances, scaled), so the
    // text fills the measured box at any scale and the outline, drawn at the same
    // pen positions, stays on its letters whatever font each glyph comes from.
    enum class Pass { Shadow, Rim, Face };
    auto paintLines = [&](Pass pass, const Color4B& colour, int dx, int dy) {
        FontRegistry& fonts = FontRegistry::getInstance();
        for (const auto& line : label->getLines()) {
            float pen = static_cast<float>(pad) + line.origin.x * scale;
            // The layout measures a line's y up from the bottom of the box and canvas rows count
            // down from the top, hence the subtraction.
            const int baseline = pad + static_cast<int>(std::lround((size.height - line.origin.y) * scale));
            for (size_t i = 0; i < line.text.size();) {
                const unsigned cp = nextCodepoint(line.text, i);
                // The fallback is used when the main font lacks the character and the fallback has
                // it. If neither does, the main font is asked.
                const bool fromFallback = fallback && !TTF_GlyphIsProvided32(face, cp) &&
                                          TTF_GlyphIsProvided32(fallback, cp);
                TTF_Font* plain = fromFallback ? fallback : face;
                TTF_Font* f = pass == Pass::Rim ? (fromFallback ? rimFallback : rim) : plain;
                if (const Glyph* g = f ? glyph(f, cp) : nullptr) {
                    // Taking off the ascent leads from the baseline to the image's top row. The
                    // plain font's ascent serves for the rim as well, whose larger image is placed
                    // by dx and dy.
                    blendOver(canvas, g->image, static_cast<int>(std::lround(pen)) + g->left + dx,
                              baseline - TTF_FontAscent(plain) + dy, colour.a, &colour);
                }
                // Moves on even when nothing was drawn, so the following letters keep their
                // places. pen stays fractional and is rounded per glyph, which stops rounding
                // errors from adding up along a line.
                pen += fonts.advance(e.fontPath, e.fontSize, cp) * scale;
            }
        }
    };
    // Painted from back to front: shadow, outline, letters. The shadow's vertical offset changes
    // sign because canvas rows count downward.
    if (e.shadow) {
        paintLines(Pass::Shadow, e.shadowColor, static_cast<int>(std::lround(e.shadowOffset.width * scale)),
                   -static_cast<int>(std::lround(e.shadowOffset.height * scale)));
    }
    // An outlined glyph is the plain one grown by the outline on every side.
    if (rim) paintLines(Pass::Rim, e.outlineColor, -outlinePx, -outlinePx);
    paintLines(Pass::Face, e.textColor, 0, 0);
    // Kept in node units for drawLabel's quad: a pad of 10 pixels at scale 2 is a margin of 5.
    e.margin = static_cast<float>(pad) / scale;
    e.texture = makeTexture(canvas);
    SDL_FreeSurface(canvas);
    *margin = e.margin;
    return e.texture.tex ? &e.texture : nullptr;
}

// Makes the round white spot for particles without a picture on first use, and again after resize
// has freed it.
const SdlRenderer::Texture& SdlRenderer::softDot() {
    if (softDot_.tex) return softDot_;
    const int n = 32;
    if (SDL_Surface* s = newSurface(n, n)) {
        for (int y = 0; y < n; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < n; ++x) {
                // Pixel centres map to -1..1, so a distance of 1 is the rim. Squaring the falloff
                // below softens it: halfway out, a = 0.5 gives an alpha of 63.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                row[x] = (static_cast<uint32_t>(a * a * 255.0f) << 24) | 0xffffffu;
            }
        }
        softDot_ = makeTexture(s);
        SDL_FreeSurface(s);
    }
    return softDot_;
}

void SdlRenderer::dropUnusedLabels() {
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frames_ - it->second.lastFrame > kLabelKeepFrames) {
            freeTexture(it->second.texture);
            // erase returns the next entry, as the erased iterator can no longer be advanced.
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

// Empties the caches. softDot_ is not among them, so resize and the destructor free it themselves.
void SdlRenderer::purgeCaches() {
    for (auto& [name, t] : pictures_) freeTexture(t);
    pictures_.clear();
    for (auto& [label, e] : labels_) freeTexture(e.texture);
    labels_.clear();
    for (auto& o : overlayTexts_) freeTexture(o.texture);
    overlayTexts_.clear();
    // Glyphs are keyed by font pointer and go together with the fonts: a font opened later could
    // get an old address and match a stale glyph.
    for (auto& [key, g] : glyphs_) {
        if (g.image) SDL_FreeSurface(g.image);
    }
    glyphs_.clear();
    for (auto& [key, f] : fonts_) {
        if (f) TTF_CloseFont(f);
    }
    fonts_.clear();
}

// --- overlay ------------------------------------------------------------------------

void SdlRenderer::fillRect(const Rect& design, const Color4B& color) {
    // The identity transform makes these design coordinates go straight to toPixel.
    drawQuad(nullptr, Rect(0, 0, 1, 1), AffineTransform::IDENTITY, design, color, false, false);
}

// Draws one line of text centred on a design point. The texture is kept per text, pixel size and
// colour until purgeCaches runs, so repeated text is rendered once.
void SdlRenderer::drawText(const std::string& text, const Vec2& center, float size, const Color4B& color) {
    if (text.empty()) return;
    const int pixels = std::max(1, static_cast<int>(std::lround(size * pixelScale())));
    auto it = std::find_if(overlayTexts_.begin(), overlayTexts_.end(), [&](const OverlayText& o) {
        return o.pixels == pixels && o.color == color && o.text == text;
    });
    if (it == overlayTexts_.end()) {
        OverlayText o{text, pixels, color, Texture()};
        if (TTF_Font* f = font(placeholderFontPath(), pixels, 0)) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), sdlColor(color))) {
                o.texture = makeTexture(s);
                SDL_FreeSurface(s);
            }
        }
        // Stored even without a texture, so text that cannot be rendered is not tried again on
        // each frame. push_back may move the entries, hence the fresh iterator.
        overlayTexts_.push_back(o);
        it = overlayTexts_.end() - 1;
    }
    if (!it->texture.tex) return;
    const float s = pixelScale();
    // Converts pixels back to design units, since drawQuad multiplies by the scale again.
    Size box(it->texture.w / s, it->texture.h / s);
    // The colour is already in the texture, so white leaves it unchanged.
    drawQuad(&it->texture, Rect(0, 0, 1, 1), AffineTransform::IDENTITY,
             Rect(center.x - box.width / 2, center.y - box.height / 2, box.width, box.height), Color4B::WHITE, false,
             false);
}

}  // namespace eng::sdl
