#pragma once
// SkillData ("I_D"): the summoned monsters, owned by SkillManager.
#include <string>

#include "game/persistence/data_interface.h"
#include "game/persistence/monster_item.h"

class SkillData : public DataRecord<SkillData> {
public:
    explicit SkillData(std::string key = KEY_SKILL_DATA) : DataRecord(std::move(key)) {}

    MonsterItemList arMonsterList;
    bool bMonsterOpen = false;

    // The five monsters; each call draws fresh pictures with GetRandom.
    static MonsterItemList MakeSkillList();
    static eng::RefPtr<DicArray> ArrayToDicForMonsterItem(const MonsterItemList& list);
    static MonsterItemList DicToArrayForMonsterItem(const DicArray* array);

protected:
    void Members(MemberIO& io) override;
    // Matches by "nMonster_id"; grade, cool-time, bCanBuy, bBattle and bDamageAni
    // come from the table.
    void MergeDefaults() override;
};
