// A battle that an opened list holds says so: the field dims under one line
// that tells the player a tap on it goes on. Without it a new player sees the
// fight stand still for no reason once the list's guide is read.
#include "engine/core/director.h"
#include "engine/core/label.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/ui/game_helper.h"

namespace {

// Over the road and its effects, under the deck and the top bar.
constexpr int kHeldFieldZ = 3500;
const eng::Color4B kDim(0, 0, 0, 120);
// A band behind the line, so it reads over any backdrop.
const eng::Color4B kBand(0, 0, 0, 150);
constexpr float kBandHeight = 40.0f;
// Across the middle of the road.
constexpr float kLineY = 452.0f;
constexpr float kLineSize = 17.0f;

}  // namespace

bool Game::FieldWaitsForTap() const {
    // Besides the lists only a rewarded video pauses the battle, and its end
    // lets it go again by itself. A window or popup over the field speaks for
    // itself.
    if (!m_bPause) return false;
    const GameHelper* helper = GameHelper::getInstance();
    return !helper->bPopupOpen && !helper->bPausePopup && !helper->bVideoShowing &&
           !eng::Director::getInstance()->isPaused();
}

void Game::UpdateHeldField() {
    const bool show = FieldWaitsForTap();
    if (show == m_bHeldFieldShown) return;
    m_bHeldFieldShown = show;
    if (!show) {
        removeChildByTag(kTagHeldField);
        return;
    }
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    auto field = eng::LayerColor::create(kDim, screen.width, screen.height - kFieldBottom);
    field->setPosition(0.0f, kFieldBottom);
    auto band = eng::LayerColor::create(kBand, screen.width, kBandHeight);
    band->setPosition(0.0f, kLineY - kFieldBottom - kBandHeight / 2.0f);
    field->addChild(band);

    auto line = KestuCommon::LabelSystemOrTTF(
        KestuCommon::GetStringFromKey("held_go_on", "Tap the road to fight on"), KestuCommon::GetFont(),
        KestuCommon::GetFontSize(kLineSize), eng::Size::ZERO, eng::TextHAlignment::CENTER,
        eng::TextVAlignment::CENTER);
    line->setTextColor(eng::Color4B::WHITE);
    line->enableOutline(eng::Color4B::BLACK, 1);
    line->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    line->setPosition(screen.width / 2.0f, kBandHeight / 2.0f);
    // A long language shrinks rather than run off the screen.
    const float room = screen.width - 16.0f;
    if (line->getContentSize().width > room) line->setScale(room / line->getContentSize().width);
    band->addChild(line);
    addChild(field, kHeldFieldZ, kTagHeldField);
}
