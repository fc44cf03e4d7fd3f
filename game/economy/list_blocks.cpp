/*
 * Builds the rows, buttons and scroll lists of the deck, and runs the shared steps for paying with
 * a video and entering a special game. A list goes up from the outside in: AddListBackground, then
 * BuildBlockList with one empty slot per row, then ResetBlockContent for a row's content, on which
 * portraits, labels and buttons are placed. Nodes returned as raw pointers are owned by their
 * parent and last only as long as it keeps them. Child tags are how rows, contents and countdown
 * labels are found again later.
 */
#include "game/economy/list_blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/action.h"
#include "game/common/kestu_common.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/stat_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/ui/game_helper.h"
#include "game/ui/scroll_layer.h"
#include "game/ui/scroll_menu.h"

namespace ListBlocks {

namespace {

// Every row button shows this picture while pressed; one that rests on it is inert.
const char* const kPressedButton = "buy_btn_t.png";
// Inert buttons are darkened with their texts to 150 of 255, the strength at
// which the lists show what the player cannot use yet, so one never passes
// for a button being pressed.
constexpr unsigned kInertShade = 150;

// Scales each channel by 150/255, so 200 becomes 117. Each call darkens the current colour
// further, so a node should get it once. Cascading is switched on because the button's texts are
// added as children after this.
void ShadeInert(eng::Node* node) {
    const eng::Color3B c = node->getColor();
    const auto shade = [](uint8_t v) { return static_cast<uint8_t>(v * kInertShade / 255); };
    node->setColor(eng::Color3B(shade(c.r), shade(c.g), shade(c.b)));
    node->setCascadeColorEnabled(true);
}

}  // namespace

// With no default the key itself becomes the fallback text, so Text("busy") shows "busy" when the
// host has none.
std::string Text(const std::string& key, const std::string& defaultText) {
    return KestuCommon::GetStringFromKey(key, defaultText.empty() ? key : defaultText);
}

std::string LevelText(int level) { return KestuCommon::FormatText(Text("level_short", "Lv.%d"), std::to_string(level)); }

GameHelper* Helper() { return GameHelper::getInstance(); }

BattleScene* LiveBattle() { return Helper()->pGame.get(); }

// Stricter than LiveBattle: a battle scene that exists but is not marked active gives null here.
BattleScene* ActiveBattle() { return Helper()->bBattleActive ? Helper()->pGame.get() : nullptr; }

GameLogicData* LogicData() { return GameLogicManager::getInstance()->GetGameLogicData(); }

StatData* Wallet() { return StatManager::getInstance()->GetStatData(); }

void PlayEffect(const char* file) { KestuCommon::getInstance()->PlayEffect(file); }

void ShowTuto(const std::string& text, TALK_TYPE talker) {
    if (BattleScene* game = LiveBattle()) game->ShowTuto(text, talker, false);
}

// A sender that is null or not a node gives 0, the same answer as a button tagged 0, so rows that
// must be told apart need other tags.
int TagOf(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : 0;
}

// Takes a design size and passes it through GetFontSize here; a caller that scales it first would
// scale it twice.
eng::RefPtr<eng::Label> MakeLabel(const std::string& text, float size, const eng::Color3B& color,
                                  const eng::Vec2& anchor, const eng::Vec2& position, bool forNumber) {
    const std::string font = forNumber ? KestuCommon::GetFontForNumber() : KestuCommon::GetFont();
    auto label = KestuCommon::LabelSystemOrTTF(text, font, KestuCommon::GetFontSize(size), eng::Size::ZERO,
                                               eng::TextHAlignment::LEFT, eng::TextVAlignment::CENTER);
    label->setColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

// Moves the node's colour into the text colour and leaves the node white, so the rim is not tinted
// by it: text 200 under node 150 becomes 117. Set the label's colour before this call, because a
// later setColor would act on the rim as well. A second call leaves the text colour as it is, the
// node being white by then.
void AddRim(eng::Label* label, const eng::Color4B& rim, int width) {
    const eng::Color3B node = label->getColor();
    const eng::Color4B text = label->getTextColor();
    label->setTextColor(eng::Color4B(static_cast<uint8_t>(text.r * node.r / 255), static_cast<uint8_t>(text.g * node.g / 255),
                                     static_cast<uint8_t>(text.b * node.b / 255), text.a));
    label->setColor(eng::Color3B::WHITE);
    label->enableOutline(rim, width);
}

eng::RefPtr<eng::Sprite> MakeSprite(const std::string& picture, const eng::Vec2& anchor, const eng::Vec2& position) {
    auto sprite = KestuCommon::GetSprite(picture);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    return sprite;
}

void AddNotice(eng::Node* button) {
    const eng::Size size = button->getContentSize();
    auto icon = MakeSprite("Noti_icon.png", eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(size.width - 4.0f, size.height - 4.0f));
    icon->setScale(0.7f);
    icon->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f))));
    button->addChild(icon, 10);
}

