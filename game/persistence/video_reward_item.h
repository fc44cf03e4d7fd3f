#pragma once
#include <string>
#include <vector>

#include "engine/core/ref.h"

class MemberIO;

class VideoRewardItem : public eng::Ref {
public:
    static eng::RefPtr<VideoRewardItem> create();

    int nVReward_id = 0;
    int nNeedTime = 0;            // seconds, from the table at every load
    int nPastTime = 0;            // seconds
    std::string strReward_type;   // from the table ("gem")
    int nVal = 0;                 // from the table

    // Visits every stored member, in order (see record_io.h).
    void Members(MemberIO& io);
};

using VideoRewardItemList = std::vector<eng::RefPtr<VideoRewardItem>>;
