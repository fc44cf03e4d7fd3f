#include "game/app/intro.h"

#include "engine/core/director.h"
#include "game/app/main_scene.h"
#include "game/ui/game_helper.h"

eng::RefPtr<eng::Scene> Intro::createScene() {
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

eng::RefPtr<Intro> Intro::create() {
    eng::RefPtr<Intro> layer(new Intro());
    if (!layer->init()) return nullptr;
    return layer;
}

bool Intro::init() {
    if (!eng::Layer::init()) return false;
    GameHelper::getInstance()->bBattleActive = false;
    scheduleOnce([this](float dt) { GoTitle(dt); }, 0.0f, "GoTitle");
    return true;
}

void Intro::GoTitle(float dt) {
    eng::Director::getInstance()->replaceScene(Main::createScene());
}
