#pragma once
// CoolTimeData ("C_D"): the timers, owned by CoolTimeManager.
#include <string>

#include "game/persistence/cool_time_item.h"
#include "game/persistence/data_interface.h"

class CoolTimeData : public DataRecord<CoolTimeData> {
public:
    // "nLastPrevTime" starts at the time of creation.
    explicit CoolTimeData(std::string key = KEY_COOLTIME_DATA);

    CoolTimeItemList arCoolTimeList;
    double nLastPrevTime = 0;
    bool nGapFirst = false;
    double nGap = 0;

    // "MAN_COOL", "WOMAN_COOL", "TREA_COOL1", "TREA_COOL2", "SUMMON_COOL", "AD_COOL".
    static CoolTimeItemList MakeCoolTimeList();
    // Snapshots every item first: nLastPrevCoolTimeSec = nNowCoolTimeSec and
    // nLastPrevCoolTime = now; the items keep the snapshot.
    static eng::RefPtr<DicArray> ArrayToDicForCoolTimeItem(const CoolTimeItemList& list);
    static CoolTimeItemList DicToArrayForCoolTimeItem(const DicArray* array);

protected:
    void Members(MemberIO& io) override;
    // Matches by "CoolTime_id"; "nCoolTime" comes from the table.
    void MergeDefaults() override;
};
