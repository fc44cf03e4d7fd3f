/*
 * Turns a text, a font and an optional box into measured lines with positions, and sets the node's
 * content size from them. The factories resolve the font name to a file and hand over to
 * initLabel; after that, each setter that affects measurement stores its value and calls relayout,
 * which rebuilds lines_ from scratch. relayout splits the text at newlines, wraps each paragraph
 * when the box has a width, then places the baselines. Widths and heights come from FontRegistry,
 * which estimates them when the font path is empty.
 */
#include "engine/core/label.h"

#include <algorithm>

#include "engine/core/core_state.h"
#include "engine/core/font_registry.h"
#include "engine/core/utf8.h"
#include "engine/services/log.h"

namespace eng {

namespace {
// Keeps empty pieces: "a\n\nb" gives "a", "" and "b", so a blank line still takes up a line's
// height. Even "" gives one piece.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// Where the character at s[i] ends: a cut there never splits one.
size_t characterEnd(const std::string& s, size_t i) {
    nextCodepoint(s, i);
    return i;
}

// Greedy wrap at spaces; a word wider than the box is broken between characters.
std::vector<std::string> wrap(const std::string& paragraph, float maxWidth, const std::string& font, float size) {
    FontRegistry& fonts = FontRegistry::getInstance();
    auto width = [&](const std::string& s) { return fonts.measureLine(font, size, s); };
    std::vector<std::string> lines;
    std::string current;
    size_t i = 0;
    // The <= lets a paragraph that is empty or ends in a space run once more with an empty word;
    // the loop then leaves through the break on npos.
    while (i <= paragraph.size()) {
        size_t sp = paragraph.find(' ', i);
        std::string word = paragraph.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        std::string candidate = current.empty() ? word : current + " " + word;
        // An empty line accepts a word of any width, and the loop below cuts it down. Leading
        // spaces vanish here, because an empty word leaves current empty; spaces after a word are
        // kept while they fit.
        if (current.empty() || width(candidate) <= maxWidth) {
            current = candidate;
        } else {
            lines.push_back(current);
            current = word;
        }
        // With a box of 50 and characters 10 wide, "ab cdefghi" first gives the line "ab"; then
        // "cdefghi" (70) is cut into "cdefg" and "hi". The rest stays in current, so the next word
        // can join "hi" on its line.
        while (width(current) > maxWidth && current.size() > 1) {
            // Take as many characters as fit (at least one).
            size_t cut = characterEnd(current, 0);
            while (cut < current.size()) {
                size_t next = characterEnd(current, cut);
                if (width(current.substr(0, next)) > maxWidth) break;
                cut = next;
            }
            // A single character of several bytes can be wider than the box and still pass the
            // size test above. It stays whole in current; cutting it would leave an empty
            // remainder.
            if (cut >= current.size()) break;
            lines.push_back(current.substr(0, cut));
            current = current.substr(cut);
        }
        if (sp == std::string::npos) break;
        i = sp + 1;
    }
    lines.push_back(current);
    return lines;
}
}  // namespace

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    std::string path = FontRegistry::getInstance().resolveTTF(fontFile);
    // Unlike createWithSystemFont, which makes a label even with an empty path, this returns null
    // when the font cannot be resolved, so callers must check the result.
    if (path.empty()) {
        // Callers fall back to a platform font by the same name on every label: say it once.
        if (Context::current().core().missingFontFiles.insert(fontFile).second)
            log("Label: font file not found: %s", fontFile.c_str());
        return nullptr;
    }
    RefPtr<Label> label(new Label());
    label->initLabel(text, fontFile, path, false, fontSize, dimensions, hAlign, vAlign);
    return label;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                          const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    std::string path = FontRegistry::getInstance().resolveSystem(fontName);
    RefPtr<Label> label(new Label());
    label->initLabel(text, fontName, path, true, fontSize, dimensions, hAlign, vAlign);
    return label;
}

