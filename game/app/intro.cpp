/*
 * Runs the launch as a chain on one layer, each step starting the next through a one-shot timer or
 * the callback at the end of an action. ShowCompanyLogo leads to ScheduleNext, on the guide day by
 * way of GuideData, and ScheduleNext sets a single timer for a consent panel or the title card. A
 * panel sets no timer, so the chain rests there until an answer calls GoMainScene directly. The
 * logo backdrop has to exist before the credit or the notice is added, because both hang from it.
 * Answers go into the GameHelper record, and bPopupOpen stays set while a panel is up.
 */
#include "game/app/intro.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "game/app/main_scene.h"
#include "game/app/scene_art.h"
#include "game/common/kestu_common.h"
#include "game/common/scene_factory.h"
#include "game/online/ad_manager.h"
#include "game/online/server_helper.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"

namespace {

// The logo's two fades and its hold add up to the wait ScheduleNext picks: 0.5 + 2 + 0.5 = 3 s for
// a player with fewer than two games, 0.5 + 1 + 0.5 = 2 s for others. Change one side and the
// other has to follow, or the next step cuts into the logo or leaves an empty backdrop.
constexpr float kLogoFade = 0.5f;
constexpr float kNextWait = 3.0f;
constexpr float kTitleFade = 1.0f;
constexpr float kTitleHold = 1.5f;
constexpr float kWalkFrame = 0.2f;
constexpr float kCharacterScale = 1.3f;
constexpr float kCreditY = 20.0f;
constexpr float kConsentGap = 20.0f;
constexpr int kTimerReminder = 1;

const char* const kPanelFont = "NotoSans-Bold.ttf";
const eng::Color4B kHeadingColour(90, 45, 5, 255);
// A consent button's caption, and the size no caption goes below to fit its box.
constexpr int kTagCaption = 1;
constexpr float kSmallestCaption = 10.0f;

// Can be null, so callers test it and carry on without the record.
GameHelperData* Data() { return GameHelper::getInstance()->GetGameHelperData(); }
// A missing record counts as 0 games, which gives the longer logo and the log-in offer of a
// first-time player.
int GameCount() { return Data() != nullptr ? Data()->nGameCount : 0; }

void PlayButton() { KestuCommon::getInstance()->PlayEffect("btn.wav"); }

// The returned pointer does not own the label; the parent's reference keeps it alive, so it is
// good only as long as the parent holds it.
eng::Label* AddLabel(eng::Node* parent, const std::string& text, const std::string& font, float size,
                     const eng::Size& box = eng::Size::ZERO,
                     eng::TextHAlignment hAlign = eng::TextHAlignment::CENTER,
                     eng::TextVAlignment vAlign = eng::TextVAlignment::CENTER) {
    auto label = KestuCommon::LabelSystemOrTTF(text, font, size, box, hAlign, vAlign);
    parent->addChild(label);
    return label.get();
}

// Bottom at y, horizontally centred on the parent.
void CentreAt(eng::Node* node, float y) {
    // The node must already have a parent, since the width comes from it. The middle-bottom anchor
    // makes y the lower edge whatever the node's height.
    node->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_BOTTOM);
    node->setPosition(node->getParent()->getContentSize().width / 2, y);
}

// Transparent, then in, hold and out.
eng::RefPtr<eng::Sequence> FadeInHoldOut(float fade, float hold) {
    // Lasts twice the fade plus the hold. Callers set the node's opacity to 0 themselves, so that
    // it does not show before the action's first step.
    return eng::Sequence::create(eng::FadeIn::create(fade), eng::DelayTime::create(hold), eng::FadeOut::create(fade));
}

// A consent-panel button with its caption in the middle.
eng::RefPtr<eng::MenuItemImage> MakeButton(const std::string& picture, const std::string& pressed,
                                           const std::string& caption, const std::string& font, float size,
                                           eng::MenuCallback callback, const eng::Size& box = eng::Size::ZERO) {
    // The callback is passed by copy here because the blank fallback below may need it again.
    auto item = eng::MenuItemImage::create(picture, pressed, callback);
    // A missing picture still leaves a working button.
    if (!item) item = eng::MenuItemImage::create("blank.png", "blank.png", callback);
    // PlacePair and PlaceCentred work out left edges, which is right only with this anchor.
    item->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    eng::Label* label = AddLabel(item.get(), caption, font, size, box);
    // FitCaptions finds the caption by this tag; a button without it is passed over.
    label->setTag(kTagCaption);
    label->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
    return item;
}

