#pragma once
#include <string>
#include <vector>

#include "engine/core/ref.h"

class MemberIO;

class MonsterItem : public eng::Ref {
public:
    static eng::RefPtr<MonsterItem> create();

    int nMonster_id = 0;          // slot 1..5
    int nPick_id = 0;             // picture variant
    std::string strMonsterImg;    // picture stem, e.g. "3_Monster2_0"
    int nGrade = 0;               // runtime, equal to the slot, from the table
    int nLevel = 0;
    int nPrice = 0;               // gems for the next level
    double nMaxHP = 0;
    double nNowHP = 0;
    double nAtk = 0;
    int nCoolTime = 0;            // runtime seconds, from the table
    int nPastTime = 0;
    bool bEnable = false;         // the slot is open
    bool bCanBuy = false;         // runtime, from the table
    int nPickNum = 0;             // zombies destroyed needed to open the slot
    bool bDamageAni = false;      // runtime, from the table
    bool bMoving = false;         // runtime
    bool bBattle = false;         // runtime, from the table
    bool bDie = false;            // runtime

    // Visits every stored member, in order (see record_io.h).
    void Members(MemberIO& io);
};

using MonsterItemList = std::vector<eng::RefPtr<MonsterItem>>;
