/*
 * Holds the stored ad state; the field initialisers double as a new record's defaults, such as 4
 * ad skips.
 */
#pragma once
// AdData ("A_D"), owned by AdManager.
#include <string>

#include "game/persistence/data_interface.h"

class AdData : public DataRecord<AdData> {
public:
    explicit AdData(std::string key = KEY_AD_DATA) : DataRecord(std::move(key)) {}

    int nAdcnt = 0;
    bool Ad_Show_Ok = true;
    bool ShowOfferWall = false;
    int nAdSkipCnt = 4;

protected:
    void Members(MemberIO& io) override;
};