// Boxed captions keep to their own line breaks: one that would wrap a line
// further (a wider font than the panel was drawn for) steps down in size, and
// the others follow so that they read alike.
void FitCaptions(const std::vector<eng::Node*>& buttons) {
    // Zero means no caption has been measured yet.
    float size = 0;
    for (eng::Node* button : buttons) {
        auto* label = button->getChildByTag<eng::Label>(kTagCaption);
        if (label == nullptr) continue;
        const std::string& text = label->getString();
        const size_t lines = 1 + std::count(text.begin(), text.end(), '\n');
        // A caption with one line break may take 2 lines. If it wraps to 3 at size 16 it is tried
        // at 15, 14 and so on until it is back to 2 or has reached 10, where it stays even if it
        // still wraps.
        while (label->getLines().size() > lines && label->getFontSize() > kSmallestCaption)
            label->setFontSize(label->getFontSize() - 1);
        size = size > 0 ? std::min(size, label->getFontSize()) : label->getFontSize();
    }
    // A second pass is needed because a later caption can turn out smaller than those already
    // measured. With no caption at all the size stays 0, but then there is no label to set it on.
    for (eng::Node* button : buttons) {
        if (auto* label = button->getChildByTag<eng::Label>(kTagCaption)) label->setFontSize(size);
    }
}

// Two buttons side by side, 20 apart, the pair centred on the panel.
void PlacePair(eng::Node* left, eng::Node* right, float panelWidth, float y) {
    // On a panel 301 wide with two buttons of 120, the rest is 301 - 260 = 41, half of it 20.5,
    // cut to 20. The left button starts at 20 and the right one at 20 + 120 + 20 = 160. Cutting
    // the fraction keeps the left edge on a whole unit.
    const float lw = left->getContentSize().width;
    const float x = std::trunc((panelWidth - (lw + kConsentGap + right->getContentSize().width)) / 2);
    left->setPosition(x, y);
    right->setPosition(x + lw + kConsentGap, y);
}

void PlaceCentred(eng::Node* button, float panelWidth, float y) {
    button->setPosition(std::trunc((panelWidth - button->getContentSize().width) / 2), y);
}

// The heading of either panel, its top 18 below the panel's top.
void AddHeading(eng::Node* panel, const std::string& text) {
    eng::Label* heading = AddLabel(panel, text, KestuCommon::GetFont(), 18);
    heading->setTextColor(kHeadingColour);  // dark, like the notice, on the light panel
    heading->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_TOP);
    heading->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height - 18);
}

// The menu sits at the panel's origin, so the positions given to the buttons are panel
// coordinates. It also takes over holding the buttons once the caller's references go.
void AddPanelMenu(eng::Node* panel, const std::vector<eng::RefPtr<eng::MenuItem>>& items) {
    auto menu = eng::Menu::createWithArray(items);
    menu->setPosition(eng::Vec2::ZERO);
    panel->addChild(menu);
}

}  // namespace

eng::RefPtr<eng::Scene> Intro::createScene() { return SceneWithLayer<Intro>(); }

eng::RefPtr<Intro> Intro::create() { return eng::make<Intro>(); }

bool Intro::init() {
    if (!eng::Layer::init()) return false;
    GameHelper* helper = GameHelper::getInstance();
    // Before the logo's server request: a request made without an id would
    // invent one of its own and this first id would never be made.
    helper->SetTempID();
    ShowCompanyLogo();
    helper->bBattleActive = false;
    return true;
}

// ---------------------------------------------------------------------------
// Regions

bool Intro::IsKoreanPlayer() { return KestuCommon::IsKoreanLanguage() || KestuCommon::GetISOCountry() == "KR"; }

