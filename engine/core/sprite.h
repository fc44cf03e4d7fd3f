#pragma once
// Pictures in the scene graph. A sprite shows one picture by name; its content size
// is the picture's size. Tint with setColor.
#include <string>

#include "engine/core/node.h"
#include "engine/core/picture_registry.h"

namespace eng {

class Sprite : public Node {
public:
    Sprite() = default;
    // An empty sprite (no picture, size 0).
    static RefPtr<Sprite> create();
    // Null (logged) when the picture is missing, so callers can fall back.
    static RefPtr<Sprite> create(const std::string& pictureName);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& pictureName) { return create(pictureName); }
    bool init() override { return true; }
    bool init(const std::string& pictureName);
    const char* typeName() const override { return "Sprite"; }

    // Changes the picture (and the content size). A missing picture is refused
    // (logged) and the sprite keeps its current one.
    bool setSpriteFrame(const std::string& pictureName);
    bool setTexture(const std::string& pictureName) { return setSpriteFrame(pictureName); }
    const std::string& getPictureName() const { return picture_.name; }
    const PictureInfo& getPicture() const { return picture_; }

protected:
    PictureInfo picture_;
};

// A nine-slice picture: corners keep their size, edges and centre stretch to the
// preferred size (the content size).
class Scale9Sprite : public Node {
public:
    Scale9Sprite() = default;
    static RefPtr<Scale9Sprite> create(const std::string& pictureName);
    static RefPtr<Scale9Sprite> create(const std::string& pictureName, const Rect& capInsets);
    using Node::init;
    bool init(const std::string& pictureName, const Rect& capInsets);
    const char* typeName() const override { return "Scale9Sprite"; }

    // Insets in design points of the picture; zero means a third of each side.
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    Rect getCapInsets() const;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const { return picture_.size; }
    const std::string& getPictureName() const { return picture_.name; }
    const PictureInfo& getPicture() const { return picture_; }

private:
    PictureInfo picture_;
    Rect capInsets_;
};

}  // namespace eng
