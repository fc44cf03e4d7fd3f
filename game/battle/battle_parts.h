#pragma once
// Small pieces the battle scene's files share: node tags of the battle, the
// random draw, texts by key and the records the fight reads most.
#include <string>

#include "engine/core/director.h"
#include "game/common/kestu_common.h"
#include "game/economy/game_logic_manager.h"

namespace battle {

// Children of a unit: its HP bar and the bar's fill; its speech balloon.
constexpr int kTagHpBar = 33;
constexpr int kTagHpFill = 34;
constexpr int kTagBalloon = 74;
// The blinking "touch" guides on the summoner, the man and the woman.
constexpr int kTagSummonGuide = 60;
constexpr int kTagManGuide = 62;
constexpr int kTagWomanGuide = 63;
// Depth of a hero's skill-ready icon over his head; his speech draws over it, so
// the icon does not hide the words.
constexpr int kSkillIconZ = 9002;
constexpr int kSpeechBalloonZ = kSkillIconZ + 1;
// Scene children of a battle monster's slot.
constexpr int kMonsterShadowTagBase = 100;
constexpr int kMonsterAuraTagBase = 110;
// A boss's walking (or idle) frames.
constexpr int kActionBossFrames = 91;

inline int Random(int low, int high) { return KestuCommon::getInstance()->GetRandom(low, high); }
inline float RandomF(int low, int high) { return static_cast<float>(Random(low, high)); }
inline float VisibleWidth() { return eng::Director::getInstance()->getVisibleSize().width; }
inline GameLogicData* LogicData() { return GameLogicManager::getInstance()->GetGameLogicData(); }
// The host's text of the key, the key itself without one.
inline std::string Text(const std::string& key) { return KestuCommon::GetStringFromKey(key, key); }
// The stage board's title for a stage number.
inline std::string StageTitle(int stage) {
    return KestuCommon::FormatText(KestuCommon::GetStringFromKey("stage_title", "STAGE\n%d"), std::to_string(stage));
}
inline void PlayEffect(const std::string& file) { KestuCommon::getInstance()->PlayEffect(file); }

}  // namespace battle