// A missing ad record counts as having no skip, which leads callers to the video route.
bool HasAdSkip() {
    const AdData* ad = AdManager::getInstance()->GetAdData();
    return ad && ad->nAdSkipCnt >= 1;
}

// The picture is chosen when the button is built, while PayWithVideo checks the skips again at the
// tap. A row has to be rebuilt for its icon to follow a changed count.
void AddVideoIcon(eng::Node* button, const eng::Vec2& position) {
    if (HasAdSkip()) {
        auto angel = MakeSprite("BlackAngel2.png", eng::Vec2::ANCHOR_MIDDLE, position);
        angel->runAction(eng::RepeatForever::create(
            eng::Animate::create(eng::Animation::create({"BlackAngel2.png", "BlackAngel1.png"}, 0.2f))));
        button->addChild(angel, 5);
        return;
    }
    button->addChild(MakeSprite("Video_icon.png", eng::Vec2::ANCHOR_MIDDLE, position), 5);
    button->addChild(MakeSprite("AD_1.png", eng::Vec2::ANCHOR_MIDDLE, position + eng::Vec2(8.0f, 6.0f)), 6);
}

// Caption and reward hint take turns in the same spot. Both cycles last 2 seconds: for the first
// the caption stands alone, in the next it fades out as the hint fades in, then both jump back.
// Changing one duration without the other makes them drift apart.
void DecorateChangeButton(eng::Node* button, const std::string& caption, const std::string& rewardIcon) {
    const eng::Size size = button->getContentSize();
    const eng::Vec2 middle(size.width / 2.0f, size.height * 0.6f);
    auto label = MakeLabel(caption, 11, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE, middle);
    label->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeOut::create(1.0f), eng::FadeIn::create(0.0f))));
    button->addChild(label, 2);
    auto hint = eng::Node::create();
    // The fades run on the hint node, which draws nothing itself; without the cascade its icon and
    // "+10" would stay visible.
    hint->setCascadeOpacityEnabled(true);
    hint->setPosition(middle);
    hint->addChild(MakeSprite(rewardIcon, eng::Vec2::ANCHOR_MIDDLE_RIGHT, eng::Vec2::ZERO));
    hint->addChild(MakeLabel("+10", 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(2.0f, 0.0f), true));
    hint->setOpacity(0);
    hint->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeIn::create(1.0f), eng::FadeOut::create(0.0f))));
    button->addChild(hint, 2);
    AddVideoIcon(button, eng::Vec2(size.width / 2.0f, size.height * 0.25f));
    AddNotice(button);
}

