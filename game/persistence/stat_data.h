#pragma once
// StatData ("T_D"): hero stats and the battle wallet, owned by StatManager.
#include <string>

#include "game/persistence/data_interface.h"
#include "game/persistence/stat_item.h"

class StatData : public DataRecord<StatData> {
public:
    explicit StatData(std::string key = KEY_STAT_DATA) : DataRecord(std::move(key)) {}

    // Swords and magics the heroes can hold ("nSelSword", "nSelMagic": 1..8).
    static constexpr int kWeaponKinds = 8;

    double nDestroyZ = 0;
    int nGem = 0;
    int nDevil = 0;
    double nGold = 0;
    int nSelSword = 1;
    int nSelMagic = 1;
    int nManPastCoolTime = 1;
    int nWomanPastCoolTime = 1;
    double nMaxCoin = 1000;
    int nHonor = 0;
    int nStat = 0;
    int nLevel = 0;
    int nExp = 0;
    int nNeedExp = 100;
    double nAttack = 1;
    double nDefence = 1;
    double nAvoid = 1;
    bool bManOpen = false;
    bool bWomanOpen = false;
    StatItemList arStatList;

    // The six hero stats.
    static StatItemList MakeStatList();
    static eng::RefPtr<DicArray> ArrayToDicForStatItem(const StatItemList& list);
    static StatItemList DicToArrayForStatItem(const DicArray* array);

protected:
    void Members(MemberIO& io) override;
    // Matches by "nStat_id"; nUpVal and bCanBuy come from the table.
    void MergeDefaults() override;
};
