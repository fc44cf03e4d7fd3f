/*
 * Holds the treasures, the dungeon numbers and the list of treasure picks. Both lists go through
 * the same item templates, but they are completed differently: treasures are matched one by one
 * against the code's table, whereas the pick list is only seeded when it is empty. Members covers
 * the stored part, and bCanBuy stays outside it.
 */
#include "game/persistence/treasure_data.h"

#include "game/persistence/record_io.h"

eng::RefPtr<TreasureItem> TreasureItem::create() { return eng::RefPtr<TreasureItem>(new TreasureItem()); }

void TreasureItem::Members(MemberIO& io) {
    io("nTreasure_id", nTreasure_id);
    io("nMaxLevel", nMaxLevel);
    // Level and price may be 0 but not negative. nMaxLevel needs no limit for known treasures,
    // because MergeDefaults replaces it from the table.
    io("nNowLevel", nNowLevel, 0);
    io("nPrice", nPrice, 0);
    io("strTreasure_type", strTreasure_type);
    io("nPlusVal", nPlusVal);
    io("nVal", nVal);
    io("bEnable", bEnable);
    io("nPickNum", nPickNum);
}

eng::RefPtr<TreasureBuyItem> TreasureBuyItem::create() { return eng::RefPtr<TreasureBuyItem>(new TreasureBuyItem()); }

void TreasureBuyItem::Members(MemberIO& io) {
    io("nTreasure_id", nTreasure_id);
    io("bPickDone", bPickDone);
}

TreasureItemList TreasureData::MakeTreasureList() {
    struct Row {
        const char* type;
        int maxLevel;
        int price;
        int plusVal;
    };
    // Ids are given by position, starting at 1, and saves refer to them, so new treasures belong
    // at the end.
    static const Row rows[] = {
        {"MAN_HP", 50000, 10, 1},        {"MAN_ATK", 50000, 10, 1},      {"MAN_DEF", 50000, 10, 1},
        {"WOMAN_DEF_HP", 50000, 10, 1},  {"WOMAN_ST_ATK", 50000, 10, 1}, {"WOMAN_MA_ATK", 50000, 10, 1},
        {"SUMMON_ATK", 100, 20, 2},      {"SUMMON_HP", 100, 20, 2},      {"REBORN_MAN", 10, 40, 5},
        {"CRITICAL_ATK", 20, 30, 2},     {"WOMAN_SPEED", 5, 200, 20},    {"MAN_MONSTER_SPEED", 10, 100, 10},
    };
    TreasureItemList list;
    int id = 1;
    for (const Row& row : rows) {
        eng::RefPtr<TreasureItem> item = TreasureItem::create();
        item->nTreasure_id = id++;
        item->nMaxLevel = row.maxLevel;
        item->nPrice = row.price;
        item->strTreasure_type = row.type;
        item->nPlusVal = row.plusVal;
        // The bonus starts at one step although the level starts at 0: "WOMAN_SPEED" begins with
        // nVal 20, "MAN_HP" with 1.
        item->nVal = row.plusVal;
        list.push_back(item);
    }
    return list;
}

eng::RefPtr<DicArray> TreasureData::ArrayToDicForTreasureItem(const TreasureItemList& list) {
    return ItemsToArray(list);
}

TreasureItemList TreasureData::DicToArrayForTreasureItem(const DicArray* array) {
    return ArrayToItems<TreasureItem>(array);
}

namespace {

// This pair gives the item templates the exact function types that io.List expects for the pick
// list.
eng::RefPtr<DicArray> BuyListToArray(const TreasureBuyItemList& list) { return ItemsToArray(list); }

TreasureBuyItemList ArrayToBuyList(const DicArray* array) { return ArrayToItems<TreasureBuyItem>(array); }

}  // namespace

void TreasureData::Members(MemberIO& io) {
    io("nDungeon", nDungeon);
    io("nDungeon2", nDungeon2);
    io("nDwarfCnt", nDwarfCnt);
    io("bTreasure1Open", bTreasure1Open);
    io("bTreasure2Open", bTreasure2Open);
    io.List("arTreasureList", arTreasureList, &TreasureData::ArrayToDicForTreasureItem,
            &TreasureData::DicToArrayForTreasureItem);
    io.List("arTreasureBuyList", arTreasureBuyList, &BuyListToArray, &ArrayToBuyList);
}

// Price, nPlusVal and nVal are not copied, so a changed table row alters them only for treasures
// the save lacks. A stored nMaxLevel of 30 on "REBORN_MAN" becomes 10, while its nNowLevel stays
// as saved.
void TreasureData::MergeDefaults() {
    MergeDefaultItems(arTreasureList, MakeTreasureList(), &TreasureItem::nTreasure_id,
                      [](TreasureItem& stored, const TreasureItem& table) {
                          stored.nMaxLevel = table.nMaxLevel;
                          stored.strTreasure_type = table.strTreasure_type;
                          stored.bCanBuy = table.bCanBuy;
                      });
    // Only an empty list is seeded; one with entries is left alone even if treasure 1 is not among
    // them.
    if (arTreasureBuyList.empty()) {
        eng::RefPtr<TreasureBuyItem> first = TreasureBuyItem::create();
        first->nTreasure_id = 1;
        first->bPickDone = true;
        arTreasureBuyList.push_back(first);
    }
}
