/*
 * Maps the timers to and from their stored form and holds the table of default timers.
 * MakeCoolTimeList builds a fresh list, which MergeDefaults combines with the stored one after a
 * load. On the way out, ArrayToDicForCoolTimeItem stamps each timer before the list is packed.
 */
#include "game/persistence/cool_time_data.h"

#include "engine/services/clock.h"
#include "game/persistence/record_io.h"

eng::RefPtr<CoolTimeItem> CoolTimeItem::create() { return eng::RefPtr<CoolTimeItem>(new CoolTimeItem()); }

void CoolTimeItem::Members(MemberIO& io) {
    // The quoted names are the stored format: a renamed one no longer matches saves already
    // written.
    io("CoolTime_id", CoolTime_id);
    io("bEnableCoolTime", bEnableCoolTime);
    io("nCoolTime", nCoolTime);
    io("nNowCoolTimeSec", nNowCoolTimeSec);
    io("nLastPrevCoolTime", nLastPrevCoolTime);
    io("nLastPrevCoolTimeSec", nLastPrevCoolTimeSec);
    io("bAdjustCoolTime", bAdjustCoolTime);
    io("nAdjustDelayCoolTime", nAdjustDelayCoolTime);
    io("bCoolTimeDone", bCoolTimeDone);
}

CoolTimeData::CoolTimeData(std::string key)
    : DataRecord(std::move(key)), nLastPrevTime(static_cast<double>(eng::Clock::now())) {}

CoolTimeItemList CoolTimeData::MakeCoolTimeList() {
    struct Row {
        const char* id;
        bool enabled;
        int length;
        int counted;
        bool done;
    };
    // Enabled timers start half way, such as MAN_COOL with 60 of its 120 seconds counted. The two
    // TREA_COOL rows start disabled, at 0 and already done.
    static const Row rows[] = {
        {"MAN_COOL", true, 120, 60, false},     {"WOMAN_COOL", true, 150, 75, false},
        {"TREA_COOL1", false, 10800, 0, true},  {"TREA_COOL2", false, 28800, 0, true},
        {"SUMMON_COOL", true, 180, 90, false},  {"AD_COOL", true, 210, 105, false},
    };
    const double now = static_cast<double>(eng::Clock::now());
    CoolTimeItemList list;
    for (const Row& row : rows) {
        eng::RefPtr<CoolTimeItem> item = CoolTimeItem::create();
        item->CoolTime_id = row.id;
        item->bEnableCoolTime = row.enabled;
        item->nCoolTime = row.length;
        item->nNowCoolTimeSec = row.counted;
        item->nLastPrevCoolTime = now;
        item->bCoolTimeDone = row.done;
        list.push_back(item);
    }
    return list;
}

eng::RefPtr<DicArray> CoolTimeData::ArrayToDicForCoolTimeItem(const CoolTimeItemList& list) {
    // Each save remembers where every timer stood and when, so the time spent
    // closed can be credited at the next start.
    const double now = static_cast<double>(eng::Clock::now());
    for (const auto& item : list) {
        if (!item) continue;
        // This changes the live timers although the list is const, because the list holds
        // pointers. A timer standing at 40 when saved keeps 40 and the save time as the base for
        // later crediting.
        item->nLastPrevCoolTimeSec = item->nNowCoolTimeSec;
        item->nLastPrevCoolTime = now;
    }
    return ItemsToArray(list);
}

CoolTimeItemList CoolTimeData::DicToArrayForCoolTimeItem(const DicArray* array) {
    return ArrayToItems<CoolTimeItem>(array);
}

void CoolTimeData::Members(MemberIO& io) {
    io.List("arCoolTimeList", arCoolTimeList, &CoolTimeData::ArrayToDicForCoolTimeItem,
            &CoolTimeData::DicToArrayForCoolTimeItem);
    io("nLastPrevTime", nLastPrevTime);
    io("nGapFirst", nGapFirst);
    io("nGap", nGap);
}

void CoolTimeData::MergeDefaults() {
    // Only the length is copied onto a stored timer: a save holding 100 for MAN_COOL gets 120,
    // while its count and flags stay as saved.
    MergeDefaultItems(arCoolTimeList, MakeCoolTimeList(), &CoolTimeItem::CoolTime_id,
                      [](CoolTimeItem& stored, const CoolTimeItem& table) { stored.nCoolTime = table.nCoolTime; });
}
