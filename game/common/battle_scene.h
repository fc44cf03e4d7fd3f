#pragma once
// BattleScene: what the managers, the lists, the popups and the online calls
// may ask of the battle scene. The scene (Game) implements it and is set in
// GameHelper::pGame while it lives. Each call of the base itself does nothing
// and answers false or null: that is the stand-in the folders below reach
// while no battle scene lives.
#include <string>

class MonsterItem;
namespace eng {
class Layer;
class Sprite;
}  // namespace eng

// The five main buttons of the deck and the list each shows.
enum MAIN_BOTTUN_BTN_TYPE {
    MAIN_BOTTUN_BTN_TYPE_STAT = 1,
    MAIN_BOTTUN_BTN_TYPE_MONSTER = 2,
    MAIN_BOTTUN_BTN_TYPE_TREASURE = 3,
    MAIN_BOTTUN_BTN_TYPE_QUEST = 4,
    MAIN_BOTTUN_BTN_TYPE_SHOP = 5,
};

// Who speaks in a tutorial window or balloon.
enum TALK_TYPE {
    TALK_TYPE_MAN = 1,
    TALK_TYPE_WOMAN = 2,
    TALK_TYPE_SUMMON = 3,
    TALK_TYPE_TREASURE = 4,
    TALK_TYPE_GOD = 5,
};

class BattleScene {
public:
    virtual ~BattleScene() = default;
    static BattleScene& None();

    // The scene's layer, which its popups and toasts go on.
    virtual eng::Layer* GetLayer() { return nullptr; }

    virtual void GamePause() {}
    virtual void GameResume() {}
    virtual bool IsPaused() const { return false; }
    virtual bool IsRunGameHere() const { return false; }
    virtual bool IsSummonGameHere() const { return false; }
    virtual bool IsMsgGame() const { return false; }
    virtual void StartMsgGame(int n) {}

    virtual eng::Sprite* GetMan() const { return nullptr; }
    virtual eng::Sprite* GetWoman() const { return nullptr; }
    virtual void ManRunAni() {}
    virtual void WomanRunAni() {}
    virtual void MakeSkillIconMan(bool unused) {}
    virtual void MakeSkillIconWoman() {}
    virtual void MakeMonsterBattle(MonsterItem* monster) {}
    virtual void MonsterChange() {}

    virtual void MakeMainBtn() {}
    virtual void HideMainAll() {}
    virtual void UpdateGold() {}
    virtual void UpdateGem() {}
    virtual void UpdateDevil() {}
    virtual void UpdateHeldField() {}

    virtual void ShowTuto(const std::string& text, TALK_TYPE talker, bool flag) {}
    virtual void ShowMessage(int n) {}
    virtual void TouchManFirstGuide() {}
    virtual void TouchWomanFirstGuide() {}
};
