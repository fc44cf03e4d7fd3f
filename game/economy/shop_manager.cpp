/*
 * Builds the shop list as a scrolling stack of rows, answers the buttons on those rows and pays
 * out what they give. InitData must come first, because the shop record it creates decides which
 * rows exist and the methods that need the record return early without it. ShowShopList puts up
 * the frame and MakeShopList fills it; a single row can later be redrawn by its tag without
 * rebuilding the rest. Payments follow one path: change the wallet and the flags, save everything,
 * then tell the player and redraw. The free video reward alternates between open and waiting
 * through bAdVideoOpen and the "AD_COOL" timer, which CheckCoolTime watches.
 */
#include "game/economy/shop_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/services/message_box.h"
#include "game/common/battle_scene.h"
#include "game/common/capped.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/list_blocks.h"
#include "game/economy/skill_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"
#include "game/ui/scroll_layer.h"
#include "game/ui/scroll_menu.h"

using namespace ListBlocks;

namespace {

// Node tags of the shop.
constexpr int kTagGemToDevilBlock = 95;
// Rows with a tag can be redrawn alone through m_List.Row; rows entered with INVALID_TAG change
// only when MakeShopList rebuilds the list.
constexpr int kTagAdSkipBlock = 96;
// Marks a label inside the video row's panel, not a row of the list. CheckCoolTime finds it by
// this tag to change its text.
constexpr int kTagCountDown = 98;
constexpr int kTagVideoBlock = 99;

constexpr int kShopFrameZ = 9000;
constexpr int kButtonZ = 6000;
constexpr int kFrontButtonZ = 1000;  // the video and day-7 buttons
// Added to nAdSkipCnt by one ad-skip grant.
constexpr int kAdSkipPackage = 50000;
constexpr uint8_t kUnavailableOpacity = 150;
constexpr float kSmallestDescription = 11.0f;
// The border drawn along a row's edge.
constexpr float kRowFrame = 3.0f;
// Between the odds and the button (or the notice on its edge).
constexpr float kOddsGap = 6.0f;

const eng::Color3B kBrown(71, 30, 27);
const eng::Color4B kWhiteOutline(255, 255, 255, 255);
const eng::Color4B kTealOutline(0, 83, 89, 255);

// The record may be absent, so each user in this file tests the pointer before reading it.
AdData* Ads() { return AdManager::getInstance()->GetAdData(); }

// Repaints only, so the wallet has to be changed before the call. Without a live battle scene
// there is nothing to repaint and the call does nothing.
void RefreshGem() {
    if (BattleScene* game = LiveBattle()) game->UpdateGem();
}

void RefreshDevil() {
    if (BattleScene* game = LiveBattle()) game->UpdateDevil();
}

// A take button of the panel whose left edge is at x (the default: 5 from the
// panel's right edge), vertically centred, in its own ScrollMenu.
eng::MenuItemImage* AddButton(eng::Node* panel, eng::MenuCallback callback, int tag, int z, float x = -1.0f) {
    auto item = eng::MenuItemImage::create("buy_btn.png", "buy_btn_t.png", std::move(callback));
    // If the button pictures yield no item, a blank one with an empty callback stands in, so the
    // size, tag and caption code below still has a node to work on.
    if (!item) item = eng::MenuItemImage::create("blank.png", "blank.png", eng::MenuCallback());
    const eng::Size size = item->getContentSize();
    const eng::Size panelSize = panel->getContentSize();
    item->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    // A negative x means "use the default place". On a panel 300 wide, a button 60 wide goes to
    // 300 - 60 - 5 = 235.
    item->setPosition(x < 0.0f ? panelSize.width - size.width - 5.0f : x, (panelSize.height - size.height) / 2.0f);
    item->setTag(tag);
    // The raw pointer is handed back to the caller while the menu, a child of the panel, holds the
    // item. Use it only while that panel's content stands.
    eng::MenuItemImage* node = item.get();
    auto menu = ScrollMenu::createWithItem(item);
    // With the menu at the panel's origin, the item's position is also its position in the panel.
    // The row makers rely on this when they place labels or a second button beside it.
    menu->setPosition(eng::Vec2::ZERO);
    panel->addChild(menu, z);
    return node;
}

// Black, white outline, centred and 9 to the right. Over an amount tag or a
// marker it sits at y 24, or higher where this font's box would run into it.
eng::Label* AddCaption(eng::Node* button, const std::string& text, const eng::Node* amount = nullptr) {
    const eng::Size size = button->getContentSize();
    auto caption = MakeLabel(text, 12, eng::Color3B::BLACK, eng::Vec2::ANCHOR_MIDDLE,
                             eng::Vec2(size.width / 2.0f + 9.0f, size.height / 2.0f));
    AddRim(caption.get(), kWhiteOutline, 1);
    if (amount != nullptr) {
        // The caption is anchored at its middle, so half its height is added to the top of the
        // amount. With a top of 20 and a caption 14 high this gives 27, which wins over 24; with a
        // top of 15 it gives 22 and the caption stays at 24.
        const float clear = amount->getBoundingBox().getMaxY() + caption->getContentSize().height / 2.0f;
        caption->setPositionY(std::max(24.0f, clear));
    }
    eng::Label* node = caption.get();
    button->addChild(caption, 2);
    return node;
}

// The gem icon and an amount at the bottom of a button: {icon, number}, for
// fading and for placing the caption above.
std::vector<eng::Node*> AddAmountTag(eng::Node* button, const std::string& amount) {
    auto icon = MakeSprite("Gem_icon.png", eng::Vec2::ANCHOR_BOTTOM_LEFT, eng::Vec2(22.0f, 4.0f));
    auto number = MakeLabel(amount, 11, eng::Color3B::WHITE, eng::Vec2::ANCHOR_BOTTOM_LEFT, eng::Vec2::ZERO, true);
    number->enableOutline(kTealOutline, 1);
    // Right-aligned by hand, since the anchor is on the left: on a button 80 wide a number 25 wide
    // starts at 45 and ends 10 short of the edge. The width is known only once the label exists,
    // hence the zero position above.
    number->setPosition(button->getContentSize().width - number->getContentSize().width - 10.0f, 6.0f);
    // The order matters: callers take back(), the number, as the node the caption has to clear.
    std::vector<eng::Node*> nodes = {icon.get(), number.get()};
    button->addChild(icon, 2);
    button->addChild(number, 2);
    return nodes;
}

// One blink takes a second, half of it fading in and half fading out.
eng::RefPtr<eng::RepeatForever> Blinking() {
    return eng::RepeatForever::create(eng::Sequence::create(eng::FadeIn::create(0.5f), eng::FadeOut::create(0.5f)));
}

eng::RefPtr<eng::RepeatForever> AngelFrames() {
    return eng::RepeatForever::create(
        eng::Animate::create(eng::Animation::create({"BlackAngel1.png", "BlackAngel2.png"}, 0.2f)));
}

// "Noti_icon.png" at x = 6 of a button, vertically centred, blinking.
void AddShopNotice(eng::Node* button) {
    auto notice = MakeSprite("Noti_icon.png", eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(6.0f, button->getContentSize().height / 2.0f));
    notice->setScale(0.7f);
    notice->runAction(Blinking());
    // The high z keeps the notice over the caption and the marker. It has to be a child of the
    // button, because MakeVideoBlock measures the button's children to see how far they stick out.
    button->addChild(notice, 1000);
}

// A picture and the texts beside it take turns: the picture starts hidden.
void TakeTurns(eng::Node* picture, const std::vector<eng::Node*>& texts) {
    picture->setOpacity(0);
    // Both sequences last 6 seconds and their steps match: 2 s of texts only, 1 s of crossing
    // over, 2 s of picture only, 1 s of crossing back. Changing a time in one of them without the
    // other makes the picture and the texts drift into each other.
    picture->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(2.0f), eng::FadeIn::create(1.0f), eng::DelayTime::create(2.0f), eng::FadeOut::create(1.0f))));
    for (eng::Node* text : texts) {
        text->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(2.0f),
                                                                         eng::FadeOut::create(1.0f),
                                                                         eng::DelayTime::create(2.0f),
                                                                         eng::FadeIn::create(1.0f))));
    }
}

