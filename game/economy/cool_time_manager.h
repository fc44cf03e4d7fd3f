#pragma once
// CoolTimeManager: the named waiting timers ("MAN_COOL", "WOMAN_COOL",
// "TREA_COOL1", "TREA_COOL2", "SUMMON_COOL", "AD_COOL") kept in the "C_D"
// record. The top bar ticks them once a second of running game; the time the
// app was closed is credited from the wall clock (eng::Clock).
#include <memory>
#include <string>

class CoolTimeData;
class CoolTimeItem;

class CoolTimeManager {
public:
    static CoolTimeManager* getInstance();

    // A fresh record bound to "C_D", loaded from the store; then AdjustCoolTime
    // credits the time since the last save. Calling AdjustCoolTime again right
    // after is harmless: every span of wall-clock time is credited only once.
    void InitData();
    // Null before the first InitData.
    CoolTimeData* GetCoolTimeData() const { return m_pCoolTimeData.get(); }

    // First timer with that name, or null.
    CoolTimeItem* GetCoolTimeItem(const std::string& name) const;
    // Restart from 0 (the feature was used).
    void StartCoolTime(const std::string& name);
    // The timer has run out: what it guards may be used. False for an unknown name.
    bool CheckCoolTimeDone(const std::string& name) const;
    // Seconds left of the effective length (the set-back delay while adjusted).
    int GetRemainCoolTimeGap(const std::string& name) const;
    // Time left as "mm:ss" or "h:mm:ss"; 0 left shows the timer's full length.
    std::string GetRemainCoolTimeStr(const std::string& name) const;

    // One second of running game for every running timer (dt is ignored).
    void ControllCoolTime(float dt);
    // Credits the wall-clock time since each running timer was last brought up
    // to date, then stamps it with now. A clock found set back makes the timer
    // wait for the amount it went back instead.
    void AdjustCoolTime();

    // Seconds until "TREA_COOL2" ends for the reminder; 0 while it is stopped.
    int GetRemainCoolTimeGapForLocalPush() const;
    // "nLastPrevTime" := now (going to the background).
    void SaveLastPrevTime();
    // "nGap" := now - serverTime (seconds since the epoch).
    void SetTimeServerGap(long serverTime);

private:
    CoolTimeManager();
    ~CoolTimeManager();
    std::unique_ptr<CoolTimeData> m_pCoolTimeData;
};
