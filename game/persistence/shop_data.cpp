/*
 * Holds the shop's flags and its timed reward steps, and combines stored progress with the step
 * table in the code. Members names what is stored, while MakeVideoRewardList builds a fresh copy
 * of the table. MergeDefaults joins the two by nVReward_id, so a step's id must keep its meaning
 * once saves exist.
 */
#include "game/persistence/shop_data.h"

#include "game/persistence/record_io.h"

eng::RefPtr<VideoRewardItem> VideoRewardItem::create() { return eng::RefPtr<VideoRewardItem>(new VideoRewardItem()); }

void VideoRewardItem::Members(MemberIO& io) {
    io("nVReward_id", nVReward_id);
    io("nNeedTime", nNeedTime);
    io("nPastTime", nPastTime);
    io("strReward_type", strReward_type);
    io("nVal", nVal);
}

VideoRewardItemList ShopData::MakeVideoRewardList() {
    struct Row {
        int needTime;
        int val;
    };
    // A row's position gives its id, so inserting a row shifts the ids after it. The fifth row
    // becomes step 5: 60 seconds for 3 gems.
    static const Row rows[] = {{10, 2}, {20, 2}, {30, 3}, {30, 3}, {60, 3}, {120, 4}, {180, 4}, {300, 5}, {600, 5}};
    VideoRewardItemList list;
    int id = 1;
    for (const Row& row : rows) {
        eng::RefPtr<VideoRewardItem> item = VideoRewardItem::create();
        item->nVReward_id = id;
        item->nNeedTime = row.needTime;
        // Step 1 starts with its full 10 seconds already counted; the other steps start at 0.
        item->nPastTime = id == 1 ? 10 : 0;
        item->strReward_type = "gem";
        item->nVal = row.val;
        list.push_back(item);
        ++id;
    }
    return list;
}

eng::RefPtr<DicArray> ShopData::ArrayToDicForVideoRewardItem(const VideoRewardItemList& list) {
    return ItemsToArray(list);
}

VideoRewardItemList ShopData::DicToArrayForVideoRewardItem(const DicArray* array) {
    return ArrayToItems<VideoRewardItem>(array);
}

void ShopData::Members(MemberIO& io) {
    io.List("arVideoRewardList", arVideoRewardList, &ShopData::ArrayToDicForVideoRewardItem,
            &ShopData::DicToArrayForVideoRewardItem);
    io("nNowVRID", nNowVRID);
    io("bRewardStart", bRewardStart);
    io("bAdVideoOpen", bAdVideoOpen);
    io("bSkillPackage", bSkillPackage);
    io("bFiveMnsterPackage", bFiveMnsterPackage);
    io("bTenGemPackage", bTenGemPackage);
    io("nTenGemCnt", nTenGemCnt);
    io("bVideoNo", bVideoNo);
}

// nPastTime is left out of the copy so that progress survives: a stored step 5 with need 45 and
// past 40 comes out as need 60, past 40. The flags outside the list are not touched here.
void ShopData::MergeDefaults() {
    MergeDefaultItems(arVideoRewardList, MakeVideoRewardList(), &VideoRewardItem::nVReward_id,
                      [](VideoRewardItem& stored, const VideoRewardItem& table) {
                          stored.nNeedTime = table.nNeedTime;
                          stored.strReward_type = table.strReward_type;
                          stored.nVal = table.nVal;
                      });
}