bool Intro::IsEuPlayer() {
    // The EU members and the UK.
    static const std::set<std::string> kCountries = {
        "AT", "BE", "HR", "BG", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
        "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB",
    };
    // The match is exact: an empty, unknown or lower-case country code counts as outside the list,
    // and that player sees no EU panel.
    return kCountries.count(KestuCommon::GetISOCountry()) > 0;
}

// Each path sets exactly one timer, so one launch cannot open both a panel and the title card.
void Intro::ScheduleNext(bool afterGuide) {
    const GameHelperData* data = Data();
    const int games = GameCount();
    // A player with a few games behind them waits less after the logo.
    const float afterLogo = games < 2 ? kNextWait : 2.0f;
    // Tested before the EU, so a device set to Korean inside an EU country gets the Korean panel
    // alone.
    if (IsKoreanPlayer()) {
        if (data != nullptr && data->bKR_P) {
            scheduleOnce([this](float dt) { GoMainScene(dt); }, kNextWait, "GoMainScene");
        } else {
            // Without a record the question counts as unanswered and the panel shows.
            scheduleOnce([this](float dt) { MakeKRPopup(dt); }, kNextWait, "MakeKRPopup");
        }
        return;
    }
    // The notice needs reading time, so it stays 4 s where the logo alone gets 2 or 3.
    float wait = afterGuide ? 4.0f : afterLogo;
    if (IsEuPlayer()) {
        if (data == nullptr || !data->bGDPR_P) {
            scheduleOnce([this](float dt) { MakeGDPRPopup(dt); }, kNextWait, "MakeGDPRPopup");
            return;
        }
        // An EU player who has already answered and has more than 10 games behind them waits 3 s
        // after the notice instead of 4; at exactly 10 it is still 4.
        if (afterGuide) wait = games > 10 ? kNextWait : 4.0f;
    }
    scheduleOnce([this](float dt) { GoMainScene(dt); }, wait, "GoMainScene");
}

// ---------------------------------------------------------------------------
// Logo and data guide

void Intro::StartLaunchChecks() {
    KestuCommon::DelLocalPush(kTimerReminder);
    ServerHelper::getInstance()->GetCurrentServerTime();
    AdManager::getInstance()->SetFullAdForGame(false);
}

eng::Label* Intro::AddSoundCredit() {
    // The second argument is the text used when the key has no entry; the link fills its %s.
    const std::string text = KestuCommon::FormatText(KestuCommon::GetStringFromKey("sound_by", "Sound By : %s"),
                                                     KestuCommon::getInstance()->GetLinks().soundCreditLink);
    eng::Label* credit = AddLabel(m_pLogoBg, text, KestuCommon::GetFont(), KestuCommon::GetFontSize(14));
    credit->setTextColor(eng::Color4B::BLACK);
    // AddLabel adds at the default depth; 1 lifts the credit over the children left there.
    m_pLogoBg->reorderChild(credit, 1);
    CentreAt(credit, kCreditY);
    return credit;
}

void Intro::ShowCompanyLogo() {
    KestuCommon::getInstance()->PlayBackGround("main.mp3", true);
    // Comes before anything else is drawn: the logo, the credit and the notice all take their
    // parent and their centre from this sprite.
    m_pLogoBg = SceneArt::AddSprite(this, "White_Bg.png", eng::Vec2::ZERO, 0);

    auto logo = KestuCommon::GetSprite("Logo.png");
    logo->setPosition(m_pLogoBg->getContentSize().width / 2, m_pLogoBg->getContentSize().height / 2);
    logo->setOpacity(0);
    m_pLogoBg->addChild(logo);

    const GameHelperData* data = Data();
    // On the guide day neither the credit nor the launch checks start here; GuideData does both.
    // Its 2 s delay is the logo's whole run, 0.5 + 1 + 0.5, so the notice comes up on a cleared
    // backdrop.
    if (data != nullptr && data->nDayCount == kGuideDay) {
        logo->runAction(FadeInHoldOut(kLogoFade, 1.0f));
        scheduleOnce([this](float dt) { GuideData(dt); }, 2.0f, "GuideData");
        return;
    }

    StartLaunchChecks();
    // The test is the counterpart of the one in ScheduleNext: 0 or 1 games hold for 2 s, from 2
    // games on for 1 s.
    const float hold = GameCount() > 1 ? 1.0f : 2.0f;
    logo->runAction(FadeInHoldOut(kLogoFade, hold));
    // The credit is visible from the start and fades out together with the logo, after 0.5 s plus
    // the hold.
    AddSoundCredit()->runAction(
        eng::Sequence::create(eng::DelayTime::create(kLogoFade + hold), eng::FadeOut::create(kLogoFade)));
    ScheduleNext(false);
}

