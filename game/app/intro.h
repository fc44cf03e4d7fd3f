#pragma once
// Intro: the first scene of every launch. For now it only hands over to the
// title scene on its first frame; the logo, the data guide, the consent panels
// and the title card come later.
#include "engine/core/node.h"

class Intro : public eng::Layer {
public:
    static eng::RefPtr<eng::Scene> createScene();
    static eng::RefPtr<Intro> create();
    const char* typeName() const override { return "Intro"; }
    bool init() override;

    // Replaces the running scene by the title scene.
    void GoTitle(float dt);

private:
    Intro() = default;
};
