/*
 * Keeps a list of scores matched by Score_Id, with one Members list per class for reading, writing
 * and checking, and a merge that supplies the default score when the list lacks it.
 */
#include "game/persistence/score_data.h"

#include "game/persistence/record_io.h"

eng::RefPtr<ScoreItem> ScoreItem::create() { return eng::RefPtr<ScoreItem>(new ScoreItem()); }

void ScoreItem::Members(MemberIO& io) {
    io("Score_Id", Score_Id);
    io("Now_Score", Now_Score);
    io("Prev_Score", Prev_Score);
    io("Best_Score", Best_Score);
}

ScoreItemList ScoreData::MakeScoreList() {
    eng::RefPtr<ScoreItem> basic = ScoreItem::create();
    basic->Score_Id = "BasicScore";
    return {basic};
}

eng::RefPtr<DicArray> ScoreData::ArrayToDicForScoreItem(const ScoreItemList& list) { return ItemsToArray(list); }

ScoreItemList ScoreData::DicToArrayForScoreItem(const DicArray* array) { return ArrayToItems<ScoreItem>(array); }

void ScoreData::Members(MemberIO& io) {
    io.List("arScoreList", arScoreList, &ScoreData::ArrayToDicForScoreItem, &ScoreData::DicToArrayForScoreItem);
}

// An empty list gains "BasicScore" at zero; a list that already holds that id comes out unchanged,
// Best_Score included.
void ScoreData::MergeDefaults() {
    // Stored scores are the player's: nothing is copied onto a stored item.
    MergeDefaultItems(arScoreList, MakeScoreList(), &ScoreItem::Score_Id, [](ScoreItem&, const ScoreItem&) {});
}