// Returns the node to decorate, with its anchor at the lower left and its position in the
// content's coordinates in both cases. AddCoolTimeWait and FillSpecialGameRow rely on that to
// place things beside or over it.
eng::Node* AddRowButton(eng::Node* content, bool active, const std::string& normal, eng::MenuCallback callback,
                        int tag) {
    const eng::Size rowSize = content->getContentSize();
    auto probe = KestuCommon::GetSprite(kPressedButton);
    // The pressed picture sets the place for every button, whatever its normal picture: in a row
    // 300 wide, a picture 70 wide puts the left edge at 222, leaving 8 free on the right.
    const eng::Size buttonSize = probe->getContentSize();
    const eng::Vec2 position(rowSize.width - buttonSize.width - 8.0f, (rowSize.height - buttonSize.height) / 2.0f);
    // An inactive button is a bare sprite: the callback is dropped and the tag is not set, so it
    // cannot be found by tag.
    if (!active) {
        probe->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
        probe->setPosition(position);
        ShadeInert(probe.get());
        eng::Node* node = probe.get();
        content->addChild(probe, 5);
        return node;
    }
    auto item = eng::MenuItemImage::create(normal, kPressedButton, std::move(callback));
    // A missing picture falls back to a blank item without a callback, so the row is still built
    // and callers never get null.
    if (!item) item = eng::MenuItemImage::create("blank.png", "blank.png", eng::MenuCallback());
    item->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
    item->setPosition(position);
    item->setTag(tag);
    // Darkened like an inert button, but this one stays a menu item with its callback attached.
    if (normal == kPressedButton) ShadeInert(item.get());
    eng::Node* node = item.get();
    auto menu = ScrollMenu::createWithItem(item);
    // The menu sits at the row's origin, so the item's position is also its position in the row.
    menu->setPosition(eng::Vec2::ZERO);
    content->addChild(menu, 5);
    return node;
}

// Caption above, price below. With an icon the amount starts right of it at 38% of the width;
// without one a non-empty amount is centred; with both empty the lower part stays free for the
// caller, as AddCoolTimeWait and the video icon need.
void DecorateButton(eng::Node* button, const std::string& caption, const std::string& icon,
                    const std::string& amount) {
    const eng::Size size = button->getContentSize();
    button->addChild(MakeLabel(caption, 11, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE,
                               eng::Vec2(size.width / 2.0f, size.height * 0.7f)),
                     2);
    if (icon.empty()) {
        if (!amount.empty()) {
            button->addChild(MakeLabel(amount, 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE,
                                       eng::Vec2(size.width / 2.0f, size.height * 0.3f), true),
                             2);
        }
        return;
    }
    button->addChild(MakeSprite(icon, eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(size.width * 0.25f, size.height * 0.3f)), 2);
    button->addChild(MakeLabel(amount, 11, eng::Color3B::YELLOW, eng::Vec2::ANCHOR_MIDDLE_LEFT,
                               eng::Vec2(size.width * 0.38f, size.height * 0.3f), true),
                     2);
}

// Dropping the old content drops its labels and buttons too, so pointers into it must not be used
// afterwards. The slot itself stays, keeping its place and tag in the list.
eng::Node* ResetBlockContent(eng::Node* slot, const std::string& picture) {
    slot->removeChildByTag(kTagBlockContent);
    auto content = MakeSprite(picture, eng::Vec2(0.0f, 0.0f), eng::Vec2::ZERO);
    eng::Node* node = content.get();
    slot->addChild(content, 0, kTagBlockContent);
    return node;
}

// Returns where the row's text may start: a portrait 50 wide at x 8 gives 63.
float AddPortrait(eng::Node* content, const std::string& picture, float x) {
    auto portrait = MakeSprite(picture, eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(x, content->getContentSize().height / 2.0f));
    const float textX = x + portrait->getContentSize().width + 5.0f;
    content->addChild(portrait, 1);
    return textX;
}

void AddCoolTimeWait(eng::Node* content, eng::Node* button, const std::string& coolTime) {
    DecorateButton(button, Text("ready_do", "Wait"), "", "");
    const eng::Size size = button->getContentSize();
    auto remain = MakeLabel(CoolTimeManager::getInstance()->GetRemainCoolTimeStr(coolTime), 11, eng::Color3B::YELLOW,
                            eng::Vec2::ANCHOR_MIDDLE, eng::Vec2(size.width / 2.0f, size.height * 0.3f), true);
    // The label was placed relative to the button, then moved by the button's position because it
    // hangs on the content: a button at 222 and 70 wide puts it at 257. There it can be found by
    // kTagRemainTime directly under the content, and the button's shading does not reach it.
    remain->setPosition(button->getPosition() + remain->getPosition());
    content->addChild(remain, 6, kTagRemainTime);
}

