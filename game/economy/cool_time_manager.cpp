/*
 * Counts named waiting timers, kept as items of one record, up to their length. Two clocks feed
 * the same count: ControllCoolTime adds one per call, and AdjustCoolTime adds the wall-clock
 * seconds since the item's stamp. Both pass over timers that are stopped or done, so a finished
 * timer stays finished until StartCoolTime restarts it. InitData has to run first; before it the
 * lookups find nothing and the walks over the list return at once.
 */
#include "game/economy/cool_time_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/services/clock.h"
#include "game/common/capped.h"
#include "game/persistence/cool_time_data.h"
#include "game/persistence/find_item.h"

namespace {

bool IsRunning(const CoolTimeItem& item) { return item.bEnableCoolTime && !item.bCoolTimeDone; }

// While adjusted, the delay for a set-back clock stands in for the timer's own length.
int EffectiveLength(const CoolTimeItem& item) {
    return item.bAdjustCoolTime ? item.nAdjustDelayCoolTime : item.nCoolTime;
}

// The same stamp a save gives: the count is up to date as of now.
void Stamp(CoolTimeItem& item, int64_t now) {
    item.nLastPrevCoolTime = static_cast<double>(now);
    item.nLastPrevCoolTimeSec = item.nNowCoolTimeSec;
}

// Whole seconds from a stamp to now. A stamp no clock gives (a damaged store, a
// foreign cloud bundle) is held to a span that cannot overflow the count.
int64_t SecondsSince(double stamp, int64_t now) {
    // 4e18 fits int64_t (about 9.2e18) with room left for AdjustCoolTime to add an int count to
    // it.
    constexpr double kLimit = 4e18;
    const double d = static_cast<double>(now) - std::trunc(stamp);
    // std::clamp would let a NaN through, and casting that to an integer is undefined.
    if (std::isnan(d)) return 0;
    return static_cast<int64_t>(std::clamp(d, -kLimit, kLimit));
}

}  // namespace

CoolTimeManager* CoolTimeManager::getInstance() {
    static CoolTimeManager* instance = new CoolTimeManager();
    return instance;
}

CoolTimeManager::CoolTimeManager() = default;
CoolTimeManager::~CoolTimeManager() = default;

void CoolTimeManager::InitData() {
    m_pCoolTimeData = std::make_unique<CoolTimeData>();
    m_pCoolTimeData->LoadData();
    // Needs the loaded stamps, so it must follow LoadData.
    AdjustCoolTime();
}

CoolTimeItem* CoolTimeManager::GetCoolTimeItem(const std::string& name) const {
    if (!m_pCoolTimeData) return nullptr;
    return FindItem(m_pCoolTimeData->arCoolTimeList, &CoolTimeItem::CoolTime_id, name, SearchFrom::First);
}

void CoolTimeManager::StartCoolTime(const std::string& name) {
    CoolTimeItem* item = GetCoolTimeItem(name);
    if (!item) return;
    item->nNowCoolTimeSec = 0;
    item->bEnableCoolTime = true;
    item->nLastPrevCoolTimeSec = 0;
    item->bAdjustCoolTime = false;
    item->bCoolTimeDone = false;
    // The stamp belongs to the restart: with an old one, the next AdjustCoolTime would credit time
    // from before it.
    item->nLastPrevCoolTime = static_cast<double>(eng::Clock::now());
}

bool CoolTimeManager::CheckCoolTimeDone(const std::string& name) const {
    const CoolTimeItem* item = GetCoolTimeItem(name);
    return item && item->bCoolTimeDone;
}

int CoolTimeManager::GetRemainCoolTimeGap(const std::string& name) const {
    const CoolTimeItem* item = GetCoolTimeItem(name);
    if (!item) return 0;
    return EffectiveLength(*item) - item->nNowCoolTimeSec;
}

