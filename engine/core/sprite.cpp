/*
 * Looks pictures up by name in PictureRegistry and gives the node the size of the picture found.
 * Both classes keep their own copy of the picture's data and are centred on their position by a
 * middle anchor. A failed lookup is logged and makes init() fail, so the factories that take a
 * name return null.
 */
#include "engine/core/sprite.h"

#include "engine/services/log.h"

namespace eng {

RefPtr<Sprite> Sprite::create() {
    RefPtr<Sprite> s(new Sprite());
    // init() is not run on this path, so the anchor is set here.
    s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return s;
}

RefPtr<Sprite> Sprite::create(const std::string& pictureName) { return make<Sprite>(pictureName); }

bool Sprite::init(const std::string& pictureName) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return setSpriteFrame(pictureName);
}

bool Sprite::setSpriteFrame(const std::string& pictureName) {
    const PictureInfo& info = PictureRegistry::getInstance().resolve(pictureName);
    if (!info.found()) {
        log("Sprite: picture not found: %s", pictureName.c_str());
        return false;
    }
    picture_ = info;
    setContentSize(picture_.size);
    return true;
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& pictureName) { return create(pictureName, Rect::ZERO); }

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& pictureName, const Rect& capInsets) {
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    if (!s->init(pictureName, capInsets)) return nullptr;
    return s;
}

bool Scale9Sprite::init(const std::string& pictureName, const Rect& capInsets) {
    // Stored before the check, unlike in Sprite, so a failed init() has already replaced the old
    // picture data.
    picture_ = PictureRegistry::getInstance().resolve(pictureName);
    if (!picture_.found()) {
        log("Scale9Sprite: picture not found: %s", pictureName.c_str());
        return false;
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    capInsets_ = capInsets;
    setContentSize(picture_.size);
    return true;
}

Rect Scale9Sprite::getCapInsets() const {
    // A zero rect marks unset insets. The default is the middle third of the picture, whatever the
    // preferred size: 90 by 60 gives origin (30, 20) and size 30 by 20.
    if (!capInsets_.equals(Rect::ZERO)) return capInsets_;
    Size s = picture_.size;
    return Rect(s.width / 3.0f, s.height / 3.0f, s.width / 3.0f, s.height / 3.0f);
}

}  // namespace eng
