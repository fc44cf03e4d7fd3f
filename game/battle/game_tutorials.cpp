// How the battle scene talks to the player: the tutorial window, the story
// window of the message game, speech balloons over the figures and the
// monsters' chatter. The script that decides when a guide opens lives with its
// occasions (the tick, the stage start, the touch handler).
#include <string>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "game/battle/battle_parts.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"

using namespace battle;

namespace {

constexpr int kTagWindow = GameHelper::kTagSelect;
constexpr int kWindowZ = 9000;
constexpr int kMonsterBalloonZ = 1000;
// The next button's tag carries ShowTuto's flag.
constexpr int kTagNextFlag = 1;

// A balloon fades in, stays a second, fades out and is gone.
constexpr float kBalloonFadeIn = 0.4f;
constexpr float kBalloonStay = 1.0f;
constexpr float kBalloonFadeOut = 0.3f;

eng::RefPtr<eng::Label> MakeText(const std::string& text, float size, const eng::Size& box = eng::Size::ZERO) {
    auto label = KestuCommon::LabelSystemOrTTF(text, KestuCommon::GetFont(), KestuCommon::GetFontSize(size), box,
                                               eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    label->setTextColor(eng::Color4B::BLACK);
    return label;
}

// The dimmed layer every window sits on. It keeps the touches that miss the
// window's button from reaching the battle underneath (a tap there would
// resume a paused battle or walk the man), and the wheel from its lists.
eng::Sprite* AddDimmer(eng::Node* scene) {
    auto dimmer = KestuCommon::GetSprite("Black_blank.png");
    dimmer->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    dimmer->setPosition(eng::Vec2::ZERO);
    dimmer->setName(GameHelper::kPopupName);
    scene->addChild(dimmer, kWindowZ, kTagWindow);
    eng::Director::getInstance()->getEventDispatcher()->blockInputUnder(dimmer.get());
    return dimmer.get();
}

// The "next" button at a corner of the window (anchor picks the corner).
void AddNextButton(eng::Node* panel, Game* game, const eng::Vec2& anchor, const eng::Vec2& at, int tag) {
    eng::MenuCallback close = [game](eng::Ref* sender) { game->CloseTuto(sender); };
    auto next = eng::MenuItemImage::create("Word_Nextbt.png", "Word_Nextbt_t.png", close);
    // A missing picture must not leave a window nobody can close.
    if (!next) next = eng::MenuItemImage::create("blank.png", "blank.png", close);
    next->setAnchorPoint(anchor);
    next->setPosition(at);
    next->setTag(tag);
    auto menu = eng::Menu::createWithItem(next);
    menu->setPosition(eng::Vec2::ZERO);
    panel->addChild(menu);
}

// The window opens modal: buttons and guides wait, the whole scene stops.
void BeginWindow(eng::Node* dimmer) {
    GameHelper::MarkPausing(dimmer);
    GameHelper::getInstance()->bPopupOpen = true;
    eng::Director::getInstance()->pause();
}

const char* Portrait(TALK_TYPE talker) {
    switch (talker) {
        case TALK_TYPE_MAN: return "Boy_Front.png";
        case TALK_TYPE_WOMAN: return "Girl_Front.png";
        case TALK_TYPE_SUMMON: return "Summon_Front.png";
        case TALK_TYPE_TREASURE: return "Treasure_Front.png";
        default: return "God_Front.png";
    }
}

// Where a figure's balloon stands on the screen.
eng::Rect ScreenBox(const eng::Node* figure, const eng::Node* balloon) {
    return figure->getNodeToWorldTransform().apply(balloon->getBoundingBox());
}

// A speaker at the edge of the road keeps the words on the screen.
void KeepOnScreen(const eng::Node* figure, eng::Node* balloon) {
    const eng::Rect box = ScreenBox(figure, balloon);
    const float left = box.getMinX();
    const float right = box.getMaxX();
    float shift = 0;
    if (left < 0) {
        shift = -left;
    } else if (right > VisibleWidth()) {
        shift = VisibleWidth() - right;
    }
    if (shift == 0) return;
    const float from = figure->convertToNodeSpace(eng::Vec2(left, 0)).x;
    const float to = figure->convertToNodeSpace(eng::Vec2(left + shift, 0)).x;
    balloon->setPositionX(balloon->getPositionX() + to - from);
}

// A balloon over the top of a figure, shifted by offset, with its text a
// little above its middle. It starts clear; its text fades with it.
eng::RefPtr<eng::Sprite> MakeBalloon(const eng::Node* figure, const std::string& picture, const std::string& text,
                                     const eng::Vec2& offset) {
    auto balloon = KestuCommon::GetSprite(picture);
    balloon->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
    const eng::Size& body = figure->getContentSize();
    balloon->setPosition(body.width / 2 + offset.x, body.height + offset.y);
    balloon->setCascadeOpacityEnabled(true);
    balloon->setOpacity(0);
    auto words = MakeText(text, 9);
    words->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    const eng::Size& size = balloon->getContentSize();
    words->setPosition(size.width / 2, size.height / 2 + 5);
    balloon->addChild(words);
    KeepOnScreen(figure, balloon.get());
    return balloon;
}

void RunBalloonLife(eng::Node* balloon, float delay) {
    balloon->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeIn::create(kBalloonFadeIn),
                                             eng::DelayTime::create(kBalloonStay),
                                             eng::FadeOut::create(kBalloonFadeOut), eng::RemoveSelf::create()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Tutorial window

void Game::ShowTuto(const std::string& text, TALK_TYPE talker, bool flag) {
    eng::Sprite* dimmer = AddDimmer(this);
    auto panel = KestuCommon::GetSprite("Word_Big.png");
    panel->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    panel->setPosition(dimmer->getContentSize().width / 2, 360);
    dimmer->addChild(panel);

    auto portrait = KestuCommon::GetSprite(Portrait(talker));
    portrait->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    portrait->setPosition(13, 118);
    panel->addChild(portrait);

    auto words = MakeText(text, 13, eng::Size(256, 93));
    words->setLineSpacing(2);
    words->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    words->setPosition(61, 68);
    panel->addChild(words);

    AddNextButton(panel.get(), this, eng::Vec2::ANCHOR_BOTTOM_LEFT, eng::Vec2(245, 18), flag ? kTagNextFlag : 0);
    BeginWindow(dimmer);
    UpdateHeldField();
}

void Game::CloseTuto(eng::Ref* sender) {
    PlayEffect("btn1.wav");
    // Windows can stack (a reward can arrive while a guide is up): the one of
    // the pressed button goes, and the battle runs again once nothing holds it.
    GameHelper::getInstance()->CloseWindow(this, sender);
}

// ---------------------------------------------------------------------------
// Story window

void Game::ShowMessage(int n) {
    if (GameHelper::getInstance()->bPopupOpen) return;
    eng::Sprite* dimmer = AddDimmer(this);
    auto panel = KestuCommon::GetSprite("MessageBg.png");
    panel->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    panel->setPosition(dimmer->getContentSize().width / 2, dimmer->getContentSize().height / 2);
    dimmer->addChild(panel);
    const eng::Size& box = panel->getContentSize();

    auto god = KestuCommon::GetSprite("God_Front.png");
    god->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    god->setPosition(13, box.height - god->getContentSize().height - 10);
    panel->addChild(god);

    const std::string key = "ment" + std::to_string(n);
    auto title = MakeText(Text(key + "_title"), 18);
    title->enableOutline(eng::Color4B::WHITE, 1);
    title->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_TOP);
    title->setPosition(box.width / 2, box.height - 20);
    panel->addChild(title);

    auto body = MakeText(Text(key + "_desc"), 13, eng::Size(360, 360));
    body->setLineSpacing(1);
    body->setVerticalAlignment(eng::TextVAlignment::TOP);
    body->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
    body->setPosition(box.width / 2, 68);
    panel->addChild(body);

    AddNextButton(panel.get(), this, eng::Vec2::ANCHOR_BOTTOM_RIGHT, eng::Vec2(box.width - 5, 5), 0);
    BeginWindow(dimmer);
    UpdateHeldField();
}

// ---------------------------------------------------------------------------
// Speech

void Game::ShowMent(const std::string& text, TALK_TYPE talker) {
    eng::Node* speaker = m_pSummon;
    eng::Vec2 offset(-9, 38);
    if (talker == TALK_TYPE_MAN) {
        speaker = m_pMan;
        offset = eng::Vec2::ZERO;
    } else if (talker == TALK_TYPE_WOMAN) {
        speaker = m_pWoman;
        offset = eng::Vec2(7, 28);
    }
    // Not every game has every figure on the road.
    if (speaker == nullptr) return;
    auto balloon = MakeBalloon(speaker, "Word_middle.png", text, offset);
    // The speaker's old balloon goes, and so does another figure's that the new one
    // would cover: the summoner and the woman stand side by side, and neither text
    // could be read.
    const eng::Rect shown = ScreenBox(speaker, balloon.get());
    for (eng::Node* figure : {static_cast<eng::Node*>(m_pMan), static_cast<eng::Node*>(m_pWoman),
                              static_cast<eng::Node*>(m_pSummon)}) {
        eng::Node* old = figure != nullptr ? figure->getChildByTag(kTagBalloon) : nullptr;
        if (old == nullptr || (figure != speaker && !ScreenBox(figure, old).intersectsRect(shown))) continue;
        old->stopAllActions();
        old->removeFromParent();
    }
    RunBalloonLife(balloon.get(), 0);
    speaker->addChild(balloon, kSpeechBalloonZ, kTagBalloon);
}

void Game::ShowMonsterMent() {
    if (m_bStageOver) return;
    float delay = 0;
    for (const auto& monster : m_arBattleMonster) {
        monster->removeChildByTag(kTagBalloon);
        const std::string line =
            KestuCommon::GetStringFromKey("undead_talk" + std::to_string(Random(1, 8)), "Ua!");
        auto balloon = MakeBalloon(monster.get(), "Word_Short.png", line, eng::Vec2::ZERO);
        RunBalloonLife(balloon.get(), delay);
        monster->addChild(balloon, kMonsterBalloonZ, kTagBalloon);
        delay += 1;
    }
}

// ---------------------------------------------------------------------------
// The summoner guide after the first call

void Game::GuideSummon(float dt) {
    GameHelper* helper = GameHelper::getInstance();
    GameHelperData* guides = helper->GetGameHelperData();
    // Only normal play and the raid; while a window is up the tick shows it later.
    if (m_bRunGameHere || m_bSummonGameHere || m_bMsgGame) return;
    if (guides == nullptr || guides->nSummonGuide != 2 || helper->bPopupOpen) return;
    guides->nSummonGuide = 3;
    ShowTuto(Text("tuto_summon2"), TALK_TYPE_SUMMON, true);
}
