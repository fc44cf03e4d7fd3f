#pragma once
// QuestData ("Q_D"): quests and achievement counters, owned by QuestManager.
#include <string>

#include "game/persistence/data_interface.h"
#include "game/persistence/quest_item.h"

class QuestData : public DataRecord<QuestData> {
public:
    explicit QuestData(std::string key = KEY_QUEST_DATA) : DataRecord(std::move(key)) {}

    QuestItemList arQuestList;
    int nManZ = 0;
    int nWomanZ = 0;
    int nSummonZ = 0;
    int nTr = 0;
    int nNowMsg = 1;
    bool bMsg1 = false;
    bool bMsg2 = false;
    bool bMsg3 = false;
    bool bMsg4 = false;
    bool bMsg5 = false;
    bool bMsg6 = false;
    bool bMsg7 = false;
    bool bMsg8 = false;
    bool bMsg9 = false;
    bool bMsg10 = false;

    // Quests 1..14.
    static QuestItemList MakeQuestList();
    static eng::RefPtr<DicArray> ArrayToDicForQuestItem(const QuestItemList& list);
    static QuestItemList DicToArrayForQuestItem(const DicArray* array);

protected:
    void Members(MemberIO& io) override;
    // Matches by "nQuest_id"; goal, reward kind and amount come from the table.
    void MergeDefaults() override;
};
