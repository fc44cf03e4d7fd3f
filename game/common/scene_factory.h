#pragma once
// A fresh scene holding one layer of class L built by eng::make, and none in it
// when the layer's init fails: the createScene of every scene of the game.
#include "engine/core/node.h"
#include "engine/core/ref.h"

template <class L>
eng::RefPtr<eng::Scene> SceneWithLayer() {
    auto scene = eng::Scene::create();
    if (auto layer = eng::make<L>()) scene->addChild(layer);
    return scene;
}