// The panel owns the label; the returned pointer is for measuring, fading or resizing it
// afterwards.
eng::Label* AddText(eng::Node* panel, const std::string& text, float size, const eng::Color3B& color,
                    const eng::Vec2& anchor, const eng::Vec2& at) {
    auto label = MakeLabel(text, size, color, anchor, at);
    eng::Label* node = label.get();
    panel->addChild(label, 1);
    return node;
}

// A description in its 235 x 27 area, 7 right of the icon at the bottom, up
// off the row's frame so that a second line does not sit on it. A longer
// language takes the smaller of the descriptions' two sizes.
eng::Label* AddDescription(eng::Node* panel, const std::string& text, float size, float iconRight) {
    eng::Label* label = AddText(panel, text, size, kBrown, eng::Vec2::ANCHOR_BOTTOM_LEFT,
                                eng::Vec2(iconRight + 7.0f, kRowFrame));
    // The box is set before the fit, since it is what the text is fitted to. Callers pass size 12,
    // and 11 is the smaller size a long text may drop to.
    label->setDimensions(235.0f, 27.0f);
    KestuCommon::FitLabelToBox(label, KestuCommon::GetFontSize(kSmallestDescription));
    return label;
}

// The video block's button: "Get" with the notice and the video or angel
// marker while the reward is ready, else "Wait" under the time left.
void DecorateVideoButton(eng::Node* panel, eng::Node* button, bool ready) {
    // Shows one of three states: waiting, ready with a video to watch, or ready with an ad skip to
    // spend. The caller passes bAdVideoOpen as ready.
    const eng::Size size = button->getContentSize();
    if (!ready) {
        AddCaption(button, Text("ready_do", "Wait"));
        auto countDown = MakeLabel(CoolTimeManager::getInstance()->GetRemainCoolTimeStr("AD_COOL"), 12,
                                   eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE,
                                   eng::Vec2(button->getPositionX() + size.width / 2.0f,
                                             button->getPositionY() + size.height + 5.0f));
        countDown->enableOutline(kTealOutline, 1);
        // The countdown hangs on the panel rather than on the button, which is why the button's
        // position is added to its coordinates above. Being outside the button, it does not count
        // when MakeVideoBlock measures the button's children.
        panel->addChild(countDown, 2000, kTagCountDown);
        return;
    }
    AddShopNotice(button);
    const AdData* ads = Ads();
    // The caption stands above the marker at the button's foot, as over an amount tag.
    if (!ads || ads->nAdSkipCnt < 1) {
        auto video = MakeSprite("Video_icon.png", eng::Vec2::ANCHOR_MIDDLE_BOTTOM, eng::Vec2(size.width / 2.0f, 3.0f));
        const eng::Size videoSize = video->getContentSize();
        // Anchored at its middle, the badge is centred on the top right corner of the video icon.
        auto ad = MakeSprite("AD_1.png", eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(videoSize.width, videoSize.height));
        ad->setScale(0.5f);
        video->addChild(ad, 1);
        button->addChild(video, 3);
        AddCaption(button, Text("get_reward", "Get"), video.get());
        return;
    }
    // At least one ad skip is left, so the moving angel replaces the video icon to show that a
    // skip will be used.
    auto angel = MakeSprite("BlackAngel2.png", eng::Vec2::ANCHOR_MIDDLE_BOTTOM, eng::Vec2(size.width / 2.0f, 3.0f));
    angel->runAction(AngelFrames());
    button->addChild(angel, 3);
    AddCaption(button, Text("get_reward", "Get"), angel.get());
}

}  // namespace

