/*
 * Hands out the one shared do-nothing scene, built on first use.
 */
#include "game/common/battle_scene.h"

BattleScene& BattleScene::None() {
    static BattleScene none;
    return none;
}
