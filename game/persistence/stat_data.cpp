/*
 * Builds the default hero stats and moves the stat record to and from its dictionary. A list read
 * from storage carries only the stored fields of each stat, so the merge afterwards fills in what
 * the default table owns and appends stats the store lacks.
 */
#include "game/persistence/stat_data.h"

#include "game/persistence/record_io.h"

eng::RefPtr<StatItem> StatItem::create() { return eng::RefPtr<StatItem>(new StatItem()); }

// nNowVal, nUpVal and bCanBuy are not visited, so an item fresh from a read has their initial
// values.
void StatItem::Members(MemberIO& io) {
    io("nStat_id", nStat_id);
    io("nLevel", nLevel, 1);
    io("nPriceType", nPriceType);
    io("nVal", nVal, 0.0);
    io("nPrice", nPrice, 0.0);
}

StatItemList StatData::MakeStatList() {
    struct Row {
        double val;
        double nowVal;
        double upVal;
        double price;
    };
    // Row order fixes the ids: the third row becomes stat 3 with value 4, step 2 and price 15. Add
    // new rows at the end, since moving one would pair stored stats with another stat's step.
    static const Row rows[] = {
        {100, 100, 20, 9}, {10, 0, 6, 12}, {4, 0, 2, 15}, {500, 100, 100, 9}, {5, 0, 4, 12}, {15, 0, 6, 15},
    };
    StatItemList list;
    int id = 1;
    for (const Row& row : rows) {
        eng::RefPtr<StatItem> item = StatItem::create();
        item->nStat_id = id++;
        item->nLevel = 1;
        item->nPriceType = 1;
        item->nVal = row.val;
        item->nNowVal = row.nowVal;
        item->nUpVal = row.upVal;
        item->nPrice = row.price;
        list.push_back(item);
    }
    return list;
}

eng::RefPtr<DicArray> StatData::ArrayToDicForStatItem(const StatItemList& list) { return ItemsToArray(list); }

StatItemList StatData::DicToArrayForStatItem(const DicArray* array) { return ArrayToItems<StatItem>(array); }

void StatData::Members(MemberIO& io) {
    io("nDestroyZ", nDestroyZ, 0.0);
    io("nGem", nGem, 0);
    io("nDevil", nDevil, 0);
    // Gold beyond what the top bar can write plays as the largest it can.
    io("nGold", nGold, 0.0, DBL_MAX, KestuCommon::kLargestShownAmount);
    // A stored 0 or 9 is read as 1 or 8, while a check refuses either.
    io("nSelSword", nSelSword, 1, kWeaponKinds);
    io("nSelMagic", nSelMagic, 1, kWeaponKinds);
    io("nManPastCoolTime", nManPastCoolTime);
    io("nWomanPastCoolTime", nWomanPastCoolTime);
    io("nMaxCoin", nMaxCoin);
    io("nHonor", nHonor);
    io("nStat", nStat);
    io("nLevel", nLevel);
    io("nExp", nExp);
    io("nNeedExp", nNeedExp);
    io("nAttack", nAttack);
    io("nDefence", nDefence);
    io("nAvoid", nAvoid);
    io("bManOpen", bManOpen);
    io("bWomanOpen", bWomanOpen);
    io.List("arStatList", arStatList, &StatData::ArrayToDicForStatItem, &StatData::DicToArrayForStatItem);
}

void StatData::MergeDefaults() {
    // Level, value and price keep their stored progress. A stored stat 1 at level 7 stays at 7 and
    // gets nUpVal 20 again.
    MergeDefaultItems(arStatList, MakeStatList(), &StatItem::nStat_id, [](StatItem& stored, const StatItem& table) {
        stored.nUpVal = table.nUpVal;
        stored.bCanBuy = table.bCanBuy;
    });
}
