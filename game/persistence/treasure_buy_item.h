#pragma once
#include <vector>

#include "engine/core/ref.h"

class MemberIO;

class TreasureBuyItem : public eng::Ref {
public:
    static eng::RefPtr<TreasureBuyItem> create();

    int nTreasure_id = 0;
    bool bPickDone = false;

    // Visits every stored member, in order (see record_io.h).
    void Members(MemberIO& io);
};

using TreasureBuyItemList = std::vector<eng::RefPtr<TreasureBuyItem>>;