std::string CoolTimeManager::GetRemainCoolTimeStr(const std::string& name) const {
    const CoolTimeItem* item = GetCoolTimeItem(name);
    if (!item) return "00:00";
    int t = GetRemainCoolTimeGap(name);
    // Only exactly 0 is replaced, so a finished 600-second timer reads "10:00". With hours, 3725
    // seconds give "01:02:05".
    if (t == 0) t = item->nCoolTime;
    const int h = t / 3600;
    const int m = (t / 60) % 60;
    const int r = t % 60;
    char text[48];
    if (h > 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, r);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", m, r);
    }
    return text;
}

void CoolTimeManager::ControllCoolTime(float) {
    if (!m_pCoolTimeData) return;
    for (const auto& ptr : m_pCoolTimeData->arCoolTimeList) {
        if (!ptr || !IsRunning(*ptr)) continue;
        CoolTimeItem& item = *ptr;
        const int length = EffectiveLength(item);
        // The count can already be past the length when a set-back delay is shorter than it: at
        // count 50 with a delay of 20, this tick restarts at 1 and 19 more end the wait.
        if (item.nNowCoolTimeSec < length) {
            item.nNowCoolTimeSec = AddCapped(item.nNowCoolTimeSec, 1);
        } else {
            item.nNowCoolTimeSec = 1;
        }
        // Tested after the tick, so a length of 60 is done on the tick that reaches 60, and a
        // length of 0 on the first tick.
        if (length - item.nNowCoolTimeSec < 1) {
            item.bCoolTimeDone = true;
            if (item.bAdjustCoolTime) {
                // The delay served one wait only; the next start uses the timer's own length
                // again.
                item.bAdjustCoolTime = false;
                item.nAdjustDelayCoolTime = item.nCoolTime;
            }
        }
    }
}

void CoolTimeManager::AdjustCoolTime() {
    if (!m_pCoolTimeData) return;
    const int64_t now = eng::Clock::now();
    for (const auto& ptr : m_pCoolTimeData->arCoolTimeList) {
        if (!ptr || !IsRunning(*ptr)) continue;
        CoolTimeItem& item = *ptr;
        const int64_t d = SecondsSince(item.nLastPrevCoolTime, now);
        if (d < 0) {
            // The clock went back: wait for the amount it went back, not the length.
            item.bAdjustCoolTime = true;
            // The cap comes before the cast, since a damaged stamp can give a span far beyond int.
            item.nAdjustDelayCoolTime = d < -INT_MAX ? INT_MAX : static_cast<int>(-d);
        } else {
            const int64_t count = item.nNowCoolTimeSec + d;
            if (count >= item.nCoolTime) {
                item.bCoolTimeDone = true;
                // Length 60, count 50 and 100 seconds away make 150: the timer is done and keeps
                // the remainder 30. The test for a positive length avoids a division by zero.
                item.nNowCoolTimeSec = item.nCoolTime > 0 ? static_cast<int>(count % item.nCoolTime) : 0;
            } else {
                item.nNowCoolTimeSec = static_cast<int>(count);
            }
        }
        // Credited up to now: a later adjustment must not credit this span again.
        Stamp(item, now);
    }
}

int CoolTimeManager::GetRemainCoolTimeGapForLocalPush() const {
    const CoolTimeItem* item = GetCoolTimeItem("TREA_COOL2");
    if (!item || !item->bEnableCoolTime) return 0;
    return GetRemainCoolTimeGap("TREA_COOL2");
}

void CoolTimeManager::SaveLastPrevTime() {
    if (!m_pCoolTimeData) return;
    // Separate from the stamps of the items: AdjustCoolTime works from those and does not read
    // this one.
    m_pCoolTimeData->nLastPrevTime = static_cast<double>(eng::Clock::now());
}

void CoolTimeManager::SetTimeServerGap(long serverTime) {
    if (!m_pCoolTimeData) return;
    // In doubles: a server time from a bad reply must not overflow the difference.
    m_pCoolTimeData->nGap = static_cast<double>(eng::Clock::now()) - static_cast<double>(serverTime);
}