// Created on the first call and not deleted here, so the this pointer captured by the button
// callbacks stays valid however long the buttons live.
ShopManager* ShopManager::getInstance() {
    static ShopManager* instance = new ShopManager();
    return instance;
}

// Both are defined here, where shop_data.h makes ShopData a complete type, as destroying the owned
// record requires.
ShopManager::ShopManager() = default;
ShopManager::~ShopManager() = default;

// Replaces the record, so a pointer to the earlier one must not be kept across this call. The list
// is forgotten as well and has to be shown again through ShowShopList.
void ShopManager::InitData() {
    m_pShopData = std::make_unique<ShopData>();
    m_pShopData->LoadData();
    m_List.Forget();
}

// Turns a draw from 1 to 1000 into a reward. The width of a row's range is its chance: 501 to 700
// is 200 draws, so 5 gems come up 20 % of the time. Devil and gems get 500 draws each.
// MakeVideoBlock prints these odds from its own table, so the two must be changed together.
ShopManager::VideoReward ShopManager::GetVideoReward(int r) {
    struct Row {
        // The highest draw that still gets this reward, inclusive.
        int last;
        VideoReward reward;
    };
    static constexpr Row kRows[] = {
        {50, {false, 20}}, {150, {false, 15}}, {300, {false, 10}}, {500, {false, 5}},
        {700, {true, 5}},  {850, {true, 10}},  {950, {true, 15}},  {1000, {true, 20}},
    };
    // The first row whose bound is not below r wins, so the bounds must rise. For r = 151 the rows
    // ending at 50 and 150 are passed over and the one ending at 300 gives 10 devil.
    for (const Row& row : kRows) {
        if (r <= row.last) return row.reward;
    }
    // Reached only by a draw above 1000, which gets the last row's 20 gems; a draw below 1 ends in
    // the first row instead.
    return kRows[std::size(kRows) - 1].reward;
}

// ---- the list ----

void ShopManager::ShowShopList(eng::Node* host) {
    if (!host) return;
    GameHelper* helper = Helper();
    const GameHelperData* helperData = helper->GetGameHelperData();
    // A missing helper record takes the same branch as bIdFix being false.
    if (helperData && helperData->bIdFix) {
        helper->MakeUserId();
    } else {
        helper->GetUserIdFromOS();
    }
    // A frame left from an earlier call goes first, so showing the shop twice does not stack two
    // frames.
    host->removeChildByTag(kTagShopFrame);
    auto frame = MakeSprite("Scroll_BackGround.png", eng::Vec2::ANCHOR_BOTTOM_LEFT, eng::Vec2::ZERO);
    const float visibleWidth = eng::Director::getInstance()->getVisibleSize().width;
    frame->setPositionX(visibleWidth / 2.0f - frame->getContentSize().width / 2.0f);
    host->addChild(frame, kShopFrameZ, kTagShopFrame);
    // The list must know its frame before MakeShopList runs, because that method returns at once
    // when the list is not shown and draws into m_List.Background().
    m_List.Show(host, frame.get());
    MakeShopList();
}

void ShopManager::HideShopList() { m_List.Hide(); }

