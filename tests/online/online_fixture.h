#pragma once
// A whole game with every record loaded and the way in to a running battle
// scene (see BattleTest), with the ad manager at hand.
#include "game/online/ad_manager.h"
#include "game/persistence/data_interface.h"
#include "tests/battle/battle_fixture.h"

class OnlineTest : public BattleTest {
protected:
    static AdManager* ads() { return AdManager::getInstance(); }
    static AdData& adData() { return *AdManager::getInstance()->GetAdData(); }
};
