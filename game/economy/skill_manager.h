#pragma once
// SkillManager: the five summoned monsters: which are open, their level-ups,
// summon cool-times and looks, the summon game's bookkeeping and the monster
// list of the deck. Owns the "I_D" record.
#include <memory>

class SkillData;
class MonsterItem;
namespace eng {
class Node;
class Sprite;
class Layer;
}  // namespace eng

class SkillManager {
public:
    static SkillManager* getInstance();

    // A fresh record bound to "I_D", loaded from the store; the list-shown flag cleared.
    void InitData();
    // Null before the first InitData.
    SkillData* GetSkillData() const { return m_pSkillData.get(); }

    // The item of that slot, searched from the last to the first; null when absent.
    MonsterItem* GetMonsterItem(int slot) const;

    // Refill every open monster for a new game.
    void ResetForGame();
    // Every open monster enters the summon game at the next tick.
    void SetZombieDogGame();

    // The monster list inside host (the deck frame of the battle scene).
    void ShowSkillList(eng::Node* host);
    void HideSkillList();
    bool IsSkillListShown() const { return m_bShowList; }

private:
    SkillManager();
    ~SkillManager();

    std::unique_ptr<SkillData> m_pSkillData;
    eng::Node* m_pHost = nullptr;
    eng::Sprite* m_pListBg = nullptr;
    eng::Layer* m_pContentLayer = nullptr;
    bool m_bShowList = false;
};