void ShopManager::MakeShopList() {
    // Callers may ask for a rebuild at any time; without a record or a shown list nothing happens.
    if (!m_pShopData || !m_List.IsShown()) return;
    eng::Node* frame = m_List.Background();
    // The whole scroll is dropped and built anew, so row pointers taken before a rebuild must not
    // be used after it.
    frame->removeChildByTag(kTagScroll);
    const GameHelperData* helperData = Helper()->GetGameHelperData();

    enum class Kind { Promotion, Cloud, GemToDevil, AdSkip, FiveMonster, TenDay, Start, Video, Day7 };
    struct Entry {
        Kind kind;
        const char* picture;
        int tag;
    };
    // The order here is the order from the bottom: the promotion row lies at y 0 and the last
    // entry pushed ends up on top. The first three rows are in the list whatever the records say.
    std::vector<Entry> entries = {{Kind::Promotion, "block2.png", eng::Node::INVALID_TAG},
                                  {Kind::Cloud, "block.png", eng::Node::INVALID_TAG},
                                  {Kind::GemToDevil, "block.png", kTagGemToDevilBlock}};
    // A package leaves the list once its flag is set, which is how a rebuild after a grant removes
    // the row just taken.
    if (!m_pShopData->bVideoNo) entries.push_back({Kind::AdSkip, "block.png", kTagAdSkipBlock});
    // The five-monster row also goes when the skill manager reports the monsters open, even if the
    // package itself was not taken.
    if (!m_pShopData->bFiveMnsterPackage && !SkillManager::getInstance()->Is5MonsterOpen()) {
        entries.push_back({Kind::FiveMonster, "block2.png", eng::Node::INVALID_TAG});
    }
    if (!m_pShopData->bTenGemPackage) entries.push_back({Kind::TenDay, "block2.png", eng::Node::INVALID_TAG});
    if (!m_pShopData->bSkillPackage) entries.push_back({Kind::Start, "block2.png", eng::Node::INVALID_TAG});
    entries.push_back({Kind::Video, "block2.png", kTagVideoBlock});
    if (!helperData || !helperData->b7E) entries.push_back({Kind::Day7, "block2.png", eng::Node::INVALID_TAG});

    // Stacked from the bottom up, 2 points apart.
    auto content = eng::Layer::create();
    content->setTag(kTagContentLayer);
    // The list is given the new layer so that later Row lookups search these rows and not those of
    // the scroll removed above.
    m_List.SetContent(content.get());
    float y = 0.0f;
    eng::Size top;
    std::vector<std::pair<Kind, eng::Node*>> blocks;
    for (const Entry& entry : entries) {
        auto block = MakeSprite(entry.picture, eng::Vec2::ANCHOR_BOTTOM_LEFT, eng::Vec2::ZERO);
        top = block->getContentSize();
        // Centred in the visible part of the list, as in the other lists.
        block->setPosition((kViewWidth - top.width) / 2.0f, y);
        blocks.emplace_back(entry.kind, block.get());
        content->addChild(block, 0, entry.tag);
        // With rows 60 high, the first three start at 0, 62 and 124, and y ends at 186.
        y += top.height + 2.0f;
    }
    // The width is that of the last row made, and the height includes the 2-point gap above the
    // top row.
    content->setContentSize(eng::Size(top.width, y));

    // Filling is a second pass, done when all the rows are in place and held by the content layer,
    // so the raw pointers collected above are still good.
    for (const auto& [kind, block] : blocks) {
        switch (kind) {
            case Kind::Promotion: Cross5minBlock(block); break;
            case Kind::Cloud: MakeCloudBlock(block); break;
            case Kind::GemToDevil: MakeGemToDevilBlock(block); break;
            case Kind::AdSkip: AdSkipBlock(block); break;
            case Kind::FiveMonster: MakePackageBlock(block, kPackageFiveMonster); break;
            case Kind::TenDay: MakePackageBlock(block, kPackageTenDay); break;
            case Kind::Start: MakePackageBlock(block, kPackageStart); break;
            case Kind::Video: MakeVideoBlock(block); break;
            case Kind::Day7: MakeDay7Block(block); break;
        }
    }

    auto scroll = ScrollLayer::create();
    scroll->setAnchorPoint(eng::Vec2::ZERO);
    scroll->setPosition(eng::Vec2::ZERO);
    // The offset opens the list at its top. With a view 300 high and content 500 high it is -200:
    // the lowest 200 points lie below the view. Content shorter than the view gets a positive
    // offset and still hangs from the top.
    scroll->CreateScroll(eng::Vec2(kViewX, kViewY), eng::Size(kViewWidth, kViewHeight), content.get(),
                         content->getContentSize(), eng::ScrollView::Direction::VERTICAL,
                         eng::Vec2(0.0f, kViewHeight - content->getContentSize().height));
    Helper()->rcScrollArea = scroll->GetScrollArea();
    frame->addChild(scroll, 3000, kTagScroll);
}

void ShopManager::Cross5minBlock(eng::Node* block) {
    // The row makers accept null, so callers can pass the result of m_List.Row without testing it
    // when a row is not there.
    if (!block) return;
    eng::Node* panel = ResetBlockContent(block, "block.png");
    const float midY = panel->getContentSize().height / 2.0f;
    float x = 5.0f;
    for (int i = 1; i <= 3; ++i) {
        auto icon = MakeSprite("Cross_Icon" + std::to_string(i) + ".png", eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(x, midY));
        const eng::Size size = icon->getContentSize();
        if (i == 1) {
            auto badge = MakeSprite("AD_1.png", eng::Vec2::ANCHOR_TOP_RIGHT, eng::Vec2(size.width, size.height));
            badge->setScale(0.6f);
            icon->addChild(badge, 1);
        }
        panel->addChild(icon, 1);
        // The icons run from left to right, each starting 10 after the previous one: with icons 50
        // wide they begin at 5, 65 and 125.
        x += size.width + 10.0f;
    }
    AddCaption(AddButton(panel, [this](eng::Ref* s) { Cross5minGo(s); }, 0, kButtonZ), Text("start", "Start"));
}

void ShopManager::MakeCloudBlock(eng::Node* block) {
    if (!block) return;
    eng::Node* panel = ResetBlockContent(block, "block.png");
    const float textX = AddPortrait(panel, "Treasure_Front.png");
    AddText(panel, Text("cloud_save", "Kestu cloud_save"), 15, eng::Color3B::BLACK, eng::Vec2::ANCHOR_MIDDLE_LEFT,
            eng::Vec2(textX, panel->getContentSize().height / 2.0f));
    eng::Node* load = AddButton(panel, [this](eng::Ref* s) { CloudLoad(s); }, 0, kButtonZ);
    AddCaption(load, Text("load_cloud"));
    // The save button ends exactly where the load button begins: with load at 235 and 60 wide,
    // save starts at 175.
    const float saveX = load->getPositionX() - load->getContentSize().width;
    AddCaption(AddButton(panel, [this](eng::Ref* s) { CloudSave(s); }, 0, kButtonZ, saveX), Text("save_cloud"));
}

