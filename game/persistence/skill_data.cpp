/*
 * Holds the summoned monsters, split between what a save carries and what the code's table
 * decides. Members stores identity, picture, level, price and fighting values; grade and cool-time
 * are not stored, so a monster read back has its real ones only after MergeDefaults. MakeSkillList
 * serves as both the starting list and the merge table.
 */
#include "game/persistence/skill_data.h"

#include "game/persistence/record_io.h"

eng::RefPtr<MonsterItem> MonsterItem::create() { return eng::RefPtr<MonsterItem>(new MonsterItem()); }

void MonsterItem::Members(MemberIO& io) {
    io("nMonster_id", nMonster_id);
    io("nPick_id", nPick_id);
    io("strMonsterImg", strMonsterImg);
    // A level below 1 or a price below 0 is brought into range when read, but makes a check fail.
    io("nLevel", nLevel, 1);
    io("nPrice", nPrice, 0);
    io("nMaxHP", nMaxHP);
    io("nNowHP", nNowHP);
    io("nAtk", nAtk);
    io("nPastTime", nPastTime);
    io("bEnable", bEnable);
    io("nPickNum", nPickNum);
}

MonsterItemList SkillData::MakeSkillList() {
    struct Row {
        int pictures;  // "nPick_id" is drawn from 1..pictures
        int price;
        double maxHP;
        double atk;
        int coolTime;
        int pickNum;
    };
    static const Row rows[] = {
        {8, 5, 50, 5, 2, 0},           {8, 8, 200, 30, 4, 500},        {7, 12, 1000, 150, 6, 5000},
        {6, 15, 2000, 500, 8, 50000},  {5, 30, 10000, 1000, 10, 100000},
    };
    MonsterItemList list;
    int slot = 1;
    for (const Row& row : rows) {
        eng::RefPtr<MonsterItem> item = MonsterItem::create();
        item->nMonster_id = slot;
        item->nPick_id = KestuCommon::getInstance()->GetRandom(1, row.pictures);
        // The name repeats the slot and the drawn picture, so the two fields must be set together:
        // slot 3 with picture 5 gives "3_Monster5_0".
        item->strMonsterImg = std::to_string(slot) + "_Monster" + std::to_string(item->nPick_id) + "_0";
        item->nGrade = slot;
        item->nLevel = 1;
        item->nPrice = row.price;
        item->nMaxHP = row.maxHP;
        item->nNowHP = row.maxHP;
        item->nAtk = row.atk;
        item->nCoolTime = row.coolTime;
        // Only the first monster starts enabled.
        item->bEnable = slot == 1;
        item->nPickNum = row.pickNum;
        list.push_back(item);
        ++slot;
    }
    return list;
}

eng::RefPtr<DicArray> SkillData::ArrayToDicForMonsterItem(const MonsterItemList& list) { return ItemsToArray(list); }

MonsterItemList SkillData::DicToArrayForMonsterItem(const DicArray* array) {
    return ArrayToItems<MonsterItem>(array);
}

void SkillData::Members(MemberIO& io) {
    io.List("arMonsterList", arMonsterList, &SkillData::ArrayToDicForMonsterItem,
            &SkillData::DicToArrayForMonsterItem);
    io("bMonsterOpen", bMonsterOpen);
}

// Building the table draws new random pictures each time, so nPick_id and strMonsterImg must stay
// out of the copy or a stored monster would change its looks. Price, health and attack are not
// copied either: new table values for them reach only monsters that the save lacks.
void SkillData::MergeDefaults() {
    MergeDefaultItems(arMonsterList, MakeSkillList(), &MonsterItem::nMonster_id,
                      [](MonsterItem& stored, const MonsterItem& table) {
                          stored.nGrade = table.nGrade;
                          stored.nCoolTime = table.nCoolTime;
                          stored.bCanBuy = table.bCanBuy;
                          stored.bBattle = table.bBattle;
                          stored.bDamageAni = table.bDamageAni;
                      });
}
