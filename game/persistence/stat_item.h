#pragma once
#include <vector>

#include "engine/core/ref.h"

class MemberIO;

class StatItem : public eng::Ref {
public:
    static eng::RefPtr<StatItem> create();

    int nStat_id = 0;       // stored: STAT_TYPE
    int nLevel = 0;         // stored
    int nPriceType = 0;     // stored, always 1
    double nVal = 0;        // stored
    double nNowVal = 0;     // runtime
    double nUpVal = 0;      // runtime, from the table at every load
    double nPrice = 0;      // stored (may pass 2^31)
    bool bCanBuy = false;   // runtime, false at every load

    // Visits every stored member, in order (see record_io.h).
    void Members(MemberIO& io);
};

using StatItemList = std::vector<eng::RefPtr<StatItem>>;