void Intro::GuideData(float dt) {
    StartLaunchChecks();

    eng::Label* heading = AddLabel(m_pLogoBg, KestuCommon::GetStringFromKey("notify", "NOTIFY"),
                                   KestuCommon::GetFont(), KestuCommon::GetFontSize(40));
    heading->setTextColor(eng::Color4B(150, 0, 0, 255));
    m_pLogoBg->reorderChild(heading, 1);
    CentreAt(heading, 520);

    // The box is 450 high and stands at 50, so the text hangs down from 500, 20 below the
    // heading's lower edge at 520. The text is aligned to the top, so a short notice stays next to
    // its heading.
    eng::Label* notice = AddLabel(m_pLogoBg, KestuCommon::GetStringFromKey("data_guide", "data_guide"),
                                  KestuCommon::GetFont(), KestuCommon::GetFontSize(20), eng::Size(350, 450),
                                  eng::TextHAlignment::CENTER, eng::TextVAlignment::TOP);
    notice->setLineSpacing(5);
    notice->setTextColor(eng::Color4B::BLACK);
    m_pLogoBg->reorderChild(notice, 1);
    CentreAt(notice, 50);

    auto summoner = KestuCommon::GetSprite(SceneArt::SummonerWalkFrames().front());
    summoner->setScale(kCharacterScale);
    // The depth is 1000 less the figure's y, the rule the title screen uses for its figures. At
    // 880 the summoner stands in front of the notice, which is at 1.
    m_pLogoBg->addChild(summoner, 1000 - 120);
    CentreAt(summoner.get(), 120);
    SceneArt::LoopFrames(summoner.get(), SceneArt::SummonerWalkFrames(), kWalkFrame);

    // This credit gets no fade and stays with the notice until the next step covers it.
    AddSoundCredit();
    ScheduleNext(true);
}

// ---------------------------------------------------------------------------
// Consent panels

eng::Sprite* Intro::MakeConsentPanel(int backdropZ) {
    KestuCommon::getInstance()->PlayEffect("change_direct.mp3");
    // Together with the removal by tag below, this leaves one backdrop and one panel even when a
    // panel is built twice.
    if (m_pConsentBackdrop != nullptr) m_pConsentBackdrop->removeFromParent();
    // One plain node carries all the scenery, so removing it clears the whole backdrop in one
    // call.
    auto backdrop = eng::Node::create();
    addChild(backdrop, backdropZ);
    m_pConsentBackdrop = backdrop.get();
    SceneArt::AddScenery(m_pConsentBackdrop, 0, 0);

    eng::Director* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    // The panel is a child of the layer and not of the backdrop, so it has to be removed
    // separately, here and in CloseConsent.
    removeChildByTag(kTagConsentPanel);
    auto panel = KestuCommon::GetSprite("GDPR_P.png");
    // Centred on the visible area and not on the layer, so it stays in the middle when the screen
    // shows only part of the design space.
    panel->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    addChild(panel, kZConsentPanel, kTagConsentPanel);
    return panel.get();
}