void ShopManager::MakeGemToDevilBlock(eng::Node* block) {
    if (!block) return;
    eng::Node* panel = ResetBlockContent(block, "block.png");
    const float textX = AddPortrait(panel, "Devil_Front.png");
    AddText(panel, Text("devil300"), 16, eng::Color3B::BLACK, eng::Vec2::ANCHOR_MIDDLE_LEFT,
            eng::Vec2(textX, panel->getContentSize().height / 2.0f));
    eng::Node* button = AddButton(panel, [this](eng::Ref* s) { TouchGemToDevil(s); }, 0, kButtonZ);
    // The amount tag is built first, as an argument, so that the caption can be placed above its
    // number. The price shown is the same constant that TouchGemToDevil tests and takes.
    AddCaption(button, Text("buy"), AddAmountTag(button, std::to_string(kExchangeGems)).back());
}

void ShopManager::AdSkipBlock(eng::Node* block) {
    if (!block || !m_pShopData) return;
    eng::Node* panel = ResetBlockContent(block, "block.png");
    const float midY = panel->getContentSize().height / 2.0f;
    const float textX = AddPortrait(panel, "AdSkip_Front.png");
    // Elsewhere in the row, offsets count from the icon's right edge, while the text starts 5
    // beyond it.
    const float iconRight = textX - 5.0f;
    auto picture = MakeSprite("PackageAd.png", eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(iconRight + 10.0f, midY));
    picture->setScale(0.7f);
    eng::Node* pictureNode = picture.get();
    panel->addChild(picture, 2);

    const AdData* ads = Ads();
    std::vector<eng::Node*> texts;
    // When Ad_Show_Ok is set the title moves up to make room for a second line; otherwise, or
    // without an ad record, it stands alone in the middle.
    if (ads && ads->Ad_Show_Ok) {
        texts.push_back(AddText(panel, Text("ad_skip"), 15, eng::Color3B::BLACK, eng::Vec2::ANCHOR_BOTTOM_LEFT,
                                eng::Vec2(textX, 25.0f)));
        texts.push_back(AddText(panel, Text("full_ad_remove"), 11, kBrown, eng::Vec2::ANCHOR_BOTTOM_LEFT,
                                eng::Vec2(iconRight + 7.0f, 5.0f)));
    } else {
        texts.push_back(AddText(panel, Text("ad_skip"), 15, eng::Color3B::BLACK, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                eng::Vec2(textX, midY)));
    }
    TakeTurns(pictureNode, texts);

    eng::Node* button = AddButton(panel, [this](eng::Ref* s) { TouchAdSkip(s); }, 0, kButtonZ);
    AddCaption(button, Text("get_reward", "Get"));
    // BuyDoneAdSkip sets bVideoNo and then redraws this row, so a row already taken is drawn
    // without the count until the rebuild removes it.
    if (m_pShopData->bVideoNo) return;
    const int skips = ads ? ads->nAdSkipCnt : 0;
    auto count = MakeLabel(std::to_string(skips), 14, kBrown, eng::Vec2::ANCHOR_BOTTOM_RIGHT,
                           eng::Vec2(button->getPositionX() - 2.0f, 1.0f));
    AddRim(count.get(), eng::Color4B(255, 255, 250, 255), 1);
    // Laid out from right to left, so a longer number pushes the angel away instead of running
    // into it. With the button at 235 and a number 20 wide, the number covers 213 to 233 and the
    // angel ends at 211.
    const float countLeft = button->getPositionX() - 2.0f - count->getContentSize().width;
    panel->addChild(count, 3);
    auto angel = MakeSprite("BlackAngel2.png", eng::Vec2::ANCHOR_BOTTOM_RIGHT, eng::Vec2(countLeft - 2.0f, 1.0f));
    // The angel moves only while there are skips left to spend.
    if (skips > 0) angel->runAction(AngelFrames());
    panel->addChild(angel, 3);
}

void ShopManager::MakePackageBlock(eng::Node* block, int kind) {
    if (!block) return;
    struct Package {
        const char* panel;
        const char* icon;
        const char* title;
        const char* desc;
    };
    static const Package kPackages[] = {
        {"block2.png", "Upgrade_Front.png", "start_package", "start_desc"},
        {"block4.png", "God_Front.png", "day10_package", "day10_desc"},
        {"block2.png", "Summon_Front.png", "five_package", "five_desc"},
    };
    // Kinds count from 1 and index the table above, so its rows must stay in the order of the
    // kPackage constants. Any other kind leaves the row as it was.
    if (kind < kPackageStart || kind > kPackageFiveMonster) return;
    const Package& p = kPackages[kind - 1];
    eng::Node* panel = ResetBlockContent(block, p.panel);
    const float textX = AddPortrait(panel, p.icon);
    const float iconRight = textX - 5.0f;
    eng::Label* title = AddText(panel, Text(p.title), 14, eng::Color3B::BLACK, eng::Vec2::ANCHOR_BOTTOM_LEFT,
                                eng::Vec2(textX, 30.0f));
    eng::Label* desc = AddDescription(panel, Text(p.desc), 12, iconRight);
    if (kind == kPackageFiveMonster) {
        auto picture = MakeSprite("PackageMonster.png", eng::Vec2::ANCHOR_MIDDLE_LEFT,
                                  eng::Vec2(iconRight + 10.0f, panel->getContentSize().height / 2.0f));
        picture->setScale(0.7f);
        // Only this package has a picture of its own, which shares the space of the title and
        // description by alternating with them.
        TakeTurns(picture.get(), {title, desc});
        panel->addChild(picture, 2);
    }
    // The kind travels as the button's tag, and BuyPackage reads it back to choose the grant.
    AddCaption(AddButton(panel, [this](eng::Ref* s) { BuyPackage(s); }, kind, kButtonZ), Text("get_reward", "Get"));
}

