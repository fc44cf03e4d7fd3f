#pragma once
// Shows the desktop host's notices (leaderboards, achievements, shares, the
// cloud slot) as a small panel on top of whatever scene is running, so those
// buttons answer on screen as the phone's own panels would.
#include "engine/core/node.h"
#include "host/desktop_host.h"

class NoticeView {
public:
    // Above every layer the game makes.
    static constexpr int kZOrder = 100000;
    static constexpr int kTag = 947001;

    // Builds, moves to the running scene or takes away the panel to match `notice`.
    void update(const host::DesktopHost::Notice* notice);
    const eng::Node* panel() const { return panel_.get(); }

private:
    eng::RefPtr<eng::Node> panel_;
    int serial_ = 0;
};
