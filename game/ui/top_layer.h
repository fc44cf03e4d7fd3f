#pragma once
// TopLayer: the thin bar at the top of the title and battle scenes. It carries
// the corner buttons and owns the game's one-second service clock
// (controll_time), which drives the video-reward payout, every cool-time, the
// cloud and sign-in polling and the per-second checks of the managers.
#include "engine/core/menu.h"
#include "engine/core/ref.h"

class TopLayer : public eng::Layer {
public:
    static eng::RefPtr<TopLayer> create();
    const char* typeName() const override { return "TopLayer"; }
    bool init() override;

    // true: the title menu (settings, ranking, cloud); false: the battle menu
    // (pause, ranking). The other menu is hidden and disabled.
    void Show_TopMenu(bool bTitle);

    void TouchSetting(eng::Ref* sender);
    void TouchCloud(eng::Ref* sender);
    void TouchPause(eng::Ref* sender);
    void TouchRank(eng::Ref* sender);

    // The one-second clock.
    void controll_time(float dt);

    // Ticks since creation; back to 1 after 99999999.
    int GetTimeCount() const { return m_nTimeCount; }
    eng::Menu* GetTitleMenu() const { return m_pTitleMenu; }
    eng::Menu* GetGameMenu() const { return m_pGameMenu; }

private:
    void Make_TopMenu_Box();

    eng::Menu* m_pTitleMenu = nullptr;
    eng::Menu* m_pGameMenu = nullptr;
    int m_nTimeCount = 0;
};
