#include "game/app/main_scene.h"

#include "engine/core/director.h"
#include "game/battle/game.h"
#include "game/economy/game_logic_manager.h"
#include "game/ui/game_helper.h"

eng::RefPtr<eng::Scene> Main::createScene() {
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

eng::RefPtr<Main> Main::create() {
    eng::RefPtr<Main> layer(new Main());
    if (!layer->init()) return nullptr;
    return layer;
}

Main::~Main() {
    GameHelper* helper = GameHelper::getInstance();
    if (helper->pMain == this) helper->pMain = nullptr;
}

bool Main::init() {
    if (!eng::Layer::init()) return false;
    GameHelper* helper = GameHelper::getInstance();
    helper->bBattleActive = false;
    helper->bTitleActive = true;
    helper->pMain = this;
    if (!helper->bDirectGame) GameLogicManager::getInstance()->ClearGameModes();
    scheduleOnce([this](float dt) { GoDirectGame(dt); }, 0.0001f, "GoDirectGame");
    return true;
}

void Main::GoDirectGame(float dt) {
    GameHelper::getInstance()->bDirectGame = false;
    eng::Director::getInstance()->replaceScene(Game::createScene());
}