bool Label::initLabel(const std::string& text, const std::string& fontName, const std::string& fontPath,
                      bool systemFont, float fontSize, const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    text_ = text;
    fontName_ = fontName;
    fontPath_ = fontPath;
    systemFont_ = systemFont;
    // A size of zero or less becomes 1 here, whereas setFontSize ignores it and keeps the old
    // size.
    fontSize_ = fontSize > 0.0f ? fontSize : 1.0f;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    // The fields are set directly rather than through the setters, so the text is laid out once,
    // after all of them are known.
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontSize(float size) {
    if (size <= 0.0f || size == fontSize_) return;
    fontSize_ = size;
    relayout();
}

void Label::setSystemFontName(const std::string& fontName) {
    fontName_ = fontName;
    systemFont_ = true;
    fontPath_ = FontRegistry::getInstance().resolveSystem(fontName);
    relayout();
}

void Label::setDimensions(float width, float height) {
    // Zero means no limit on that side: without a width nothing wraps, and without a height the
    // box is as tall as the text.
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    relayout();
}

void Label::setLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    relayout();
}

void Label::enableOutline(const Color4B& color, int width) {
    outlineColor_ = color;
    outlineWidth_ = std::max(0, width);
    // The outline adds a margin on all four sides, which moves the line origins and enlarges the
    // content size.
    relayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    // No relayout: the shadow has no part in the line positions or the content size.
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
}

void Label::disableEffect() {
    shadow_ = false;
    outlineWidth_ = 0;
    relayout();
}

void Label::relayout() {
    FontRegistry& fonts = FontRegistry::getInstance();
    lineHeight_ = fonts.lineHeight(fontPath_, fontSize_);
    float ascender = fonts.ascender(fontPath_, fontSize_);
    float boxWidth = dimensions_.width;

    lines_.clear();
    // splitLines would give one empty line for "", so an empty text is kept out of it and has no
    // lines and no height.
    if (!text_.empty()) {
        for (const auto& paragraph : splitLines(text_)) {
            std::vector<std::string> parts = boxWidth > 0.0f ? wrap(paragraph, boxWidth, fontPath_, fontSize_)
                                                              : std::vector<std::string>{paragraph};
            for (auto& part : parts) {
                Line line;
                // Measure before the move on the next line, which takes the text out of part.
                line.width = fonts.measureLine(fontPath_, fontSize_, part);
                line.text = std::move(part);
                lines_.push_back(std::move(line));
            }
        }
    }

    float textWidth = 0.0f;
    for (const auto& l : lines_) textWidth = std::max(textWidth, l.width);
    size_t n = lines_.size();
    // n is unsigned, so n - 1 would wrap round for an empty text; hence the separate case for 0.
    float textHeight = n == 0 ? 0.0f : n * lineHeight_ + (n - 1) * lineSpacing_;
    float o = static_cast<float>(outlineWidth_);
    float innerW = boxWidth > 0.0f ? boxWidth : textWidth;
    float innerH = dimensions_.height > 0.0f ? dimensions_.height : textHeight;

    float top = 0.0f;  // top of the text block, from the inner box's bottom
    // y grows upwards. With two lines of height 20, no spacing and a box of 60, textHeight is 40
    // and CENTER puts top at (60 + 40) / 2 = 50, leaving 10 above and below. A text taller than
    // its box sticks out equally at both ends.
    switch (vAlign_) {
        case TextVAlignment::TOP: top = innerH; break;
        case TextVAlignment::CENTER: top = (innerH + textHeight) / 2.0f; break;
        case TextVAlignment::BOTTOM: top = textHeight; break;
    }
    for (size_t i = 0; i < n; ++i) {
        Line& l = lines_[i];
        float x = 0.0f;
        if (hAlign_ == TextHAlignment::CENTER) x = (innerW - l.width) / 2.0f;
        if (hAlign_ == TextHAlignment::RIGHT) x = innerW - l.width;
        // Continuing that example with an ascender of 15, the baselines are 50 - 15 = 35 and 35 -
        // 20 = 15. An outline of 2 then shifts them to 37 and 17, inside a content height of 64.
        float baseline = top - ascender - static_cast<float>(i) * (lineHeight_ + lineSpacing_);
        l.origin = Vec2(x + o, baseline + o);
    }
    setContentSize(Size(innerW + 2.0f * o, innerH + 2.0f * o));
}

}  // namespace eng
