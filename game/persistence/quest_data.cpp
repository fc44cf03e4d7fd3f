/*
 * Builds the quest table and moves the quest list to and from its stored form. Only id, progress,
 * waiting rewards and time are stored for a quest; MergeDefaults refills goal and reward from the
 * table, so a changed table also reaches old saves.
 */
#include "game/persistence/quest_data.h"

#include "game/persistence/record_io.h"

eng::RefPtr<QuestItem> QuestItem::create() { return eng::RefPtr<QuestItem>(new QuestItem()); }

void QuestItem::Members(MemberIO& io) {
    io("nQuest_id", nQuest_id);
    io("nNow", nNow);
    io("nRCnt", nRCnt);
    io("nTime", nTime);
}

QuestItemList QuestData::MakeQuestList() {
    struct Row {
        int goal;
        int rewardType;
        int rewardVal;
    };
    // A row's place gives its id: the third row, {100, 3, 2}, is quest 3 with goal 100 and 2 gems.
    // Reordering rows would attach stored progress to other quests.
    static const Row rows[] = {
        {1, 3, 5},  {60, 2, 2}, {100, 3, 2}, {80, 2, 2}, {1, 3, 10},  {1, 2, 10},  {1, 3, 10},
        {10, 2, 3}, {10, 3, 3}, {4, 2, 8},   {100, 2, 3}, {50, 2, 2}, {1, 2, 30}, {1, 2, 100},
    };
    QuestItemList list;
    int id = 1;
    for (const Row& row : rows) {
        eng::RefPtr<QuestItem> item = QuestItem::create();
        item->nQuest_id = id;
        item->nGoal = row.goal;
        item->nRewardType = row.rewardType;
        item->nRewardVal = row.rewardVal;
        // Gives new quests the distinct times 1 to 14, in table order and far below a present-day
        // epoch time.
        item->nTime = id;
        list.push_back(item);
        ++id;
    }
    return list;
}

eng::RefPtr<DicArray> QuestData::ArrayToDicForQuestItem(const QuestItemList& list) { return ItemsToArray(list); }

QuestItemList QuestData::DicToArrayForQuestItem(const DicArray* array) { return ArrayToItems<QuestItem>(array); }

void QuestData::Members(MemberIO& io) {
    io.List("arQuestList", arQuestList, &QuestData::ArrayToDicForQuestItem, &QuestData::DicToArrayForQuestItem);
    io("nManZ", nManZ);
    io("nWomanZ", nWomanZ);
    io("nSummonZ", nSummonZ);
    io("nTr", nTr);
    io("nNowMsg", nNowMsg);
    io("bMsg1", bMsg1);
    io("bMsg2", bMsg2);
    io("bMsg3", bMsg3);
    io("bMsg4", bMsg4);
    io("bMsg5", bMsg5);
    io("bMsg6", bMsg6);
    io("bMsg7", bMsg7);
    io("bMsg8", bMsg8);
    io("bMsg9", bMsg9);
    io("bMsg10", bMsg10);
}

void QuestData::MergeDefaults() {
    MergeDefaultItems(arQuestList, MakeQuestList(), &QuestItem::nQuest_id,
                      [](QuestItem& stored, const QuestItem& table) {
                          // Progress, waiting rewards and time are left as stored.
                          stored.nGoal = table.nGoal;
                          stored.nRewardType = table.nRewardType;
                          stored.nRewardVal = table.nRewardVal;
                      });
}
