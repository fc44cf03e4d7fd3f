#pragma once
// QuestManager: the fourteen repeatable quests, the achievement counters, the
// message game's unlocks and the quest list of the deck. Owns the "Q_D" record.
#include <memory>

class QuestData;
namespace eng {
class Node;
class Sprite;
class Layer;
}  // namespace eng

class QuestManager {
public:
    static QuestManager* getInstance();

    // A fresh record bound to "Q_D", loaded from the store; the list-shown flag cleared.
    void InitData();
    // Null before the first InitData.
    QuestData* GetQuestData() const { return m_pQuestData.get(); }

    // The quest list inside host (the deck frame of the battle scene).
    void ShowQuestList(eng::Node* host);
    void HideQuestList();
    bool IsQuestListShown() const { return m_bShowList; }

private:
    QuestManager();
    ~QuestManager();

    std::unique_ptr<QuestData> m_pQuestData;
    eng::Node* m_pHost = nullptr;
    eng::Sprite* m_pListBg = nullptr;
    eng::Layer* m_pContentLayer = nullptr;
    bool m_bShowList = false;
};
