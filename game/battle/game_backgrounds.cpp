// Behind the road: endlessly scrolling layers (the party marches on) or a
// still scene with a few animated details, by stage and mode.
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"
#include "game/persistence/game_logic_data.h"
#include "game/ui/game_helper.h"

namespace {

constexpr int kTagBackdrop = 12;
constexpr int kTagOverlay = 13;
constexpr int kBackdropZ = 1;
constexpr int kOverlayZ = 2000;
constexpr int kActionBgSpeed = 1;
constexpr int kActionBgFrames = 2;
constexpr float kBackdropY = 200.0f;
// The still scenes are drawn 320 points wide for a 394-point screen.
constexpr float kStillScale = 1.23125f;
constexpr float kCloudSeconds = 30.0f;
constexpr float kFrameSeconds = 0.2f;

struct ScrollLayerDef {
    const char* picture;
    float seconds;  // to move by its own width
};
struct ScrollSet {
    int z;
    std::vector<ScrollLayerDef> layers;  // back to front
};

const ScrollSet kSummonGameSet{0,
                               {{"Bg_Game_01_Sky.png", 6.0f},
                                {"Bg_Game_01_Cloud.png", 8.0f},
                                {"Bg_Game_01_Mountain.png", 6.0f},
                                {"Bg_Game_01_Tree.png", 4.4f},
                                {"Bg_Game_01_ground.png", 4.0f}}};
const ScrollSet kRunGameSet{1,
                            {{"Bg_Game_04_Sky.png", 5.5f},
                             {"Bg_Game_04_Mountain.png", 4.5f},
                             {"Bg_Game_04_Tree.png", 3.0f},
                             {"Bg_Game_04_Ground.png", 2.5f}}};
// The first stage of every five of a score of stages ("nStage" mod 20).
struct StageScrollSet {
    int stageMod20;
    ScrollSet set;
};
const StageScrollSet kStageSets[] = {
    {1,
     {0,
      {{"Bg_Game_01_Sky.png", 3.0f},
       {"Bg_Game_01_Cloud.png", 4.0f},
       {"Bg_Game_01_Mountain.png", 3.0f},
       {"Bg_Game_01_Tree.png", 2.2f},
       {"Bg_Game_01_ground.png", 2.0f}}}},
    {6,
     {1,
      {{"Bg_Game_03_Sky.png", 5.0f},
       {"Bg_Game_03_Mountain.png", 4.0f},
       {"Bg_Game_03_Rocks.png", 2.5f},
       {"Bg_Game_03_ground.png", 2.0f}}}},
    {11,
     {1,
      {{"Bg_Game_02_Sky.png", 5.0f},
       {"Bg_Game_02_stars.png", 4.0f},
       {"Bg_Game_02_mush.png", 2.5f},
       {"Bg_Game_02_ground.png", 2.0f}}}},
    {16,
     {1,
      {{"Bg_Game_04_Sky.png", 5.0f},
       {"Bg_Game_04_Mountain.png", 4.0f},
       {"Bg_Game_04_Tree.png", 2.5f},
       {"Bg_Game_04_Ground.png", 2.0f}}}},
};

void RunLoop(eng::Node* node, eng::RefPtr<eng::RepeatForever> loop, bool adjustable) {
    if (!adjustable) {
        node->runAction(loop);
        return;
    }
    auto speed = eng::Speed::create(loop, 1.0f);
    speed->setTag(kActionBgSpeed);
    node->runAction(speed);
}

// Two copies of width w side by side, forever: a leaves by the left edge and
// comes back on the right while b crosses the whole span, so no seam shows.
void RunSeamlessPair(eng::Node* a, eng::Node* b, float w, float d, bool adjustable) {
    RunLoop(a,
            eng::RepeatForever::create(eng::Sequence::create(eng::MoveBy::create(d, eng::Vec2(-w, 0.0f)),
                                                             eng::Place::create(eng::Vec2(w, 0.0f)),
                                                             eng::MoveBy::create(d, eng::Vec2(-w, 0.0f)))),
            adjustable);
    RunLoop(b,
            eng::RepeatForever::create(eng::Sequence::create(eng::MoveBy::create(2.0f * d, eng::Vec2(-2.0f * w, 0.0f)),
                                                             eng::Place::create(eng::Vec2(w, 0.0f)))),
            adjustable);
}

// A picture anchored at its bottom-left corner.
eng::RefPtr<eng::Sprite> Piece(const std::string& picture, float x, float y, float scaleX = kStillScale,
                               float scaleY = kStillScale) {
    auto sprite = KestuCommon::GetSprite(picture);
    sprite->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setScale(scaleX, scaleY);
    sprite->setPosition(x, y);
    return sprite;
}

float DrawnWidth(const eng::Node* node) { return node->getContentSize().width * node->getScaleX(); }
float DrawnHeight(const eng::Node* node) { return node->getContentSize().height * node->getScaleY(); }

// A piece centred horizontally on parent with its top `below` under parent's top.
eng::RefPtr<eng::Sprite> TopPiece(const eng::Node* parent, const std::string& picture, float below) {
    auto sprite = Piece(picture, 0.0f, 0.0f);
    sprite->setPosition((parent->getContentSize().width - DrawnWidth(sprite)) / 2.0f,
                        parent->getContentSize().height - below - DrawnHeight(sprite));
    return sprite;
}

// Pieces that move with the scene: paused and removed with the scrolling layers.
void LoopFrames(eng::Sprite* sprite, const std::vector<std::string>& frames, eng::Vector<eng::Sprite>& moving) {
    auto loop = eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, kFrameSeconds)));
    loop->setTag(kActionBgFrames);
    sprite->runAction(loop);
    moving.pushBack(sprite);
}

