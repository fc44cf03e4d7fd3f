#pragma once
// GameHelperData ("H_D"): flags and counters of the interface, owned by GameHelper.
#include <cstddef>
#include <string>
#include <vector>

#include "game/persistence/data_interface.h"

class GameHelperData : public DataRecord<GameHelperData> {
public:
    // The default key is a string defined in another source file, so objects should not be built
    // during static initialization, when it may not exist yet.
    explicit GameHelperData(std::string key = KEY_GAMEHELPER_DATA) : DataRecord(std::move(key)) {}

    int nGameCount = 0;
    int nDay = 0;
    int nDayCount = 0;
    bool bReviewOK = false;
    bool bSound = true;
    bool bPush = false;  // set: local notifications are off
    std::string strUserId = "1";
    int nTutorial = 0;  // always stored as 0, never read back
    bool bCouponPRGet = false;
    bool bCheckClientCoupon = false;
    int nTip = 0;
    int nRank = 153;
    int nNowHP = 0;
    bool bStart = false;
    bool bGameClear = false;
    bool bCoinTouch = false;
    bool bSR = false;
    bool bFirstShop = false;
    bool bIntro = false;
    bool bFirstup = false;
    bool bFirstsu = false;
    bool bFirsttr = false;
    bool bFirstmi = false;
    bool bFirstsh = false;
    bool bFirstStart = false;
    bool bFirstStart2 = false;
    bool bFirstStage3 = false;
    bool bFirstSkillMan = false;
    bool bFirstSkillWoman = false;
    bool bFirstChangeMan = false;
    bool bFirstChangeWoMan = false;
    bool bFirstChangeSummon = false;
    bool bFirstAdReward = false;
    bool bCheckBtn = false;
    bool bFirstRank = false;
    int nSummonGuide = 0;
    int nRunGameGuide = 0;
    int nRunGameGuide2 = 0;
    bool bEventS = false;
    bool patch1 = true;
    std::string strTempUserId = "1";
    bool bIdFix = false;
    bool bGDPR_P = false;
    bool bData_Ok = false;
    bool bNewBal1 = true;
    bool b7E = false;
    bool bShopF = false;
    bool bAdSkipNudge = false;
    bool bMonsterNudge = false;
    bool bKR_P = false;
    // The ids of the last gifts from the game server that were granted, oldest
    // first (at most kGiftIdsKept): one handed out again is not granted again.
    static constexpr size_t kGiftIdsKept = 64;
    std::vector<std::string> arGiftIds;

protected:
    void Members(MemberIO& io) override;
};
