#pragma once
#include <string>
#include <vector>

#include "engine/core/ref.h"

class MemberIO;

class ScoreItem : public eng::Ref {
public:
    static eng::RefPtr<ScoreItem> create();

    std::string Score_Id;
    double Now_Score = 0;
    double Prev_Score = 0;
    double Best_Score = 0;

    // Visits every stored member, in order (see record_io.h).
    void Members(MemberIO& io);
};

using ScoreItemList = std::vector<eng::RefPtr<ScoreItem>>;