// Two clouds drifting left by their width every 30 s.
void AddCloudPair(eng::Node* parent, const std::string& picture, int z, float scale, eng::Vector<eng::Sprite>& moving) {
    auto first = Piece(picture, 0.0f, 0.0f, scale, scale);
    const float w = DrawnWidth(first);
    auto second = Piece(picture, w, 0.0f, scale, scale);
    parent->addChild(first, z);
    parent->addChild(second, z);
    RunSeamlessPair(first, second, w, kCloudSeconds, false);
    moving.pushBack(first);
    moving.pushBack(second);
}

void AddOverlay(eng::Node* scene, eng::RefPtr<eng::Sprite> overlay) {
    overlay->setTag(kTagOverlay);
    scene->addChild(overlay, kOverlayZ);
}

// One still scene on the backdrop (types of the stage, or the message number).
void BuildStillScene(eng::Node* scene, eng::Node* backdrop, int type, eng::Vector<eng::Sprite>& moving) {
    const float width = backdrop->getContentSize().width;
    switch (type) {
        case 1: {
            auto falls = Piece("Bg3_New1_1.png", 0.0f, 0.0f);
            auto water = Piece("Bg3_Fallwater1.png", 225.0f, 327.0f, 1.0f, 1.0f);
            LoopFrames(water, {"Bg3_Fallwater1.png", "Bg3_Fallwater2.png", "Bg3_Fallwater3.png", "Bg3_Fallwater2.png"},
                       moving);
            falls->addChild(water, 1);
            backdrop->addChild(falls, 0);
            break;
        }
        case 2: {
            backdrop->addChild(Piece("Bg5_Up.png", 0.0f, 0.0f), 0);
            auto front = Piece("Bg5_Down.png", 0.0f, kBackdropY, kStillScale, 1.0f);
            front->setPositionX((width - DrawnWidth(front)) / 2.0f);
            AddOverlay(scene, front);
            break;
        }
        case 3: backdrop->addChild(Piece("NewBg1.png", 0.0f, 25.0f, 1.0f, 1.0f), 0); break;
        case 4: {
            auto up = TopPiece(backdrop, "Bg8_Up.png", 50.0f);
            AddCloudPair(up, "Bg8_Up_Cloud.png", 1000, 1.0f, moving);
            backdrop->addChild(up, 0);
            backdrop->addChild(Piece("Bg8_Middle.png", 0.0f, 0.0f), 1000);
            break;
        }
        case 5: {
            backdrop->addChild(TopPiece(backdrop, "Bg2_DarkSky.png", 0.0f), 0);
            auto stars = TopPiece(backdrop, "Bg2_DarkSky_Star1.png", 0.0f);
            LoopFrames(
                stars,
                {"Bg2_DarkSky_Star1.png", "Bg2_DarkSky_Star2.png", "Bg2_DarkSky_Star3.png", "Bg2_DarkSky_Star2.png"},
                moving);
            backdrop->addChild(stars, 0);
            backdrop->addChild(TopPiece(backdrop, "Bg2_Bridge.png", 0.0f), 0);
            auto river = Piece("Bg2_river.png", 0.0f, kBackdropY);
            river->setPositionX((width - DrawnWidth(river)) / 2.0f);
            AddOverlay(scene, river);
            break;
        }
        case 6: backdrop->addChild(Piece("Bg6.png", 0.0f, 0.0f), 0); break;
        case 7: backdrop->addChild(Piece("Bg7.png", 0.0f, 0.0f), 0); break;
        case 8: backdrop->addChild(Piece("Bg4.png", 0.0f, 0.0f), 0); break;
        case 9: backdrop->addChild(Piece("Bg9.png", 0.0f, 0.0f), 0); break;
        default: {
            // Type 10, and any number outside the table.
            backdrop->addChild(Piece("Bg1_Sky.png", 0.0f, 0.0f), 0);
            AddCloudPair(backdrop, "Bg1_Sky_Flowcloud.png", 1000, kStillScale, moving);
            backdrop->addChild(Piece("Bg1_House.png", 0.0f, 332.4375f), 3000);
            backdrop->addChild(Piece("Bg1_Ground.png", 0.0f, 0.0f), 2000);
            AddOverlay(scene, Piece("Bg1_Gr_House.png", 0.0f, 183.99374f));
            break;
        }
    }
}