void Intro::MakeGDPRPopup(float dt) {
    eng::Sprite* panel = MakeConsentPanel(kZEuBackdrop);
    const float width = panel->getContentSize().width;
    AddHeading(panel, KestuCommon::GetStringFromKey("notify", "Notify"));

    eng::Label* notice = AddLabel(panel,
                                  "This game uses SDK that is provided by the companies that are listed below.\n"
                                  "The SDK collect Game's data and user(device) information.\n"
                                  "For more detail on the compay's policy, please see the note below.",
                                  kPanelFont, 11, eng::Size(254, 120));
    notice->setTextColor(eng::Color4B(135, 65, 8, 255));
    // The notice fills 155 to 275. The link rows stand below it at 120 and 77 and the answers at
    // 21, so a taller box has to grow upwards.
    CentreAt(notice, 155);

    // The handler is copied into each button's callback because the callback runs long after this
    // function has returned. The layer is held by plain pointer, which works because the buttons
    // are its descendants.
    auto link = [this](const std::string& caption, void (Intro::*handler)(eng::Ref*)) {
        return MakeButton("Company_Bt.png", "Company_Bt_t.png", caption, kPanelFont, 12,
                          [this, handler](eng::Ref* s) { (this->*handler)(s); });
    };
    auto applovin = link("AppLovin", &Intro::GoApplovin);
    auto mobvista = link("Mobvista", &Intro::GoMobvistar);
    auto unity = link("UnityAds", &Intro::GoUnityAds);
    auto admob = link("Google Ads", &Intro::GoAdmobAds);
    PlacePair(applovin.get(), mobvista.get(), width, 120);
    PlacePair(unity.get(), admob.get(), width, 77);

    auto agree = MakeButton("Agree_Btn.png", "Agree_Btn_t.png", "Agree", kPanelFont, 16,
                            [this](eng::Ref* s) { Agree(s); });
    auto disagree = MakeButton("Disagree_Btn.png", "Disagree_Btn_t.png", "Disagree", kPanelFont, 16,
                               [this](eng::Ref* s) { DisAgree(s); });
    PlacePair(agree.get(), disagree.get(), width, 21);

    AddPanelMenu(panel, {applovin, mobvista, unity, admob, agree, disagree});
    // Has to be cleared again when the panel closes: the title screen's start and log-in buttons
    // ignore taps while it is set.
    GameHelper::getInstance()->bPopupOpen = true;
}

void Intro::MakeKRPopup(float dt) {
    eng::Sprite* panel = MakeConsentPanel(kZKrBackdrop);
    const float width = panel->getContentSize().width;
    const std::string font = KestuCommon::GetFont();
    AddHeading(panel, "게임이용약관");

    // A fixed box makes long captions wrap inside the button picture, which is what FitCaptions
    // then measures.
    const eng::Size captionBox(230, 55);
    auto service = MakeButton("KrService_Bt.png", "KrService_Bt_t.png",
                              "(필수)케스투스튜디오 서비스 이용 약관\n(터치하면 확인 가능합니다.)", font, 16,
                              [this](eng::Ref* s) { GoService(s); }, captionBox);
    auto privacy = MakeButton("KrService_Bt.png", "KrService_Bt_t.png",
                              "(필수)개인정보 수집 및 이용안내\n(터치하면 확인 가능합니다.)", font, 16,
                              [this](eng::Ref* s) { GoPrivacy(s); }, captionBox);
    // The agree button is left out: its caption has no box, so it has no width to wrap at.
    FitCaptions({service.get(), privacy.get()});
    PlaceCentred(service.get(), width, 185);
    PlaceCentred(privacy.get(), width, 88);

    // There is no refusing button; the launch goes on from this panel only through this one.
    auto agree = MakeButton("Agree_Kr_Btn.png", "Agree_Kr_Btn_t.png", "모두 동의하고 시작", font, 16,
                            [this](eng::Ref* s) { KrAgree(s); });
    PlaceCentred(agree.get(), width, 21);

    AddPanelMenu(panel, {service, privacy, agree});
    GameHelper::getInstance()->bPopupOpen = true;
}

void Intro::CloseConsent() {
    PlayButton();
    GameHelper::getInstance()->bPopupOpen = false;
    removeChildByTag(kTagConsentPanel);
    // The EU backdrop lies over the title card that comes next.
    if (m_pConsentBackdrop != nullptr) m_pConsentBackdrop->removeFromParent();
    // The node is gone with its parent's reference, and MakeConsentPanel would otherwise call into
    // it.
    m_pConsentBackdrop = nullptr;
}

