/*
 * Holds coin as a double and cash as an int, so only coin can exceed 32 bits.
 */
#pragma once
// MoneyData ("M_D"), owned by MoneyManager.
#include <string>

#include "game/persistence/data_interface.h"

class MoneyData : public DataRecord<MoneyData> {
public:
    explicit MoneyData(std::string key = KEY_MONEY_DATA) : DataRecord(std::move(key)) {}

    double nCoin = 0;
    int nCash = 0;

protected:
    void Members(MemberIO& io) override;
};
