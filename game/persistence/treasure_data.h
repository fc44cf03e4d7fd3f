#pragma once
// TreasureData ("R_D"): treasures and dungeons, owned by TreasureManager.
#include <string>

#include "game/persistence/data_interface.h"
#include "game/persistence/treasure_buy_item.h"
#include "game/persistence/treasure_item.h"

class TreasureData : public DataRecord<TreasureData> {
public:
    explicit TreasureData(std::string key = KEY_TREASURE_DATA) : DataRecord(std::move(key)) {}

    int nDungeon = 1;
    int nDungeon2 = 10;
    int nDwarfCnt = 1;
    bool bTreasure1Open = true;
    bool bTreasure2Open = true;
    TreasureItemList arTreasureList;
    TreasureBuyItemList arTreasureBuyList;

    // The twelve treasures.
    static TreasureItemList MakeTreasureList();
    static eng::RefPtr<DicArray> ArrayToDicForTreasureItem(const TreasureItemList& list);
    static TreasureItemList DicToArrayForTreasureItem(const DicArray* array);

protected:
    void Members(MemberIO& io) override;
    // Matches by "nTreasure_id"; "nMaxLevel", "strTreasure_type" and bCanBuy come
    // from the table. An empty buy list gains {"nTreasure_id":1,"bPickDone":true}.
    void MergeDefaults() override;
};
