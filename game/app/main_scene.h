#pragma once
// Main: the title scene. For now it is only the pass-through into a new battle
// scene (what it also is for the special games); the title screen comes later.
#include "engine/core/node.h"

class Main : public eng::Layer {
public:
    static eng::RefPtr<eng::Scene> createScene();
    static eng::RefPtr<Main> create();
    const char* typeName() const override { return "Main"; }
    bool init() override;

    // Straight on to a new battle scene.
    void GoDirectGame(float dt);

private:
    Main() = default;
    ~Main() override;
};
