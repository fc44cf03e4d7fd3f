/*
 * Builds the backdrop from bottom-left anchored sprites and sets frame loops running on some of
 * them. AddScenery hangs the candles and portal on the scenery sprite, so they move and go with
 * it, while the sky and stars are attached directly to the parent.
 */
#include "game/app/scene_art.h"

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "game/common/kestu_common.h"

namespace SceneArt {

namespace {

constexpr float kStarFrame = 0.4f;
constexpr float kCandleFrame = 0.3f;
constexpr float kPortalFrame = 0.05f;
constexpr float kStarsY = 390.0f;
constexpr float kCandleY = 358.0f;
constexpr float kPortalY = 249.0f;
// The portal sits this far left of the middle of the screen.
constexpr float kPortalLeftOfMiddle = 76.0f;

}  // namespace

eng::Sprite* AddSprite(eng::Node* parent, const std::string& picture, const eng::Vec2& at, int z) {
    auto sprite = KestuCommon::GetSprite(picture);
    sprite->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    // The parent's reference keeps the sprite alive once the local one ends, so the returned
    // pointer is good only while the sprite stays attached.
    return sprite.get();
}

void LoopFrames(eng::Node* node, const std::vector<std::string>& frames, float delay) {
    // Nothing stops a loop already running, so a second call on the same node leaves two loops
    // setting its picture.
    node->runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, delay))));
}

eng::Sprite* AddStars(eng::Node* parent, int z) {
    eng::Sprite* stars = AddSprite(parent, "BG2_Star1.png", eng::Vec2(0, kStarsY), z);
    LoopFrames(stars, {"BG2_Star1.png", "BG2_Star2.png"}, kStarFrame);
    return stars;
}

eng::Sprite* AddScenery(eng::Node* parent, int zSky, int zScene) {
    AddSprite(parent, "Bg_Intro_Sky.png", eng::Vec2::ZERO, zSky);
    // The stars share the sky's depth, so only the order of adding separates them.
    AddStars(parent, zSky);
    eng::Sprite* scene = AddSprite(parent, "Bg_Intro.png", eng::Vec2::ZERO, zScene);

    eng::Sprite* first = AddSprite(scene, "Candle1.png", eng::Vec2(22.5f, kCandleY), 0);
    LoopFrames(first, {"Cadle_1.png", "Cadle_2.png", "Cadle_3.png", "Cadle_2.png"}, kCandleFrame);
    eng::Sprite* second = AddSprite(scene, "Candle1.png", eng::Vec2(167.0f, kCandleY), 0);
    // Starts two frames into the first candle's cycle, half of its 1.2 s, so one shows frame 3
    // while the other shows frame 1.
    LoopFrames(second, {"Cadle_3.png", "Cadle_2.png", "Cadle_1.png", "Cadle_2.png"}, kCandleFrame);

    const float visibleWidth = eng::Director::getInstance()->getVisibleSize().width;
    eng::Sprite* portal = AddSprite(scene, "portal0.png", eng::Vec2::ZERO, 0);
    // Placed after creation because x needs the picture's width: a 100-wide portal on a 640-wide
    // view gets 320 - 50 - 76 = 194.
    portal->setPosition(visibleWidth / 2 - portal->getContentSize().width / 2 - kPortalLeftOfMiddle, kPortalY);
    LoopFrames(portal, {"portal0.png", "portal1.png", "portal2.png", "portal3.png"}, kPortalFrame);
    return scene;
}

const std::vector<std::string>& SummonerWalkFrames() {
    static const std::vector<std::string> frames = {"Summon_Walk01.png", "Summon_Walk02.png", "Summon_Walk03.png",
                                                    "Summon_Walk04.png"};
    return frames;
}

}  // namespace SceneArt
