#pragma once
// The pieces every deck list is made of: its background in the deck, the
// block slots stacked in a scroll list, the rebuilt block contents, portraits,
// row buttons with their captions, badges, video icons and cool-time waits,
// the special games' rows, the video payments the blocks use, and what the
// lists' button handlers reach.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/ref.h"
#include "engine/core/sprite.h"
#include "game/common/battle_scene.h"

class AdManager;
class GameHelper;
class GameLogicData;
class StatData;

namespace ListBlocks {

// Tags shared by the lists.
constexpr int kTagContentLayer = 51;
constexpr int kTagScroll = 52;
constexpr int kTagBlockContent = 97;
// A cool-time's countdown text, in a block content or on a cool cover.
constexpr int kTagRemainTime = 98;
constexpr int kTagCoolCover = 170;

constexpr float kViewWidth = 388.5f;
constexpr float kViewHeight = 255.0f;
constexpr float kViewX = 2.0f;
constexpr float kViewY = 48.0f;

// Titles and values written on a row's light panel (captions sit on the dark buttons).
const eng::Color3B kRowText(31, 41, 55);
const eng::Color3B kRowValue(146, 64, 14);

// The host's text for key; the key itself stands in when no default is given.
std::string Text(const std::string& key, const std::string& defaultText = "");
// "Lv.3" in the player's language.
std::string LevelText(int level);

// What the lists' handlers reach. The battle scene whenever it exists; the
// active one only while it runs.
GameHelper* Helper();
BattleScene* LiveBattle();
BattleScene* ActiveBattle();
GameLogicData* LogicData();
// The battle wallet (the stat record).
StatData* Wallet();
void PlayEffect(const char* file);
// Shows text in the battle scene's tutorial window with talker's portrait;
// nothing without a battle scene.
void ShowTuto(const std::string& text, TALK_TYPE talker);
// The tag of a touched button; 0 for anything that is not a node.
int TagOf(eng::Ref* sender);

eng::RefPtr<eng::Label> MakeLabel(const std::string& text, float size, const eng::Color3B& color,
                                  const eng::Vec2& anchor, const eng::Vec2& position, bool forNumber = false);
eng::RefPtr<eng::Sprite> MakeSprite(const std::string& picture, const eng::Vec2& anchor, const eng::Vec2& position);
// A rim of rim's colour around a MakeLabel label's letters. The label's colour moves
// into its text first: a node colour tints the rim too, and would turn a white rim black.
void AddRim(eng::Label* label, const eng::Color4B& rim, int width);

// "Noti_icon.png" fading in and out every half second at the corner of a button.
void AddNotice(eng::Node* button);
// The video icon without ad skips, the angel animation with ad skips left.
void AddVideoIcon(eng::Node* button, const eng::Vec2& position);
// A change that waits on a video: the caption blinks, the quest reward hint
// (rewardIcon and "+10") showing in its place between blinks, over the video marker,
// and the notice at the corner.
void DecorateChangeButton(eng::Node* button, const std::string& caption, const std::string& rewardIcon);
bool HasAdSkip();

// A row's button: an active image item in a ScrollMenu, or the inert picture.
// Returns the node the caption and price go on.
eng::Node* AddRowButton(eng::Node* content, bool active, const std::string& normal, eng::MenuCallback callback,
                        int tag);
// Caption on the upper half of a button, icon and amount on the lower half.
void DecorateButton(eng::Node* button, const std::string& caption, const std::string& icon,
                    const std::string& amount);

// The content picture of a block slot (tag 97), rebuilt from scratch.
eng::Node* ResetBlockContent(eng::Node* slot, const std::string& picture);
// A row's portrait at x, vertically centred; returns where its texts start
// (5 points right of it).
float AddPortrait(eng::Node* content, const std::string& picture, float x = 5.0f);

// A button waiting for a cool-time: "ready_do" on it, and the time left over
// its lower half, put in content (tag 98) where the one-second check finds it.
void AddCoolTimeWait(eng::Node* content, eng::Node* button, const std::string& coolTime);
// The dark cover with the seconds left (tag 98) that a cooling picture wears;
// the caller counts it down.
eng::RefPtr<eng::Sprite> MakeCoolCover(const eng::Vec2& position, int seconds);

// A special game's row right of its portrait: title and description, the best
// record with the player's rank (or "busy" while that game runs), and the entry
// button: the free entries left, else a start paid with a video.
struct SpecialGameRow {
    const char* titleKey;
    float titleSize;
    const char* descKey;
    const char* recordKey;
    int best;
    std::string leaderboard;
    bool busy;
    int freeLeft;
    int freeMax;
    const char* startDefault;  // the default text of "start"
};
void FillSpecialGameRow(eng::Node* content, float textX, const SpecialGameRow& row, eng::MenuCallback enter);

// The list background centred at the bottom of host, above everything else in
// it (an old one with the same tag is replaced).
eng::RefPtr<eng::Sprite> AddListBackground(eng::Node* host, int tag);

// One block of a list, from the top down.
struct BlockSlot {
    int tag;
    const char* picture;
};
// Stacks the empty slots 2 points apart (4 beside the slot tagged wideGapTag)
// in a content layer (tag 51), scrolled from the top in a scroll list (tag 52)
// on listBg, whose visible rectangle becomes the scroll area. Returns the layer.
eng::RefPtr<eng::Layer> BuildBlockList(eng::Node* listBg, const std::vector<BlockSlot>& slots, int wideGapTag);

// The reward pattern of every free thing that costs a video: an ad skip pays
// at once; else a rewarded video whose reward flag setRewardFlag raises; else
// the "ad_error" text in the tutorial window with talker's portrait.
void PayWithVideo(const std::function<void()>& pay, const std::function<void(AdManager*)>& setRewardFlag,
                  TALK_TYPE talker, bool playSound);

// A special game's entry: locked ("lock_stage" with lockStage, lockTalker's
// portrait) while "nBestStage" is at most lockStage; else a free entry (the
// record's count goes down), an ad skip or a rewarded video starts it. Nothing
// while the popup-open flag is set.
void EnterSpecialGame(int lockStage, int GameLogicData::*freeEntries, TALK_TYPE lockTalker, TALK_TYPE videoTalker,
                      const std::function<void()>& start, const std::function<void(AdManager*)>& setRewardFlag);

// "%.0f" of value read back: the nearest whole number.
double RoundWhole(double value);

}  // namespace ListBlocks
