#pragma once
// One zombie on the field: its kind, strength, state and sprite. The battle
// scene's zombie list holds the only reference; removing a zombie from the list
// ends it.
#include <string>

#include "engine/core/ref.h"
#include "engine/core/sprite.h"

enum ZOMBIE_TYPE {
    ZOMBIE_TYPE_NORMAL = 1,  // also the elite
    ZOMBIE_TYPE_DOG = 2,
    ZOMBIE_TYPE_FLOWER = 3,
    ZOMBIE_TYPE_BOSS = 4,
};

class ZombieItem : public eng::Ref {
public:
    static eng::RefPtr<ZombieItem> create() { return eng::RefPtr<ZombieItem>(new ZombieItem()); }

    int nPicNum = 1;
    ZOMBIE_TYPE nType = ZOMBIE_TYPE_NORMAL;
    std::string strPicPrefix;   // walking-frame prefix
    double nAtk = 0;            // damage dealt per contact
    double nDef = 0;            // taken off the man's and the missiles' damage
    double nMaxHP = 0;
    double nHP = 0;
    bool bDie = false;          // no longer collides, walks or is targeted
    bool bKnockBack = false;    // recoiling from a hit: does not collide
    bool bWalking = false;      // a walking action runs
    unsigned long long nHitFrame = 0;  // director frame of the last blow
    eng::RefPtr<eng::Sprite> pSprite;  // a child of the battle scene

private:
    ZombieItem() = default;
};