// The seconds are written once; the tag on the label lets the owner find it and update the
// countdown.
eng::RefPtr<eng::Sprite> MakeCoolCover(const eng::Vec2& position, int seconds) {
    auto cover = MakeSprite("MonsterCoolTimeBg.png", eng::Vec2::ANCHOR_MIDDLE, position);
    cover->setCascadeOpacityEnabled(true);
    const eng::Size size = cover->getContentSize();
    cover->addChild(MakeLabel(std::to_string(seconds), 14, eng::Color3B::WHITE, eng::Vec2::ANCHOR_MIDDLE,
                              eng::Vec2(size.width / 2.0f, size.height / 2.0f), true),
                    1, kTagRemainTime);
    return cover;
}

// The button is made before the texts because its left edge limits their width. What the button
// says then depends on the state, in this order: busy, free entries left, or entry by video.
void FillSpecialGameRow(eng::Node* content, float textX, const SpecialGameRow& row, eng::MenuCallback enter) {
    const float midY = content->getContentSize().height / 2.0f;
    std::string record;
    if (row.busy) {
        record = Text("busy");
    } else {
        record = KestuCommon::FormatText(Text(row.recordKey), std::to_string(row.best));
        // An unanswered rank is "" and reads as 0, so the record is shown without a rank.
        const int rank = KestuCommon::StringToInt(KestuCommon::GetMyRank(row.leaderboard));
        if (rank > 0) record += " " + KestuCommon::FormatText(Text("now_rank"), std::to_string(rank));
    }
    eng::Node* button = AddRowButton(content, !row.busy, "buy_btn.png", std::move(enter), 0);
    // Long texts (a long language, the raid's description) shrink rather than run under the button.
    const float room = button->getPositionX() - 6.0f - textX;
    const struct {
        std::string text;
        float size, dy;
        eng::Color3B colour;
    } lines[] = {{Text(row.titleKey), row.titleSize, 22.0f, kRowText},
                 {Text(row.descKey), 10.0f, 2.0f, kRowText},
                 {record, 10.0f, -20.0f, kRowValue}};
    for (const auto& line : lines) {
        auto label = MakeLabel(line.text, line.size, line.colour, eng::Vec2::ANCHOR_MIDDLE_LEFT, eng::Vec2(textX, midY + line.dy));
        const float width = label->getContentSize().width;
        // A text 200 wide with room for 150 is scaled to 0.75. When the portrait leaves no room
        // the scale is not touched, as zero or less would hide or mirror the text.
        if (width > room && room > 0.0f) label->setScale(room / width);
        content->addChild(label, 1);
    }

    if (row.busy) {
        DecorateButton(button, Text("busy"), "", "");
        return;
    }
    if (row.freeLeft > 0) {
        // The count goes in as the amount with no icon, so 2 of 3 entries appear as a centred
        // "2/3".
        DecorateButton(button, Text("free_enter"), "", std::to_string(row.freeLeft) + "/" + std::to_string(row.freeMax));
        return;
    }
    DecorateButton(button, Text("start", row.startDefault), "", "");
    const eng::Size size = button->getContentSize();
    AddVideoIcon(button, eng::Vec2(size.width / 2.0f, size.height * 0.3f));
}

eng::RefPtr<eng::Sprite> AddListBackground(eng::Node* host, int tag) {
    // Removed before the scan below; otherwise the old background's order would count and each
    // reopening would climb one higher.
    host->removeChildByTag(tag);
    // Starting at 0 puts the background at 1 or above even when the host has no children or only
    // negative orders; with children at 0 and 5 it gets 6.
    int topZ = 0;
    for (const auto& child : host->getChildren()) topZ = std::max(topZ, child->getLocalZOrder());
    auto bg = MakeSprite("Scroll_BackGround.png", eng::Vec2::ANCHOR_MIDDLE_BOTTOM,
                         eng::Vec2(host->getContentSize().width / 2.0f, 0.0f));
    host->addChild(bg, topZ + 1, tag);
    return bg;
}

