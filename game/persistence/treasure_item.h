#pragma once
#include <string>
#include <vector>

#include "engine/core/ref.h"

class MemberIO;

class TreasureItem : public eng::Ref {
public:
    static eng::RefPtr<TreasureItem> create();

    int nTreasure_id = 0;
    int nMaxLevel = 0;              // from the table at every load
    int nNowLevel = 0;
    int nPrice = 0;                 // devil for the next level
    std::string strTreasure_type;   // the bonus kind, from the table at every load
    int nPlusVal = 0;               // gain of nVal per level
    int nVal = 0;                   // the bonus value
    bool bEnable = false;           // the treasure has been found
    bool bCanBuy = false;           // runtime, false at every load
    double nPickNum = 0;            // epoch seconds of the last find; orders the list

    // Visits every stored member, in order (see record_io.h).
    void Members(MemberIO& io);
};

using TreasureItemList = std::vector<eng::RefPtr<TreasureItem>>;
