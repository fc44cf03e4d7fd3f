#pragma once
// ScoreManager: owner of the named-score record ("S_D"). No rule of play reads
// or changes it; it is only loaded, saved and carried in the cloud bundle.
#include <memory>

class ScoreData;

class ScoreManager {
public:
    static ScoreManager* getInstance();

    // A fresh record bound to "S_D", loaded from the store (defaults when empty).
    void InitData();
    // Null before the first InitData.
    ScoreData* GetScoreData() const { return m_pScoreData.get(); }

private:
    ScoreManager();
    ~ScoreManager();
    std::unique_ptr<ScoreData> m_pScoreData;
};
