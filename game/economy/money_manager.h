#pragma once
// MoneyManager: owner of the coin and cash record ("M_D"). No rule of play reads
// or changes it; it is only loaded, saved and carried in the cloud bundle.
#include <memory>

class MoneyData;

class MoneyManager {
public:
    static MoneyManager* getInstance();

    // A fresh record bound to "M_D", loaded from the store (defaults when empty).
    void InitData();
    // Null before the first InitData.
    MoneyData* GetMoneyData() const { return m_pMoneyData.get(); }

private:
    MoneyManager();
    ~MoneyManager();
    std::unique_ptr<MoneyData> m_pMoneyData;
};