void ShopManager::MakeVideoBlock(eng::Node* block) {
    if (!block || !m_pShopData) return;
    eng::Node* panel = ResetBlockContent(block, "block2.png");
    const float textX = AddPortrait(panel, "Battle_Front.png");
    eng::Node* button = AddButton(panel, [this](eng::Ref* s) { TouchFreeVideoReward(s); }, 0, kFrontButtonZ);
    // The button is decorated before the odds are laid out, because the notice may reach past its
    // left edge and take room from them.
    DecorateVideoButton(panel, button, m_pShopData->bAdVideoOpen);

    // The odds: 5 %: 20, 10 %: 15, 15 %: 10, 20 %: 5, in devil and in gems,
    // ending clear of the button and of the notice on its edge.
    float clear = button->getPositionX();
    for (const auto& worn : button->getChildren())
        clear = std::min(clear, button->getPositionX() + worn->getBoundingBox().getMinX());
    // For example, with the button at 235, a notice reaching 1 past its edge and text starting at
    // 60, clear is 234 and 234 - 6 - 60 leaves 168 for the odds.
    const float room = clear - kOddsGap - textX;
    const int amounts[] = {20, 15, 10, 5};
    const struct {
        const char* icon;
        float y;
    } rows[] = {{"Devil_icon.png", 27.0f}, {"Gem_icon.png", 7.0f}};
    for (const auto& row : rows) {
        auto line = eng::Node::create();
        line->setPosition(textX, row.y);
        float x = 0.0f;
        for (size_t i = 0; i < std::size(amounts); ++i) {
            // The chance is worked out as 25 minus the amount, so 20 gives 5 % and 5 gives 20 %.
            // Each line adds up to 50 %, and the two lines together to 100 %. This holds only for
            // the amounts in this table.
            const std::string odds = std::string(i == 0 ? "" : ",") + std::to_string(25 - amounts[i]) + "%:";
            eng::Label* oddsLabel = AddText(line.get(), odds, 13, eng::Color3B::BLACK, eng::Vec2::ANCHOR_BOTTOM_LEFT,
                                            eng::Vec2(x, 0.0f));
            x += oddsLabel->getContentSize().width + 2.0f;
            auto icon = MakeSprite(row.icon, eng::Vec2::ANCHOR_BOTTOM_LEFT, eng::Vec2(x, 0.0f));
            icon->setScale(0.98f);
            // The icon's width is scaled by hand here, to match the scale set on the sprite.
            x += icon->getContentSize().width * 0.98f + 2.0f;
            line->addChild(icon, 1);
            eng::Label* amount = AddText(line.get(), std::to_string(amounts[i]), 12, kBrown,
                                         eng::Vec2::ANCHOR_BOTTOM_LEFT, eng::Vec2(x, 0.0f));
            // No gap follows the last amount, so x ends as the true width of the line.
            x += amount->getContentSize().width + (i + 1 < std::size(amounts) ? 2.0f : 0.0f);
        }
        // Lines are only ever shrunk: one 210 wide with 168 of room is scaled to 0.8, and one that
        // fits keeps its size.
        if (x > room) line->setScale(room / x);
        panel->addChild(line, 1);
    }
}

void ShopManager::MakeDay7Block(eng::Node* block) {
    const GameHelperData* helperData = Helper()->GetGameHelperData();
    if (!block || !helperData) return;
    eng::Node* panel = ResetBlockContent(block, "block2.png");
    const float textX = AddPortrait(panel, "Shop_Front.png");
    const float iconRight = textX - 5.0f;
    // Zero or less means the gift is ready, and it stays ready however many days pass until it is
    // taken.
    const int daysLeft = kDay7 - helperData->nDayCount;
    const std::string text = KestuCommon::FormatText(Text("iap_money", "Get %s Gem!"), std::to_string(kDay7Gems));

    eng::Node* button = AddButton(panel, [this](eng::Ref* s) { GetEventDay7(s); }, 0, kFrontButtonZ);
    std::vector<eng::Node*> amount = AddAmountTag(button, "+" + std::to_string(kDay7Gems));
    eng::Label* caption = AddCaption(button, Text("free", "FREE"), amount.back());
    if (daysLeft <= 0) {
        AddText(panel, text, 16, eng::Color3B::BLACK, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                eng::Vec2(textX, panel->getContentSize().height / 2.0f));
        AddShopNotice(button);
        return;
    }
    auto countDown = MakeLabel("D-" + std::to_string(daysLeft), 17, eng::Color3B::BLACK, eng::Vec2::ANCHOR_BOTTOM_LEFT,
                               eng::Vec2(textX, 28.0f), true);
    panel->addChild(countDown, 1);
    // Not yet: the gift looks unavailable.
    AddDescription(panel, text, 12, iconRight)->setOpacity(kUnavailableOpacity);
    // Only the looks change. The button can still be pressed, and GetEventDay7 then answers with a
    // message instead of the gift.
    caption->setOpacity(kUnavailableOpacity);
    for (eng::Node* node : amount) node->setOpacity(kUnavailableOpacity);
}

// ---- buttons ----

void ShopManager::Cross5minGo(eng::Ref*) {
    // The press handlers in this section ignore a press while a popup is open, before any sound or
    // change.
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    KestuCommon::OpenURL(KestuCommon::getInstance()->GetLinks().makerStoreLink);
}

