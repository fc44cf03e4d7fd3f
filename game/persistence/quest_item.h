#pragma once
#include <vector>

#include "engine/core/ref.h"

class MemberIO;

class QuestItem : public eng::Ref {
public:
    static eng::RefPtr<QuestItem> create();

    int nQuest_id = 0;      // stored: the quest kind 1..14
    int nGoal = 0;          // progress needed per reward (from the table)
    int nNow = 0;           // stored
    int nRewardType = 0;    // from the table: 3 pays gems, any other devil
    int nRewardVal = 0;     // from the table: paid per completed goal
    int nRCnt = 0;          // stored: rewards waiting to be taken
    bool bRewardOk = false; // runtime
    double nTime = 0;       // stored: epoch seconds of the last completion (orders the list)

    // Visits every stored member, in order (see record_io.h).
    void Members(MemberIO& io);
};

using QuestItemList = std::vector<eng::RefPtr<QuestItem>>;
