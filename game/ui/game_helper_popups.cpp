// GameHelper's popups: pause / exit, settings, select, toast, the review nudge
// and the two games-service panels, with their button handlers.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/services/log.h"
#include "game/common/battle_scene.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/online/ad_manager.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "host/host_activity.h"

namespace {

constexpr int kZPopup = 9000;
// One above kZPopup, because the pause popup is not refused while a modal popup is up and has to
// cover it.
constexpr int kZPausePopup = 9001;
constexpr int kZToast = 9001;
// Under the pause and settings popups while the middle ad shows.
constexpr float kAdBarHeight = 30.0f;
// The exit popup's left button closes the app; the pause popup's goes to the title.
constexpr int kTagFinishButton = 1;
constexpr int kTagCancelPause = 1;
// A window's user data when it stopped the game.
constexpr int kWindowPaused = 1;
constexpr float kToastFade = 0.3f;
const eng::Color3B kServiceCaption(10, 50, 100);

std::string Text(const std::string& key, const std::string& defaultText) {
    return KestuCommon::GetStringFromKey(key, defaultText);
}
std::string Text(const std::string& key) { return Text(key, key); }

void Click() { KestuCommon::getInstance()->PlayEffect("btn1.wav"); }

bool AdsOn() {
    const AdData* ad = AdManager::getInstance()->GetAdData();
    return ad != nullptr && ad->Ad_Show_Ok;
}

eng::RefPtr<eng::Label> MakeLabel(const std::string& text, float size, const eng::Size& box = eng::Size::ZERO) {
    auto label = KestuCommon::LabelSystemOrTTF(text, KestuCommon::GetFont(), KestuCommon::GetFontSize(size), box,
                                               eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    return label;
}

// A label centred on a node at a height of its own.
const eng::Color3B kDarkTitle(31, 41, 55);

eng::Label* AddLabel(eng::Node* parent, const std::string& text, float size, float y,
                     const eng::Color3B& color = eng::Color3B::WHITE, const eng::Size& box = eng::Size::ZERO) {
    auto label = MakeLabel(text, size, box);
    label->setColor(color);
    label->setPosition(parent->getContentSize().width / 2, y);
    parent->addChild(label);
    return label.get();
}

// A caption across a button, in its middle unless a height is given.
void AddCaption(eng::Node* button, const std::string& text, float size, const eng::Color3B& color, float y = -1) {
    auto label = MakeLabel(text, size);
    label->setColor(color);
    const eng::Size& box = button->getContentSize();
    // A y of 0 or more is measured from the button's bottom edge, such as 10.5 on the service
    // buttons; the default -1 selects half the height.
    label->setPosition(box.width / 2, y >= 0 ? y : box.height / 2);
    button->addChild(label);
}

// Every popup button clicks when pressed, before its handler (click false:
// the handler clicks itself).
eng::RefPtr<eng::MenuItemImage> MakeButton(const std::string& normal, const std::string& pressed,
                                           std::function<void(eng::Ref*)> handler, bool click = true) {
    eng::MenuCallback callback = [handler, click](eng::Ref* sender) {
        if (click) Click();
        handler(sender);
    };
    auto item = eng::MenuItemImage::create(normal, pressed, callback);
    // A missing picture still leaves a working button.
    if (!item) item = eng::MenuItemImage::create("blank.png", "blank.png", callback);
    return item;
}

// Places items side by side, `gap` apart, the row centred on `width`, at
// height y. With truncate the row starts at a whole x.
void PlaceRow(const std::vector<eng::MenuItem*>& items, float width, float y, float gap, bool truncate = false) {
    // Needs at least one item, because size() is unsigned and size() - 1 would wrap on an empty
    // list. Two items 100 wide with a gap of 30 on a width of 400 total 230, so the row starts at
    // x 85 and the centres land at 135 and 265.
    float total = gap * static_cast<float>(items.size() - 1);
    for (const eng::MenuItem* item : items) total += item->getContentSize().width;
    float x = (width - total) / 2;
    if (truncate) x = std::trunc(x);
    for (eng::MenuItem* item : items) {
        const float w = item->getContentSize().width;
        item->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
        item->setPosition(x + w / 2, y);
        x += w + gap;
    }
}

eng::Menu* AddMenu(eng::Node* parent, const std::vector<eng::MenuItem*>& items) {
    std::vector<eng::RefPtr<eng::MenuItem>> owned(items.begin(), items.end());
    auto menu = eng::Menu::createWithArray(owned);
    // The items were positioned in the parent's coordinates, which hold only while the menu sits
    // at its origin.
    menu->setPosition(eng::Vec2::ZERO);
    parent->addChild(menu);
    return menu.get();
}

// A full-screen panel at the node's origin.
eng::Sprite* AddPanel(eng::Node* node, const std::string& picture, int tag, int z) {
    GameHelper::RemovePopup(node, tag);
    auto panel = KestuCommon::GetSprite(picture);
    panel->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    panel->setPosition(eng::Vec2::ZERO);
    panel->setName(GameHelper::kPopupName);
    node->addChild(panel, z, tag);
    // A modal panel keeps every touch and scroll that misses its buttons from the
    // scene underneath.
    eng::Director::getInstance()->getEventDispatcher()->blockInputUnder(panel.get());
    return panel.get();
}

// While advertising is on the middle ad sits under the panel, which moves up
// to make room for the ad's bar.
void ShowMiddleAdUnder(eng::Sprite* panel) {
    if (!AdsOn()) return;
    AdManager::getInstance()->ShowMiddleAd();
    panel->setPositionY(kAdBarHeight);
    auto bar = KestuCommon::GetSprite("Setting_Pause_Bg_Button.png");
    bar->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    // Hangs the bar just below the panel: at a height of 30 it covers -30 to 0 in the panel's
    // coordinates, which is 0 to 30 on the node once the panel has moved up.
    bar->setPosition(0, -bar->getContentSize().height);
    panel->addChild(bar);
}

// The "off" mark on a settings switch.
void SetOffMark(eng::Node* button, bool off) {
    if (button == nullptr) return;
    button->removeChildByTag(GameHelper::kTagOffMark);
    if (!off) return;
    auto mark = KestuCommon::GetSprite("Stop_Bt.png");
    mark->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
    button->addChild(mark, 1, GameHelper::kTagOffMark);
}

void SaveHelperRecord() {
    if (GameHelperData* data = GameHelper::getInstance()->GetGameHelperData()) data->SaveData();
}

// A popup that stops the game stops the frames too: the battle's line saying
// how it goes on must go now, not on the next frame.
void HideHeldField() {
    GameHelper* helper = GameHelper::getInstance();
    if (helper->bBattleActive) helper->pGame->UpdateHeldField();
}

// Every popup and toast remembers where it went and marks that one was shown.
void NotePopup(GameHelper& helper, eng::Node* node) {
    // A plain pointer, not ownership, and the latest popup or toast wins. PauseLeft, the nudge's
    // button and the sign-in button act on this node later.
    helper.pPopupParent = node;
    helper.bPopupShown = true;
}

// A modal popup is refused while another is up (or without a node to go on).
bool BeginModal(GameHelper& helper, eng::Node* node) {
    // Tested before anything is recorded, so a refused popup leaves pPopupParent on the one that
    // is up. bPopupOpen is not set here: each modal popup sets it once its panel is built.
    if (helper.bPopupOpen || node == nullptr) return false;
    NotePopup(helper, node);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pause / exit popup

void GameHelper::PausePopup(eng::Node* node, bool finish) {
    if (bPausePopup || node == nullptr) return;
    if (m_pGameHelperData && m_pGameHelperData->nGameCount > 0) AndroidPermission();

    NotePopup(*this, node);
    eng::Sprite* panel = AddPanel(node, "Setting_Pause_Bg.png", kTagPause, kZPausePopup);
    ShowMiddleAdUnder(panel);
    const float width = panel->getContentSize().width;

    AddLabel(panel, finish ? Text("finish_title", "Finish") : Text("pause_title", "Pause"), 19, 479);

    auto review = MakeButton("Review_Bt.png", "Review_Bt.png", [this](eng::Ref* s) { GoReview(s); });
    auto more = MakeButton("Moregame_Bt.png", "Moregame_Bt.png", [this](eng::Ref* s) { GoCrossGame(s); });
    PlaceRow({review.get(), more.get()}, width, 380, 30);

    auto left = MakeButton("Pu_Green_Bt.png", "Pu_Green_Bt_t.png", [this](eng::Ref* s) { PauseLeft(s); });
    left->setTag(finish ? kTagFinishButton : 0);
    AddCaption(left.get(), finish ? Text("gamefinsh") : Text("gomain"), 15, eng::Color3B::WHITE);
    auto right = MakeButton("Pu_Green_Bt.png", "Pu_Green_Bt_t.png", [this](eng::Ref* s) { PauseRight(s); });
    AddCaption(right.get(), Text("resume"), 15, eng::Color3B::WHITE);
    PlaceRow({left.get(), right.get()}, width, 327, 37);

    AddMenu(panel, {review.get(), more.get(), left.get(), right.get()});

    bPausePopup = true;
    eng::Director::getInstance()->pause();
    HideHeldField();
}

void GameHelper::PauseLeft(eng::Ref* sender) {
    AdManager::getInstance()->HideMiddleAd();
    bPausePopup = false;
    eng::Director::getInstance()->resume();
    const auto* button = dynamic_cast<eng::Node*>(sender);
    const bool finish = button != nullptr && button->getTag() == kTagFinishButton;
    if (pPopupParent != nullptr) RemovePopup(pPopupParent, kTagPause);
    if (finish) {
        GoFinishClose();
        return;
    }
    pGame->HideMainAll();
    WholeGame::Live()->ReplaceWithTitle();
}

void GameHelper::PauseRight(eng::Ref* sender) {
    AdManager::getInstance()->HideMiddleAd();
    bPausePopup = false;
    if (bBattleActive && pGame) RemovePopup(pGame->GetLayer(), kTagPause);
    if (bTitleActive && pMain != nullptr) RemovePopup(pMain, kTagPause);
    // A window under the popup that stopped the game keeps it stopped.
    ResumeUnlessHeld();
}

void GameHelper::GoFinishClose() { host::current().GoFinishClose(); }

void GameHelper::GoReview(eng::Ref* sender) {
    KestuCommon::OpenURL(KestuCommon::getInstance()->GetLinks().reviewLink);
    // Keeps ReviewNudgePopup from asking again. It changes the record in memory only; nothing is
    // saved here.
    if (m_pGameHelperData) m_pGameHelperData->bReviewOK = true;
}

void GameHelper::GoCrossGame(eng::Ref* sender) {
    KestuCommon::OpenURL(KestuCommon::getInstance()->GetLinks().makerStoreLink);
}

// ---------------------------------------------------------------------------
// Settings popup

void GameHelper::SettingPopup(eng::Node* node) {
    if (!m_pGameHelperData || !BeginModal(*this, node)) return;
    // While the id is not fixed, each opening asks the host again. This comes before the id line
    // is built, so GetUserId below already returns the games-service id if one was adopted.
    if (!m_pGameHelperData->bIdFix) GetUserIdFromOS();

    eng::Sprite* panel = AddPanel(node, "Setting_Pause_Bg.png", kTagSetting, kZPopup);
    ShowMiddleAdUnder(panel);
    const float width = panel->getContentSize().width;

    AddLabel(panel, Text("setting_title", "Setting"), 19, 479);
    auto inset = KestuCommon::GetSprite("Setting_Id_Bg.png");  // the black id line needs a light ground
    inset->setPosition(width / 2, 449);
    panel->addChild(inset);
    AddLabel(panel, KestuCommon::FormatText(Text("player_id", "ID < %s >"), GetUserId()), 10, 449, eng::Color3B::BLACK);

    auto sound = MakeButton("Sound_Bt.png", "Sound_Bt.png", [this](eng::Ref* s) { SoundOnOff(s); }, false);
    auto review = MakeButton("Review_Bt.png", "Review_Bt.png", [this](eng::Ref* s) { GoReview(s); });
    auto push = MakeButton("Push_Bt.png", "Push_Bt.png", [this](eng::Ref* s) { PushOnOff(s); }, false);
    PlaceRow({sound.get(), review.get(), push.get()}, width, 370, 6);
    // The two switches read opposite ways: the mark appears when bSound is false but when bPush is
    // true.
    SetOffMark(sound.get(), !m_pGameHelperData->bSound);
    SetOffMark(push.get(), m_pGameHelperData->bPush);
    // Plain pointers to buttons the panel's menu owns, kept so the switch handlers can redraw the
    // marks. SettingClose must clear them when the panel goes.
    pSoundBtn = sound.get();
    pPushBtn = push.get();

    auto ok = MakeButton("Pu_Green_Bt.png", "Pu_Green_Bt_t.png", [this](eng::Ref* s) { SettingClose(s); });
    AddCaption(ok.get(), Text("ok", "OK"), 15, eng::Color3B::WHITE);
    PlaceRow({ok.get()}, width, 327, 0);

    AddMenu(panel, {sound.get(), review.get(), push.get(), ok.get()});
    bPopupOpen = true;
}

void GameHelper::SettingClose(eng::Ref* sender) {
    AdManager::getInstance()->HideMiddleAd();
    // The popup also opens in the battle scene (from its top bar), so it is
    // taken off whichever scene is running.
    if (bBattleActive && pGame) RemovePopup(pGame->GetLayer(), kTagSetting);
    if (bTitleActive && pMain != nullptr) RemovePopup(pMain, kTagSetting);
    pSoundBtn = nullptr;
    pPushBtn = nullptr;
    bPopupOpen = false;
}

void GameHelper::SoundOnOff(eng::Ref* sender) {
    if (!m_pGameHelperData) return;
    KestuCommon* common = KestuCommon::getInstance();
    GameHelperData& data = *m_pGameHelperData;
    data.bSound = !data.bSound;
    SetOffMark(pSoundBtn, !data.bSound);
    if (data.bSound) {
        common->SoundResume();
    } else {
        common->SoundPause();
    }
    SaveHelperRecord();
    // After the switch, so turning sound off makes no click.
    Click();
}

void GameHelper::PushOnOff(eng::Ref* sender) {
    Click();
    if (!m_pGameHelperData) return;
    GameHelperData& data = *m_pGameHelperData;
    // "bPush" set means notifications are off.
    data.bPush = !data.bPush;
    // Cancels what is already scheduled as soon as notifications go off; switching them on
    // schedules nothing here.
    if (data.bPush) {
        // Both reminders the game schedules: the daily one and the cool-time one
        // left over from the last time the app went to the background.
        KestuCommon::DelLocalPush(90);
        KestuCommon::DelLocalPush(1);
    }
    SetOffMark(pPushBtn, data.bPush);
    SaveHelperRecord();
}

// ---------------------------------------------------------------------------
// Select popup and the review nudge

void GameHelper::SelectPopup(eng::Node* node, const std::string& text, bool pause, eng::RefPtr<eng::MenuItem> first,
                             eng::RefPtr<eng::MenuItem> second) {
    if (!first) {
        eng::log("SelectPopup without a button: not shown");
        return;
    }
    if (!BeginModal(*this, node)) return;

    eng::Sprite* dimmer = AddPanel(node, "Black_blank.png", kTagSelect, kZPopup);
    auto box = KestuCommon::GetSprite("PopupBg.png");
    box->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
    box->setPosition(dimmer->getContentSize().width / 2,
                     dimmer->getContentSize().height / 2 - box->getContentSize().height / 2 + 60);
    dimmer->addChild(box, 0, kTagSelect);
    const float width = box->getContentSize().width;

    AddLabel(box.get(), Text("notify"), 22, 158, kDarkTitle);  // on the light message box
    AddLabel(box.get(), text, 14, 62, eng::Color3B::BLACK, eng::Size(260, 100));

    if (second) {
        PlaceRow({first.get(), second.get()}, width, 22, 3, true);
    } else {
        second = MakeButton("Pink_Btn.png", "Pink_Btn_t.png", [this](eng::Ref* s) { ClosePopup(s); });
        if (pause) second->setTag(kTagCancelPause);
        AddCaption(second.get(), Text("cancel", "Cancel"), 15, eng::Color3B::BLACK);
        PlaceRow({first.get(), second.get()}, width, 18.5f, 4, true);
    }
    AddMenu(box.get(), {first.get(), second.get()});

    bPopupOpen = true;
    if (pause) {
        MarkPausing(dimmer);
        eng::Director::getInstance()->pause();
        HideHeldField();
    }
}

// With neither scene running the host is null: no window is removed, but the popup-open flag is
// cleared and the game resumes unless the pause flag is set.
void GameHelper::ClosePopup(eng::Ref* sender) { CloseWindow(PopupHost(), sender); }

void GameHelper::ReviewNudgePopup(eng::Node* node) {
    if (!m_pGameHelperData || m_pGameHelperData->bReviewOK) return;
    // A nudge that cannot show now is not spent.
    if (bPopupOpen || node == nullptr) return;
    // Spent whichever button is pressed, cancel included. The tests above match those of
    // BeginModal, so it is not spent on a popup that gets refused.
    m_pGameHelperData->bReviewOK = true;
    auto ok = MakeButton("Violet_Btn.png", "Violet_Btn_t.png", [this](eng::Ref* s) { GoReviewFromNudge(s); });
    AddCaption(ok.get(), Text("ok", "Ok"), 15, eng::Color3B::BLACK);
    SelectPopup(node, Text("review"), false, ok, nullptr);
}

void GameHelper::GoReviewFromNudge(eng::Ref* sender) {
    GoReview(sender);
    // SelectPopup leaves closing to the caller's button; without this the dimmer would stay and
    // keep swallowing touches.
    CloseWindow(pPopupParent, sender);
}

// ---------------------------------------------------------------------------
// Toast

void GameHelper::ToastPopup(eng::Node* node, const std::string& text, float seconds) {
    // A toast is not modal: it neither tests nor sets bPopupOpen and adds no touch listener, so it
    // can appear over a popup.
    if (node == nullptr) return;
    NotePopup(*this, node);
    // One toast at a time: a new one replaces the old. It is found by tag alone because toasts are
    // not given the popup name.
    node->removeChildByTag(kTagToast);

    auto panel = KestuCommon::GetSprite("Warning_bg.png");
    panel->setPosition(eng::Director::getInstance()->getWinSize().width / 2, 600);
    node->addChild(panel, kZToast, kTagToast);
    auto label = MakeLabel(text, 14, eng::Size(380, 96));
    label->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height / 2);
    panel->addChild(label);

    const float stay = seconds > 0 ? seconds : 0.0f;
    // Panel and label each start invisible and run their own fade with equal timing, so they
    // appear and vanish together.
    for (eng::Node* part : {static_cast<eng::Node*>(panel.get()), static_cast<eng::Node*>(label.get())}) {
        part->setOpacity(0);
        auto fade = eng::Sequence::create(eng::FadeIn::create(kToastFade), eng::DelayTime::create(stay),
                                          eng::FadeOut::create(kToastFade));
        // Only the panel's sequence ends in ToastClose; the label is its child and goes with it,
        // so one call is enough.
        if (part == panel.get()) {
            fade = eng::Sequence::create(fade, eng::CallFuncN::create([this](eng::Node* n) { ToastClose(n); }));
        }
        part->runAction(fade);
    }
}

void GameHelper::ToastClose(eng::Node* sender) {
    // From the title scene as well: a faded toast left there would hold the
    // back key, which closes a toast before anything else.
    if (bBattleActive && pGame) pGame->GetLayer()->removeChildByTag(kTagToast);
    if (bTitleActive && pMain != nullptr) pMain->removeChildByTag(kTagToast);
}

// ---------------------------------------------------------------------------
// Games-service panels

namespace {

// The panel both games-service popups share, with its close button; the rest
// of its buttons go into the returned list.
eng::Sprite* AddServicePanel(eng::Node* node) {
    // Both popups share one tag, so the same removal and close code serves either. Only the panel
    // is made here; each popup adds its own buttons, the close button included.
    return AddPanel(node, "Android_Game_Popup_Bg.png", GameHelper::kTagGoogleOrCloud, kZPopup);
}

eng::RefPtr<eng::MenuItemImage> MakeCloseX(GameHelper* helper) {
    auto close = MakeButton("Popup_X.png", "Popup_X.png", [helper](eng::Ref* s) { helper->GoogleGameClose(s); });
    close->setPosition(294, 469.5f);
    return close;
}

eng::RefPtr<eng::MenuItemImage> MakeSignInButton(GameHelper* helper, const std::string& caption, float width) {
    auto signIn = MakeButton("android_login.png", "android_login.png",
                             [helper](eng::Ref* s) { helper->GoGoogleLogInOut(s); }, false);
    AddCaption(signIn.get(), caption, 12, eng::Color3B::WHITE);
    PlaceRow({signIn.get()}, width, 419, 0);
    return signIn;
}

}  // namespace

void GameHelper::GoogleGamePopup(eng::Node* node) {
    if (!BeginModal(*this, node)) return;
    eng::Sprite* panel = AddServicePanel(node);
    const float width = panel->getContentSize().width;

    // The service's mark and the game's name, centred together; a long name
    // shrinks rather than run under the close button.
    auto close = MakeCloseX(this);
    auto mark = KestuCommon::GetSprite("google_play.png");
    mark->setScale(0.5f);
    auto name = MakeLabel(Text("app_name", "Kestu Studio Game"), 17);
    // Scaling leaves the content size as it was, so the shown width has to be worked out with the
    // same 0.5.
    const float markWidth = mark->getContentSize().width * 0.5f;
    const float gap = 4;
    // Mark and name are centred on the panel, so the space up to the close button counts twice.
    // With a panel 320 wide, the close button starting at 280 and a mark shown 20 wide: 2 * (280 -
    // 4 - 160) - 20 - 4 = 208. A name 260 wide then gets scale 0.8, and the pair runs from 44 to
    // 276, one gap short of the button.
    const float room = 2 * (close->getBoundingBox().getMinX() - gap - width / 2) - markWidth - gap;
    const float nameWidth = name->getContentSize().width;
    if (nameWidth > room && room > 0) name->setScale(room / nameWidth);
    const float shownWidth = nameWidth * name->getScale();
    const float left = (width - markWidth - gap - shownWidth) / 2;
    mark->setPosition(left + markWidth / 2, 477);
    name->setPosition(left + markWidth + gap + shownWidth / 2, 477);
    panel->addChild(mark);
    panel->addChild(name);

    auto achieve = MakeButton("Android_Achieve_btn.png", "Android_Achieve_btn.png",
                              [this](eng::Ref* s) { GoAchieve(s); }, false);
    AddCaption(achieve.get(), Text("achievement", "Achievement"), 8, kServiceCaption, 10.5f);
    auto rank = MakeButton("Android_Rank_btn.png", "Android_Rank_btn.png", [this](eng::Ref* s) { GoRank(s); }, false);
    AddCaption(rank.get(), Text("leaderboard", "Leaderboard"), 8, kServiceCaption, 10.5f);
    PlaceRow({achieve.get(), rank.get()}, width, 331, 13);

    // Asked once, while building; the caption does not follow a later change.
    // CheckGoogleLoginDoingStatus therefore opens the popup anew when a sign-in ends.
    const bool signedIn = isSignInGooglePlus();
    auto signIn = MakeSignInButton(this, signedIn ? Text("logout", "Log Out") : Text("login", "Log In"), width);
    AddMenu(panel, {achieve.get(), rank.get(), signIn.get(), close.get()});
    bPopupOpen = true;
}

void GameHelper::CloudPopup(eng::Node* node) {
    if (!BeginModal(*this, node)) return;
    eng::Sprite* panel = AddServicePanel(node);
    const float width = panel->getContentSize().width;

    AddLabel(panel, Text("cloud_title", "Cloud Save"), 20, 477);

    auto save = MakeButton("Android_cloud_up_btn.png", "Android_cloud_up_btn.png",
                           [this](eng::Ref* s) { GoSaveCloud(s); }, false);
    AddCaption(save.get(), Text("save_cloud"), 9, kServiceCaption, 10.5f);
    auto load = MakeButton("Android_cloud_down_btn.png", "Android_cloud_down_btn.png",
                           [this](eng::Ref* s) { GoLoadCloud(s); }, false);
    AddCaption(load.get(), Text("load_cloud"), 9, kServiceCaption, 10.5f);
    PlaceRow({save.get(), load.get()}, width, 331, 13);

    // Shares its handler with the games-service popup, so after a sign-in begun here that popup
    // comes up, not this one.
    auto signIn = MakeSignInButton(this, isSignInGooglePlus() ? Text("logout", "Log Out") : Text("sign_in", "Sign In"), width);
    auto close = MakeCloseX(this);
    AddMenu(panel, {save.get(), load.get(), signIn.get(), close.get()});
    bPopupOpen = true;
}

void GameHelper::GoogleGameClose(eng::Ref* sender) {
    if (bBattleActive && pGame) RemovePopup(pGame->GetLayer(), kTagGoogleOrCloud);
    if (bTitleActive && pMain != nullptr) RemovePopup(pMain, kTagGoogleOrCloud);
    bPopupOpen = false;
}

// ---------------------------------------------------------------------------

bool GameHelper::CheckTagShowing(const eng::Node* node, int tag) {
    return FindPopup(node, tag) != nullptr;
}

eng::Node* GameHelper::FindPopup(const eng::Node* parent, int tag) {
    if (parent == nullptr) return nullptr;
    for (const auto& child : parent->getChildren()) {
        // The tag alone is ambiguous: a monster in slot 4 carries the same 4 as the settings
        // popup. Only direct children are searched.
        if (child->getTag() == tag && child->getName() == kPopupName) return child.get();
    }
    return nullptr;
}

void GameHelper::RemovePopup(eng::Node* parent, int tag) {
    if (eng::Node* popup = FindPopup(parent, tag)) popup->removeFromParent();
}

void GameHelper::MarkPausing(eng::Node* window) {
    if (window != nullptr) window->setUserData(kWindowPaused);
}

eng::Node* GameHelper::TopWindow(const eng::Node* parent) {
    if (parent == nullptr) return nullptr;
    const auto& children = parent->getChildren();
    // Children are kept in drawing order: the last is on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Goes by tag without the popup name, so windows not made by AddPanel count as well.
        if ((*it)->getTag() == kTagSelect) return it->get();
    }
    return nullptr;
}

void GameHelper::CloseWindow(eng::Node* parent, eng::Ref* sender) {
    eng::Node* window = nullptr;
    // Climbs from the pressed button through its menu and box until it meets a window lying
    // directly on parent. A null sender or parent skips the loop, and the top window is taken
    // instead.
    for (auto* node = dynamic_cast<eng::Node*>(sender); node != nullptr && parent != nullptr;
         node = node->getParent()) {
        if (node->getParent() == parent && node->getTag() == kTagSelect) {
            window = node;
            break;
        }
    }
    if (window == nullptr) window = TopWindow(parent);
    if (window != nullptr) window->removeFromParent();
    // Tested after the removal, so the flag stays set while another window is still stacked. A
    // null parent has no windows and clears it.
    if (TopWindow(parent) == nullptr) bPopupOpen = false;
    // Last, because HoldsGame examines the windows still on the layer and the one just closed must
    // no longer count.
    ResumeUnlessHeld();
}

bool GameHelper::HoldsGame() const {
    if (bPausePopup) return true;
    const eng::Node* host = PopupHost();
    if (host == nullptr) return false;
    for (const auto& child : host->getChildren()) {
        if (child->getTag() == kTagSelect && child->getUserData() == kWindowPaused) return true;
    }
    return false;
}

void GameHelper::ResumeUnlessHeld() const {
    if (!HoldsGame()) eng::Director::getInstance()->resume();
}

bool GameHelper::PausePopupShown() const { return FindPopup(PopupHost(), kTagPause) != nullptr; }

eng::Node* GameHelper::PopupHost() const {
    if (bBattleActive && pGame) return pGame->GetLayer();
    if (bTitleActive && pMain != nullptr) return pMain;
    return nullptr;
}
