/*
 * Measures where laid-out text ends up and reports labels that leave the room they have. One walk
 * over the scene in draw order gathers the labels with ink and the menu items, each with its place
 * in that order. Each label is then held against its fixed box, the picture it sits on and the
 * buttons drawn after it. The fixed-box test stays in the label's own space; the other two compare
 * world rectangles, so boxes pass through ToWorld first.
 */
#include "tests/legibility/text_boxes.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/director.h"
#include "engine/core/font_registry.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/node.h"
#include "engine/core/picture_registry.h"
#include "engine/core/sprite.h"

// An empty string has no ink, since any_of over nothing is false; a tab would count as ink.
bool HasInk(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\n'; });
}

namespace {

// A rectangle of a node's own space, as the screen has it.
eng::Rect ToWorld(const eng::Node* node, const eng::Rect& local) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // All four corners are mapped because a turned or mirrored node changes which one is leftmost
    // or lowest. A 10x4 rectangle turned a quarter comes out 4 wide and 10 high; at a slant the
    // result is the larger bounding box.
    for (const eng::Vec2& corner : {eng::Vec2(local.getMinX(), local.getMinY()), eng::Vec2(local.getMaxX(), local.getMinY()),
                                    eng::Vec2(local.getMinX(), local.getMaxY()), eng::Vec2(local.getMaxX(), local.getMaxY())}) {
        const eng::Vec2 p = node->convertToWorldSpace(corner);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

// The lines' boxes in the label's own space.
std::vector<eng::Rect> LineBoxes(const eng::Label* label) {
    const float ascender = eng::FontRegistry::getInstance().ascender(label->getFontFilePath(), label->getFontSize());
    std::vector<eng::Rect> boxes;
    for (const eng::Label::Line& line : label->getLines()) {
        if (!HasInk(line.text)) continue;
        // The origin lies on the baseline and y grows upwards: origin 20, ascender 9 and line
        // height 12 give a box from 17 to 29.
        const float top = line.origin.y + ascender;
        boxes.emplace_back(line.origin.x, top - label->getLineHeight(), line.width, label->getLineHeight());
    }
    return boxes;
}

// Zombies match by prefix, so "zombie2" is a figure while "hero2" is not.
bool IsFigure(const std::string& picture) {
    const std::string& kind = eng::PictureRegistry::getInstance().resolve(picture).kind;
    return kind == "hero" || kind == "monster" || kind == "npc" || kind.compare(0, 6, "zombie") == 0;
}

// Rectangles that are apart give a size of zero, not a negative one: spans 0 to 10 and 20 to 30
// make x0 20 and x1 10, so the width is 0.
eng::Rect Clip(const eng::Rect& a, const eng::Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return eng::Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// A node counts as its own ancestor, and a null ancestor is never found.
bool IsAncestor(const eng::Node* ancestor, const eng::Node* node) {
    for (const eng::Node* p = node; p != nullptr; p = p->getParent())
        if (p == ancestor) return true;
    return false;
}

std::string Quoted(const std::string& text) {
    std::string line = "\"";
    for (char c : text) line += c == '\n' ? ' ' : c;
    return line + "\"";
}

}  // namespace

// Takes the smaller side of the shared area: 30 wide and 2 high gives 2. A gap makes a side
// negative, which becomes 0.
float Overlap(const eng::Rect& a, const eng::Rect& b) {
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return std::max(0.0f, std::min(w, h));
}

eng::Rect WorldBox(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return ToWorld(node, eng::Rect(0, 0, size.width, size.height));
}

eng::Rect TextBox(const eng::Label* label) {
    eng::Rect box;
    // The first line replaces the box, because a union with the default rectangle would take that
    // in too. A label without any inked line returns the default.
    bool first = true;
    for (const eng::Rect& line : LineBoxes(label)) {
        const eng::Rect world = ToWorld(label, line);
        box = first ? world : box.unionWithRect(world);
        first = false;
    }
    return box;
}

std::vector<std::string> TextsOutOfTheirBoxes(eng::Scene* scene) {
    // Anything under a tenth of a point is rounding.
    constexpr float kSlack = 0.1f;
    std::vector<std::string> out;
    if (!scene) return out;
    struct Walk : eng::NodeVisitor {
        std::vector<std::pair<eng::Label*, size_t>> labels;
        std::vector<std::pair<eng::MenuItem*, size_t>> buttons;
        size_t order = 0;
        void visit(eng::Node* node) override {
            // Counts nodes of every type, so the places of labels and buttons can be compared: the
            // larger one is drawn later.
            ++order;
            if (auto* label = dynamic_cast<eng::Label*>(node)) {
                if (HasInk(label->getString())) labels.emplace_back(label, order);
            } else if (auto* item = dynamic_cast<eng::MenuItem*>(node)) {
                buttons.emplace_back(item, order);
            }
        }
    } walk;
    eng::visitInDrawOrder(scene, walk);
    const eng::Size design = eng::Director::getInstance()->getVisibleSize();
    const eng::Rect screen(0, 0, design.width, design.height);

    // A button with everything it wears.
    struct Wears : eng::NodeVisitor {
        std::vector<eng::Rect> boxes;
        void visit(eng::Node* node) override { boxes.push_back(WorldBox(node)); }
    };
    for (const auto& [label, order] : walk.labels) {
        const eng::Size box = label->getDimensions();
        if (box.width > 0 && box.height > 0) {
            // The box starts an outline's width in from the label's origin: 100x20 with an outline
            // of 2 spans 2 to 102 and 2 to 22.
            const float o = static_cast<float>(label->getOutlineWidth());
            const eng::Rect inner(o, o, box.width, box.height);
            for (const eng::Rect& line : LineBoxes(label)) {
                if (line.getMinX() < inner.getMinX() - kSlack || line.getMaxX() > inner.getMaxX() + kSlack ||
                    line.getMinY() < inner.getMinY() - kSlack || line.getMaxY() > inner.getMaxY() + kSlack) {
                    char size[64];
                    std::snprintf(size, sizeof size, " runs out of its %gx%g box", box.width, box.height);
                    out.push_back(Quoted(label->getString()) + size);
                    // One report per label is enough, however many of its lines run out.
                    break;
                }
            }
        }
        const eng::Rect text = TextBox(label);
        // On a picture (a row, a panel, a button, a bar), the part on the screen
        // stays on it. Figures wear texts that float off them: hints, damage.
        const eng::Node* parent = label->getParent();
        const auto* sprite = dynamic_cast<const eng::Sprite*>(parent);
        if ((sprite && !IsFigure(sprite->getPictureName())) || dynamic_cast<const eng::Scale9Sprite*>(parent) ||
            dynamic_cast<const eng::MenuItem*>(parent)) {
            // Only the part on the screen is judged, so a label scrolled wholly out of view has no
            // size left and is passed over.
            const eng::Rect shown = Clip(text, screen);
            const eng::Rect on = WorldBox(parent);
            if (shown.size.width > 0 && shown.size.height > 0 &&
                (shown.getMinX() < on.getMinX() - kSlack || shown.getMaxX() > on.getMaxX() + kSlack ||
                 shown.getMinY() < on.getMinY() - kSlack || shown.getMaxY() > on.getMaxY() + kSlack)) {
                out.push_back(Quoted(label->getString()) + " runs off its " +
                              (sprite ? sprite->getPictureName() : std::string(parent->typeName())));
            }
        }
        for (const auto& [button, drawn] : walk.buttons) {
            const eng::Node* menu = button->getParent();
            const eng::Node* row = menu != nullptr ? menu->getParent() : nullptr;
            // The button hangs from a menu and the menu from the row, hence the two steps up. A
            // button drawn before the label lies beneath it, and a button's own caption is meant
            // to overlap it, so both are skipped.
            if (drawn < order || row == nullptr || !IsAncestor(row, label) || IsAncestor(button, label)) continue;
            Wears wears;
            eng::visitInDrawOrder(button, wears);
            float under = 0;
            // The deepest single overlap counts, not the sum, since the boxes a button wears
            // usually cover each other.
            for (const eng::Rect& worn : wears.boxes) under = std::max(under, Overlap(text, worn));
            if (under > kSlack) {
                char by[64];
                std::snprintf(by, sizeof by, " runs %.1f points under a button", under);
                out.push_back(Quoted(label->getString()) + by);
            }
        }
    }
    return out;
}