void ShopManager::CloudSave(eng::Ref*) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    Helper()->SaveDataForCloud();
}

void ShopManager::CloudLoad(eng::Ref*) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    Helper()->LoadDataForCloud();
}

void ShopManager::TouchGemToDevil(eng::Ref*) {
    StatData* wallet = Wallet();
    if (Helper()->bPopupOpen || !wallet) return;
    PlayEffect("btn1.wav");
    // Tested before anything is taken, so the balance cannot go below zero; a player with exactly
    // kExchangeGems can still exchange and is left with 0.
    if (wallet->nGem < kExchangeGems) {
        ShowTuto(Text("need_gem_ori", "Gem"), TALK_TYPE_TREASURE);
        return;
    }
    wallet->nGem -= kExchangeGems;
    wallet->nDevil = AddCapped(wallet->nDevil, kExchangeGems);
    // Saved only after both balances have changed, so the store does not get the gems taken
    // without the devil given.
    WholeGame::Live()->SaveDataAll();
    RefreshGem();
    RefreshDevil();
    MakeGemToDevilBlock(m_List.Row(kTagGemToDevilBlock));
}

void ShopManager::TouchAdSkip(eng::Ref*) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    // The press leads straight to the grant; no gems are taken for it.
    BuyDoneAdSkip();
}

void ShopManager::BuyPackage(eng::Ref* sender) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    // The tag was set by MakePackageBlock. One that matches no package grants nothing.
    switch (TagOf(sender)) {
        case kPackageStart: BuyDoneSkillPackage(); break;
        case kPackageTenDay: BuyDoneTenGemPackage(); break;
        case kPackageFiveMonster: BuyDoneFiveMnsterPackage(); break;
        default: break;
    }
}

void ShopManager::TouchFreeVideoReward(eng::Ref*) {
    if (Helper()->bPopupOpen || !m_pShopData || !m_pShopData->bAdVideoOpen) return;
    // RefreshRewardVideo plays the same sound, so it is left out here when a skip is in hand and
    // would otherwise be heard twice.
    if (!HasAdSkip()) PlayEffect("btn1.wav");
    // The first callback redraws the skip count and pays the reward. The second pays nothing
    // itself; it only marks on the ad manager that the video belongs to the shop.
    PayWithVideo(
        [this] {
            AdSkipBlock(m_List.Row(kTagAdSkipBlock));
            RefreshRewardVideo();
        },
        [](AdManager* ads) { ads->m_bShopReward = true; }, TALK_TYPE_TREASURE, false);
}

void ShopManager::GetEventDay7(eng::Ref*) {
    GameHelperData* helperData = Helper()->GetGameHelperData();
    StatData* wallet = Wallet();
    // Once b7E is set, further presses do nothing, which keeps the gift to a single payment.
    if (Helper()->bPopupOpen || !helperData || !wallet || helperData->b7E) return;
    PlayEffect("btn1.wav");
    // A press before the day has come gets an explanation, and neither the wallet nor b7E is
    // touched.
    if (kDay7 - helperData->nDayCount > 0) {
        ShowTuto(Text("gem_event", "gem_event"), TALK_TYPE_GOD);
        helperData->bShopF = true;
        return;
    }
    wallet->nGem = AddCapped(wallet->nGem, kDay7Gems);
    RefreshGem();
    // Set before the save, so the stored gems and the mark that they were given go together.
    helperData->b7E = true;
    WholeGame::Live()->SaveDataAll();  // a gift given once is stored before it is shown
    ShowTuto(KestuCommon::FormatText(Text("get_gem_video", "Get %d Gem"), std::to_string(kDay7Gems)), TALK_TYPE_GOD);
    // The rebuild leaves this row out, now that b7E is set.
    if (m_List.IsShown()) MakeShopList();
}

// ---- the free video reward ----

void ShopManager::RefreshRewardVideo() {
    // Pays without testing bAdVideoOpen; TouchFreeVideoReward does that before it starts. Without
    // a wallet nothing is paid and the reward stays open.
    StatData* wallet = Wallet();
    if (!m_pShopData || !wallet) return;
    PlayEffect("btn1.wav");
    // A draw of 120, for instance, falls in 51 to 150 and pays 15 devil.
    const VideoReward reward = GetVideoReward(KestuCommon::getInstance()->GetRandom(1, 1000));
    // A reference to the balance itself, so the single addition below changes the wallet for
    // either kind.
    int& balance = reward.gems ? wallet->nGem : wallet->nDevil;
    balance = AddCapped(balance, reward.amount);
    CoolTimeManager::getInstance()->StartCoolTime("AD_COOL");
    // Closed before the save, so the new balance is not stored beside a reward that is still open.
    m_pShopData->bAdVideoOpen = false;
    WholeGame::Live()->SaveDataAll();

    GameHelper* helper = Helper();
    // The reward is already paid and saved here. Without an active battle only the message and the
    // redrawing are skipped.
    if (!helper->bBattleActive) return;
    if (BattleScene* game = helper->pGame.get()) {
        game->ShowTuto(KestuCommon::FormatText(Text(reward.gems ? "ger_reward_gem" : "ger_reward_devil", "Kestu Studio"),
                                               std::to_string(reward.amount)),
                       TALK_TYPE_GOD, false);
        if (reward.gems) {
            game->UpdateGem();
        } else {
            game->UpdateDevil();
        }
    }
    // Must follow the start of the timer and the closing of the flag, as the row now shows "Wait"
    // and the time left.
    MakeVideoBlock(m_List.Row(kTagVideoBlock));
    if (BattleScene* game = helper->pGame.get()) game->MakeMainBtn();
}

