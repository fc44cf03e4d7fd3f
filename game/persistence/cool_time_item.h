#pragma once
#include <string>
#include <vector>

#include "engine/core/ref.h"

class MemberIO;

// One named timer; every member is stored.
class CoolTimeItem : public eng::Ref {
public:
    static eng::RefPtr<CoolTimeItem> create();

    std::string CoolTime_id;
    bool bEnableCoolTime = false;
    int nCoolTime = 0;                // length in seconds, from the default table at every load
    int nNowCoolTimeSec = 0;          // seconds counted so far
    double nLastPrevCoolTime = 0;     // epoch seconds at the last save
    int nLastPrevCoolTimeSec = 0;     // nNowCoolTimeSec at the last save
    bool bAdjustCoolTime = false;     // the clock was found set back
    int nAdjustDelayCoolTime = 0;
    bool bCoolTimeDone = false;

    // Visits every stored member, in order (see record_io.h).
    void Members(MemberIO& io);
};

using CoolTimeItemList = std::vector<eng::RefPtr<CoolTimeItem>>;
