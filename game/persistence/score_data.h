#pragma once
// ScoreData ("S_D"): the score list, owned by ScoreManager.
#include <string>

#include "game/persistence/data_interface.h"
#include "game/persistence/score_item.h"

class ScoreData : public DataRecord<ScoreData> {
public:
    explicit ScoreData(std::string key = KEY_SCORE_DATA) : DataRecord(std::move(key)) {}

    ScoreItemList arScoreList;

    // The default list: "BasicScore" with all scores 0.
    static ScoreItemList MakeScoreList();
    static eng::RefPtr<DicArray> ArrayToDicForScoreItem(const ScoreItemList& list);
    static ScoreItemList DicToArrayForScoreItem(const DicArray* array);

protected:
    void Members(MemberIO& io) override;
    // Appends each default score whose "Score_Id" is not stored.
    void MergeDefaults() override;
};