void ShopManager::CheckCoolTime() {
    if (!m_pShopData) return;
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    // While the timer runs only the label's text changes, which spares a rebuild of the row on
    // each check. The label is there only if the row is shown and was drawn in its waiting state.
    if (!cool->CheckCoolTimeDone("AD_COOL")) {
        eng::Node* panel = m_List.RowContent(kTagVideoBlock);
        if (auto* countDown = panel ? panel->getChildByTag<eng::Label>(kTagCountDown) : nullptr) {
            countDown->setString(cool->GetRemainCoolTimeStr("AD_COOL"));
        }
        return;
    }
    // Everything below runs once per wait, at the moment the reward opens; later checks stop here.
    if (m_pShopData->bAdVideoOpen) return;
    m_pShopData->bAdVideoOpen = true;
    MakeVideoBlock(m_List.Row(kTagVideoBlock));
    GameHelper* helper = Helper();
    BattleScene* game = helper->bBattleActive ? helper->pGame.get() : nullptr;
    if (!game) return;
    game->MakeMainBtn();
    GameHelperData* guides = helper->GetGameHelperData();
    // The hint about the video reward is given once. If a popup is in the way it is not retried on
    // the next check, since bAdVideoOpen is already set; it waits until the reward opens again
    // after another wait.
    if (!guides || guides->bFirstAdReward || helper->bPopupOpen) return;
    // At least one of these five flags must be set before the hint is shown.
    if (guides->bFirstup || guides->bFirstsu || guides->bFirsttr || guides->bFirstmi || guides->bFirstsh) {
        guides->bFirstAdReward = true;
        game->ShowTuto(Text("tuto_ad", "tuto_ad"), TALK_TYPE_GOD, false);
    }
}

// ---- grants ----

void ShopManager::TurnAdsOff() { AdManager::getInstance()->TurnOffAds(); }

// Callers must finish their changes to the wallet and the records before this call, since it does
// the saving for them.
void ShopManager::ShowGrantMessage(const std::string& text, int talker) {
    // A grant is paid once: it reaches the store before the player hears of it.
    WholeGame::Live()->SaveDataAll();
    if (BattleScene* game = LiveBattle()) {
        game->ShowTuto(text, static_cast<TALK_TYPE>(talker), false);
        return;
    }
    // Outside a battle there is no scene to speak through, so the text goes into a message box.
    eng::messageBox(text, Text("notify"));
}

// Comes last in each grant, when the flags are set, so the rebuilt list no longer offers what was
// just taken.
void ShopManager::AfterGrant() {
    if (m_List.IsShown()) MakeShopList();
}

void ShopManager::BuyDoneSkillPackage() {
    StatData* wallet = Wallet();
    // Checked before the first change, so a grant is made whole or not at all. The other grants
    // begin in the same way.
    if (!m_pShopData || !wallet) return;
    TurnAdsOff();
    m_pShopData->bSkillPackage = true;
    wallet->nGem = AddCapped(wallet->nGem, 200);
    RefreshGem();
    ShowGrantMessage(Text("start_done"), TALK_TYPE_MAN);
    AfterGrant();
}

void ShopManager::BuyDoneTenGemPackage() {
    StatData* wallet = Wallet();
    if (!m_pShopData || !wallet) return;
    TurnAdsOff();
    m_pShopData->bTenGemPackage = true;
    // The grant itself counts as the first step: it pays 123 gems and 123 devil now, and the
    // message below shows step 1.
    m_pShopData->nTenGemCnt = 1;
    wallet->nGem = AddCapped(wallet->nGem, 123);
    wallet->nDevil = AddCapped(wallet->nDevil, 123);
    RefreshGem();
    RefreshDevil();
    ShowGrantMessage(KestuCommon::FormatText(Text("day10_reward", "%d Step"), std::to_string(m_pShopData->nTenGemCnt)),
                     TALK_TYPE_GOD);
    AfterGrant();
}

void ShopManager::BuyDoneFiveMnsterPackage() {
    StatData* wallet = Wallet();
    if (!m_pShopData || !wallet) return;
    TurnAdsOff();
    m_pShopData->bFiveMnsterPackage = true;
    // Opens the monsters along with setting the package flag; either of the two is enough to keep
    // the row out of the list.
    SkillManager::getInstance()->Open5MonsterByShop();
    wallet->nGem = AddCapped(wallet->nGem, 700);
    RefreshGem();
    ShowGrantMessage(Text("five_done"), TALK_TYPE_SUMMON);
    AfterGrant();
}

void ShopManager::BuyDoneAdSkip() {
    AdData* ads = Ads();
    if (!m_pShopData || !ads) return;
    TurnAdsOff();
    // Added to the skips still left, not put in their place: 3 become 50003, as far as the cap
    // allows.
    ads->nAdSkipCnt = AddCapped(ads->nAdSkipCnt, kAdSkipPackage);
    m_pShopData->bVideoNo = true;
    // Both rows depend on what has just changed: the skip row drops its count because bVideoNo is
    // set, and a ready video button swaps its video icon for the angel because skips are now
    // available.
    AdSkipBlock(m_List.Row(kTagAdSkipBlock));
    MakeVideoBlock(m_List.Row(kTagVideoBlock));
    RefreshGem();
    ShowGrantMessage(Text("add_skip"), TALK_TYPE_SUMMON);
    AfterGrant();
}
