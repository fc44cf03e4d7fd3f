#pragma once
// ShopData ("SH_D"): shop flags and video reward steps, owned by ShopManager.
#include <string>

#include "game/persistence/data_interface.h"
#include "game/persistence/video_reward_item.h"

class ShopData : public DataRecord<ShopData> {
public:
    explicit ShopData(std::string key = KEY_SHOP_DATA) : DataRecord(std::move(key)) {}

    VideoRewardItemList arVideoRewardList;
    int nNowVRID = 1;
    bool bRewardStart = true;
    bool bAdVideoOpen = false;
    bool bSkillPackage = false;
    bool bFiveMnsterPackage = false;
    bool bTenGemPackage = false;
    int nTenGemCnt = 0;
    bool bVideoNo = false;

    // Steps 1..9.
    static VideoRewardItemList MakeVideoRewardList();
    static eng::RefPtr<DicArray> ArrayToDicForVideoRewardItem(const VideoRewardItemList& list);
    static VideoRewardItemList DicToArrayForVideoRewardItem(const DicArray* array);

protected:
    void Members(MemberIO& io) override;
    // Matches by "nVReward_id"; "nNeedTime", "strReward_type" and "nVal" come from
    // the table.
    void MergeDefaults() override;
};