void Intro::AnswerEu(bool agreed) {
    CloseConsent();
    // Without a record the answer is not kept, but the launch still goes on.
    if (GameHelperData* data = Data()) {
        data->bData_Ok = agreed;
        // Either answer closes the question for good.
        data->bGDPR_P = true;
    }
    // Called after the record is filled in, since the call itself carries no answer.
    GameHelper::getInstance()->SetDataOk();
    // Called directly and not through a timer; the argument is unused.
    GoMainScene(0);
}

void Intro::Agree(eng::Ref* sender) { AnswerEu(true); }

void Intro::DisAgree(eng::Ref* sender) { AnswerEu(false); }

void Intro::KrAgree(eng::Ref* sender) {
    CloseConsent();
    if (GameHelperData* data = Data()) data->bKR_P = true;
    GoMainScene(0);
}

void Intro::OpenLink(const std::string& link) {
    PlayButton();
    KestuCommon::OpenURL(link);
}

void Intro::GoApplovin(eng::Ref*) { OpenLink(KestuCommon::getInstance()->GetLinks().applovinLink); }
void Intro::GoMobvistar(eng::Ref*) { OpenLink(KestuCommon::getInstance()->GetLinks().mobvistaLink); }
void Intro::GoUnityAds(eng::Ref*) { OpenLink(KestuCommon::getInstance()->GetLinks().unityAdsLink); }
void Intro::GoAdmobAds(eng::Ref*) { OpenLink(KestuCommon::getInstance()->GetLinks().admobLink); }
void Intro::GoService(eng::Ref*) { OpenLink(KestuCommon::getInstance()->GetLinks().serviceTermsLink); }
void Intro::GoPrivacy(eng::Ref*) { OpenLink(KestuCommon::getInstance()->GetLinks().privacyNoticeLink); }

// ---------------------------------------------------------------------------
// Title card and hand-over

void Intro::GoMainScene(float dt) {
    // At 7000 the card covers the logo backdrop at 0, and it would cover a Korean backdrop at 5000
    // too.
    eng::Sprite* bg = SceneArt::AddSprite(this, "main_intro_bg.png", eng::Vec2::ZERO, kZTitleCard);
    SceneArt::AddStars(this, kZTitleCardStars);

    const eng::Size& size = bg->getContentSize();
    eng::Sprite* title = SceneArt::AddSprite(bg, "Title.png", eng::Vec2::ZERO, 0);
    // For a card 700 high and a title 200 high this gives 350 - 100 + 80 = 330.
    title->setPosition(7, size.height / 2 - title->getContentSize().height / 2 + 80);
    title->setOpacity(0);
    title->runAction(FadeInHoldOut(kTitleFade, kTitleHold));

    eng::Label* name = AddLabel(bg, KestuCommon::GetStringFromKey("title_name", "title_name"), KestuCommon::GetFont(),
                                KestuCommon::GetFontSize(29));
    name->enableOutline(eng::Color4B::BLACK, 3);
    CentreAt(name, 240);
    name->setOpacity(0);
    // The name runs the same 1 + 1.5 + 1 s as the title, and the callback follows its fade-out, so
    // the scene changes after 3.5 s with both already gone.
    name->runAction(eng::Sequence::create(FadeInHoldOut(kTitleFade, kTitleHold),
                                          eng::CallFuncN::create([this](eng::Node* n) { GoMainSceneReal(n); })));
}

void Intro::GoMainSceneReal(eng::Node* sender) {
    // Creating the title scene runs Main::init, which registers the new layer as pMain. The log-in
    // below has to come after it to be given that layer.
    eng::Director::getInstance()->replaceScene(Main::createScene());
    GameHelper* helper = GameHelper::getInstance();
    // The count goes up when a battle opens and does not wrap back to 0, so the offer comes at
    // each launch until the first battle.
    if (GameCount() == 0) helper->GoogleLogIn(helper->pMain, false);
}
