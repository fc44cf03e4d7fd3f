#pragma once
// The SDL2 drawing backend. Draws the running scene's node tree, in draw order,
// either into a window or into an off-screen software surface that needs no
// display at all (screenshots in tests and CI).
//
// Geometry comes from the director: design points map to pixels through its
// viewport, so SHOW_ALL leaves black bars and EXACT_FIT stretches. Pictures are
// real PNGs when the registry found one, else placeholders drawn from the
// manifest (a rounded shape in the kind's colour with its label). Textures are
// cached by picture name; labels keep one texture each until their text or look
// changes.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/core/renderer.h"
#include "engine/core/types.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {
class Label;
class Node;
class ParticleSystem;
class Scale9Sprite;
class Scene;
class Sprite;
struct PictureInfo;
}  // namespace eng

namespace eng::sdl {

class SdlRenderer : public Renderer {
public:
    // Draws into a width x height software surface. Null (logged) when SDL fails.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    // Draws into the window; frames appear on present(). Null (logged) on failure.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync = true);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void draw(Scene* scene) override;
    // PNG, or JPEG when the name ends in ".jpg"/".jpeg". The overlay is not in it.
    bool capture(const std::string& path) override;
    void purgeCaches() override;

    // Window only: shows the last drawn frame with the overlay on top, centred in
    // the window at the frame's own shape (black bars beside a frame narrower than
    // the window, as in full screen).
    void present();
    // Window only: where present() puts the frame, in the window's pixels.
    SDL_Rect shownRect() const;
    // The pixel size of the frame changed (window resized).
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Drawn by present() over the frame, e.g. the rewarded-video screen.
    void setOverlay(std::function<void(SdlRenderer&)> overlay) { overlay_ = std::move(overlay); }
    // Overlay helpers, in design points.
    void fillRect(const Rect& designRect, const Color4B& color);
    void drawText(const std::string& text, const Vec2& designCenter, float size, const Color4B& color);

    // Name labels over pictures, for content work; off unless ZD_PICTURE_LABELS=1.
    void setPictureLabels(bool shown);
    bool pictureLabels() const { return pictureLabels_; }

    // A copy of the last drawn frame (caller frees with SDL_FreeSurface); null on failure.
    SDL_Surface* readFrame();

    // Counters for tests and benchmarks.
    unsigned long long framesDrawn() const { return frames_; }
    unsigned long long texturesCreated() const { return texturesCreated_; }
    // Pictures left out, or cut short, because opaque pictures drawn later hide them.
    unsigned long long picturesCovered() const { return picturesCovered_; }
    size_t cachedTextures() const { return pictures_.size() + labels_.size(); }

private:
    struct Texture {
        SDL_Texture* tex = nullptr;
        int w = 0;
        int h = 0;
        float scale = 0.0f;  // pixels per design point it was built for (placeholders)
        bool fixed = false;  // real art at its own size: scaled when drawn, never rebuilt
        bool opaque = false; // every pixel fully opaque: copied without blending when drawn opaque
    };
    struct LabelTexture {
        Texture texture;
        // What the texture shows; compared field by field so a frame allocates nothing.
        std::string text;
        std::string fontPath;
        float fontSize = 0, pixelScale = 0, lineSpacing = 0;
        Size size;
        Color4B textColor, outlineColor, shadowColor;
        int outline = 0;
        bool shadow = false;
        Size shadowOffset;
        int hAlign = 0, vAlign = 0;
        float margin = 0;
        unsigned long long lastFrame = 0;
    };
    struct FontKey {
        std::string path;
        int pixels;
        int outline;
        bool operator<(const FontKey& o) const;
    };
    struct Glyph {
        SDL_Surface* image = nullptr;  // white, coverage in alpha; top row at the font's ascent
        int left = 0;                  // image's left edge from the pen, in pixels
    };
    class Walker;

    SdlRenderer() = default;
    bool initCommon();
    void beginFrame();
    float pixelScale() const;
    Vec2 toPixel(const Vec2& design) const;
    void pushClip(const Rect& designRect);
    void popClip();
    void applyClip();

    void drawNode(Node* node);
    // First pass of a frame: notes a sprite that hides the frame's full width.
    void noteOpaqueBand(Node* node, size_t index);
    // The pixel row from which opaque full-width pictures drawn after node `index`
    // hide everything down to pixel row `bottom`.
    float coveredFrom(size_t index, float bottom) const;
    void drawSprite(Sprite* sprite);
    void drawScale9(Scale9Sprite* sprite);
    void drawLabel(Label* label);
    void drawParticles(ParticleSystem* system);
    void drawColor(Node* node, const Color4B& color);
    // One textured (or, with no texture, filled) rectangle of node space.
    void drawQuad(const Texture* tex, const Rect& uv, const AffineTransform& world, const Rect& local,
                  const Color4B& color, bool flipX, bool flipY);

    const Texture* picture(const PictureInfo& info);
    void paintPictureLabel(SDL_Surface* s, const PictureInfo& info, float scale);
    static bool pictureLabelsFromEnvironment();
    // *margin: points of canvas around the label's box on each side.
    const Texture* labelTexture(Label* label, float scale, float* margin);
    const Texture& softDot();
    Texture makeTexture(SDL_Surface* surface);
    void freeTexture(Texture& t);
    void dropUnusedLabels();
    TTF_Font* font(const std::string& path, int pixels, int outline);
    const Glyph* glyph(TTF_Font* font, unsigned codepoint);  // cached; null when it has no image
    std::string placeholderFontPath() const;

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // off-screen target
    SDL_Window* window_ = nullptr;
    SDL_Texture* target_ = nullptr;   // window: the frame, kept for capture and present
    bool ttf_ = false;
    bool software_ = false;
    int width_ = 0;
    int height_ = 0;
    std::function<void(SdlRenderer&)> overlay_;

    // The director's mapping for the frame being drawn.
    Rect viewport_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;

    std::unordered_map<std::string, Texture> pictures_;
    bool pictureLabels_ = pictureLabelsFromEnvironment();
    std::unordered_map<const Label*, LabelTexture> labels_;
    std::map<FontKey, TTF_Font*> fonts_;
    std::map<std::pair<TTF_Font*, unsigned>, Glyph> glyphs_;
    Texture softDot_;
    std::vector<Rect> clips_;  // pixel rectangles
    std::vector<SDL_Vertex> vertices_;  // reused by every batch
    std::vector<int> indices_;
    struct OverlayText {
        std::string text;
        int pixels = 0;
        Color4B color;
        Texture texture;
    };
    std::vector<OverlayText> overlayTexts_;
    unsigned long long frames_ = 0;
    unsigned long long texturesCreated_ = 0;
    unsigned long long picturesCovered_ = 0;

    // Hidden-picture culling: a first walk of the frame finds the opaque pictures
    // spanning its width (the deck, the list frame, the sky), the drawing walk then
    // leaves out what lies under them.
    struct Band {
        size_t index;  // the node's place in draw order
        float top, bottom;  // pixel rows, y down
    };
    bool measuring_ = false;
    size_t nodeIndex_ = 0;
    std::vector<Band> bands_;
    size_t covering_ = kNoCover;  // the sprite being drawn, whose hidden part is left out
    static constexpr size_t kNoCover = std::numeric_limits<size_t>::max();
};

}  // namespace eng::sdl