// Adds the slots' heights and gaps first, then stacks downwards from that total. Two slots 60 high
// with gaps of 2 make 126; the first lands at y 64 and the second at y 2.
eng::RefPtr<eng::Layer> BuildBlockList(eng::Node* listBg, const std::vector<BlockSlot>& slots, int wideGapTag) {
    listBg->removeChildByTag(kTagScroll);

    // Slots first, so the height is known.
    std::vector<eng::RefPtr<eng::Sprite>> sprites;
    std::vector<float> gaps;
    float height = 0.0f;
    for (size_t i = 0; i < slots.size(); ++i) {
        sprites.push_back(KestuCommon::GetSprite(slots[i].picture));
        // A gap lies above its slot, so the marked slot and the one after it both get the wide
        // one, which sets the marked slot apart on both sides.
        const bool wide = slots[i].tag == wideGapTag || (i > 0 && slots[i - 1].tag == wideGapTag);
        gaps.push_back(wide ? 4.0f : 2.0f);
        height += gaps.back() + sprites.back()->getContentSize().height;
    }
    height += 2.0f;

    auto content = eng::Layer::create();
    content->setContentSize(eng::Size(kViewWidth, height));
    content->setTag(kTagContentLayer);
    float top = height;
    for (size_t i = 0; i < slots.size(); ++i) {
        eng::Sprite* slot = sprites[i].get();
        const eng::Size size = slot->getContentSize();
        top -= gaps[i];
        slot->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
        slot->setPosition((kViewWidth - size.width) / 2.0f, top - size.height);
        top -= size.height;
        content->addChild(sprites[i], 0, slots[i].tag);
    }

    auto scroll = ScrollLayer::create();
    scroll->setPosition(eng::Vec2::ZERO);
    // The last argument is the starting offset that shows the top of the list: a view 200 high
    // over a list of 326 starts at -126. A list shorter than the view gets a positive offset and
    // still hangs from the top edge.
    scroll->CreateScroll(eng::Vec2(kViewX, kViewY), eng::Size(kViewWidth, kViewHeight), content.get(),
                         content->getContentSize(), eng::ScrollView::Direction::VERTICAL,
                         eng::Vec2(0.0f, kViewHeight - height));
    // One shared rectangle, overwritten by each build, so it describes the list built last.
    Helper()->rcScrollArea = scroll->GetScrollArea();
    listBg->addChild(scroll, 1, kTagScroll);
    return content;
}

// Pays by the first route open: a held skip, a video, or else a message. Only the skip calls pay
// here. With a video, setRewardFlag marks what is owed and this function returns without paying,
// so both callbacks must stand for the same reward.
void PayWithVideo(const std::function<void()>& pay, const std::function<void(AdManager*)>& setRewardFlag,
                  TALK_TYPE talker, bool playSound) {
    AdManager* ads = AdManager::getInstance();
    if (HasAdSkip()) {
        ads->UseAdSkip();
        pay();
        return;
    }
    if (ads->HasVideoAd()) {
        if (playSound) PlayEffect("btn1.wav");
        KestuCommon::getInstance()->PauseBackGround();
        // The flag is set before the video is asked for, so it is in place however soon the video
        // ends.
        setRewardFlag(ads);
        ads->ShowVideoAd(1);
        return;
    }
    ShowTuto(Text("ad_error"), talker);
}

// Checks run from cheapest to dearest for the player: lock, free entry, then skip or video. The
// member pointer picks which counter of the record is used up, so several games can share these
// steps.
void EnterSpecialGame(int lockStage, int GameLogicData::*freeEntries, TALK_TYPE lockTalker, TALK_TYPE videoTalker,
                      const std::function<void()>& start, const std::function<void(AdManager*)>& setRewardFlag) {
    if (Helper()->bPopupOpen) return;
    PlayEffect("btn1.wav");
    GameLogicData* logic = LogicData();
    if (!logic) return;
    // The lock stage itself is still locked: with lockStage 50, a best stage of 50 is refused and
    // 51 gets in.
    if (logic->nBestStage <= lockStage) {
        ShowTuto(KestuCommon::FormatText(Text("lock_stage"), std::to_string(lockStage)), lockTalker);
        return;
    }
    if (logic->*freeEntries > 0) {
        // Taken before start runs, so whatever start does already sees the reduced count.
        logic->*freeEntries -= 1;
        start();
        return;
    }
    // No sound is asked for, since the tap has already played it above.
    PayWithVideo(start, setRewardFlag, videoTalker, false);
}

// Rounds through decimal text, so values beyond any integer type work too. With the usual rounding
// mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The largest double needs
// 309 digits, which fits the buffer with sign and terminator.
double RoundWhole(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", value);
    return std::strtod(text, nullptr);
}

}  // namespace ListBlocks
