#pragma once
// TreasureManager: the twelve treasures and their bonuses, the two dungeons,
// the raid's entry and reward, and the treasure list of the deck. Owns the
// "R_D" record.
#include <memory>
#include <string>

class TreasureData;
namespace eng {
class Node;
class Sprite;
class Layer;
}  // namespace eng

class TreasureManager {
public:
    static TreasureManager* getInstance();

    // A fresh record bound to "R_D", loaded from the store; the transient flags cleared.
    void InitData();
    // Null before the first InitData.
    TreasureData* GetTreasureData() const { return m_pTreasureData.get(); }

    // "nVal" of the first found treasure with that id / "strTreasure_type"; 0 when none.
    int GetTreasureVal(int id) const;
    int GetTreasureValByType(const std::string& type) const;

    // The treasure list inside host (the deck frame of the battle scene).
    void ShowTreasureList(eng::Node* host);
    void HideTreasureList();
    bool IsTreasureListShown() const { return m_bShowList; }

private:
    TreasureManager();
    ~TreasureManager();

    std::unique_ptr<TreasureData> m_pTreasureData;
    eng::Node* m_pHost = nullptr;
    eng::Sprite* m_pListBg = nullptr;
    eng::Layer* m_pContentLayer = nullptr;
    bool m_bShowList = false;
};
