#pragma once
// Text. The content size is measured from the font file: without dimensions it is the
// widest line by the lines' height; with a width the text wraps at spaces (or inside a
// word that does not fit) and the width is the box's; with a height the box is fixed.
// An outline widens the size by twice its width on each axis. Lines are laid out here
// so that every backend draws them at the same places.
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    Label() = default;
    struct Line {
        std::string text;
        float width = 0.0f;
        Vec2 origin;  // left end of the baseline, in the label's own space
    };

    // Null (logged) when no such font file exists, so the caller can fall back to a
    // platform font.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    // Always succeeds (the platform font, or estimated sizes).
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                              const Size& dimensions = Size::ZERO,
                                              TextHAlignment hAlign = TextHAlignment::LEFT,
                                              TextVAlignment vAlign = TextVAlignment::TOP);
    static RefPtr<Label> create() { return createWithSystemFont("", "Arial", 12.0f); }
    const char* typeName() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // The name given at creation, whether it is a TTF file or a platform font.
    const std::string& getFontName() const { return fontName_; }
    bool isSystemFont() const { return systemFont_; }
    // The font file used to measure (and draw); "" when sizes are estimated.
    const std::string& getFontFilePath() const { return fontPath_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    // Platform font name (keeps the label a platform-font label).
    void setSystemFontName(const std::string& fontName);
    void setSystemFontSize(float size) { setFontSize(size); }

    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setAlignment(TextHAlignment h) { hAlign_ = h; relayout(); }
    void setAlignment(TextHAlignment h, TextVAlignment v) { hAlign_ = h; vAlign_ = v; relayout(); }
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // Extra space between lines, in points.
    void setLineSpacing(float spacing);
    float getLineSpacing() const { return lineSpacing_; }
    float getLineHeight() const { return lineHeight_; }

    // Colour of the glyphs; setColor tints the whole label on top of it.
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    void enableOutline(const Color4B& color, int width = 1);
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
    void disableEffect();
    bool hasOutline() const { return outlineWidth_ > 0; }
    int getOutlineWidth() const { return outlineWidth_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    bool hasShadow() const { return shadow_; }
    const Color4B& getShadowColor() const { return shadowColor_; }
    const Size& getShadowOffset() const { return shadowOffset_; }

    const std::vector<Line>& getLines() const { return lines_; }

protected:
    bool initLabel(const std::string& text, const std::string& fontName, const std::string& fontPath, bool systemFont,
                   float fontSize, const Size& dimensions, TextHAlignment h, TextVAlignment v);
    void relayout();

private:
    std::string text_;
    std::string fontName_;
    std::string fontPath_;
    bool systemFont_ = true;
    float fontSize_ = 12.0f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    float lineSpacing_ = 0.0f;
    float lineHeight_ = 0.0f;
    Color4B textColor_ = Color4B::WHITE;
    int outlineWidth_ = 0;
    Color4B outlineColor_ = Color4B::BLACK;
    bool shadow_ = false;
    Color4B shadowColor_ = Color4B(0, 0, 0, 128);
    Size shadowOffset_;
    std::vector<Line> lines_;
};

}  // namespace eng
