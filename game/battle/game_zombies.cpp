// Zombies: where roaming units head.
#include <algorithm>

#include "engine/core/director.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"

eng::Vec2 Game::GetZombieRandomPosition() {
    KestuCommon* common = KestuCommon::getInstance();
    eng::Vec2 point(static_cast<float>(common->GetRandom(197, 370)), static_cast<float>(common->GetRandom(391, 513)));
    const int index = common->GetRandom(0, static_cast<int>(m_arZombie.size()) - 1);
    const ZombieItem* zombie = m_arZombie.at(static_cast<size_t>(index));
    if (zombie == nullptr || zombie->bDie || !zombie->pSprite) return point;

    const float visibleWidth = eng::Director::getInstance()->getVisibleSize().width;
    point = zombie->pSprite->getPosition();
    if (m_bSummonGameHere) {
        point.x -= 120.0f;
        if (zombie->pSprite->getPositionX() <= visibleWidth) point.x = std::max(point.x, 197.0f);
    } else if (point.x > visibleWidth) {
        point.x -= 120.0f;
    }
    return point;
}
