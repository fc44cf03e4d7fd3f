#pragma once
// WholeGame: the operations on the whole game that the folders below the
// application ask of it: loading and saving every record, the cloud bundle,
// and starting again from the intro or the title scene. The application sets
// its own in Live() when it loads the records (Application::InitSetting); the
// base itself is the stand-in before that, on which every call does nothing.
#include <string>

#include "game/common/live_ref.h"

class WholeGame {
public:
    virtual ~WholeGame() = default;
    static WholeGame& None();
    static LiveRef<WholeGame>& Live();

    virtual void InitSetting() {}
    virtual void SaveDataAll() {}
    virtual std::string DataForClude() { return ""; }
    virtual bool LoadDataByCloud(const std::string& bundle) { return false; }
    // A fresh intro or title scene replaces the running one.
    virtual void ReplaceWithIntro() {}
    virtual void ReplaceWithTitle() {}
};