void RemoveAllByTag(eng::Node* scene, int tag) {
    while (scene->getChildByTag(tag) != nullptr) scene->removeChildByTag(tag);
}

}  // namespace

void GameHelper::MakeBgMove(eng::Node* parent, const std::string& picture, float seconds,
                            eng::Vector<eng::Sprite>& list, int z) {
    if (parent == nullptr) return;
    auto a = Piece(picture, 0.0f, 0.0f, 1.0f, 1.0f);
    const float w = a->getContentSize().width;
    auto b = Piece(picture, w, 0.0f, 1.0f, 1.0f);
    parent->addChild(a, z);
    parent->addChild(b, z);
    // A loop without length would never end a frame; such a layer stands still.
    if (w > 0.0f && seconds > 0.0f) RunSeamlessPair(a, b, w, seconds, true);
    list.pushBack(a);
    list.pushBack(b);
}

void Game::SetBackGround(int stageType) {
    m_nTickCnt = 0;
    for (const auto& sprite : m_arBackGround) sprite->removeFromParent();
    m_arBackGround.clear();
    // A still scene left behind would cover a scrolling one (its backdrop lies
    // at the same depth and its overlays in front of the road).
    RemoveAllByTag(this, kTagBackdrop);
    RemoveAllByTag(this, kTagOverlay);

    GameLogicManager* logic = GameLogicManager::getInstance();
    const ScrollSet* scroll = nullptr;
    if (logic->IsSummonGame()) {
        scroll = &kSummonGameSet;
    } else if (logic->IsRunGame()) {
        scroll = &kRunGameSet;
    } else if (!logic->IsRaidGame() && !m_bMsgGame) {
        const GameLogicData* data = logic->GetGameLogicData();
        const int m = (data != nullptr ? data->nStage : 1) % 20;
        for (const StageScrollSet& stage : kStageSets) {
            if (stage.stageMod20 == m) scroll = &stage.set;
        }
    }
    if (scroll != nullptr) {
        for (const ScrollLayerDef& layer : scroll->layers)
            GameHelper::MakeBgMove(this, layer.picture, layer.seconds, m_arBackGround, scroll->z);
        return;
    }

    auto backdrop = Piece("Black_blank_bg.png", 0.0f, kBackdropY, 1.0f, 1.0f);
    addChild(backdrop, kBackdropZ, kTagBackdrop);
    // The raid always fights before the same scene as the third stage type.
    const int type = logic->IsRaidGame() ? 3 : (m_bMsgGame ? m_nMsgNum : stageType);
    BuildStillScene(this, backdrop, type, m_arBackGround);
}
