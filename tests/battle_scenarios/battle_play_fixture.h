#pragma once
// A battle scene on a fresh store with a scripted random source: every draw
// is the lowest value of its range unless a test queues others.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/common/random_source.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/persistence/data_interface.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle_scenarios/battle_play_access.h"

enum class PlayMode { Normal, Run, Summon, Raid };

class BattlePlayTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Script({});
    }

    // The player reads every window the moment it opens (a window stops the
    // whole scene until it is closed), so a play goes on without them.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            BattleTest::Step();
            while (Game* game = Game::Current()) {
                if (game->getChildByTag(GameHelper::kTagSelect) == nullptr) break;
                game->CloseTuto(nullptr);
            }
        }
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }

    // From now on the draws come from this queue (then the lowest of each range).
    ScriptedRandomSource* Script(std::initializer_list<uint32_t> draws) {
        auto source = std::make_unique<ScriptedRandomSource>(draws);
        random_ = source.get();
        KestuCommon::getInstance()->SetRandomSource(std::move(source));
        return random_;
    }

    Game* Start(PlayMode mode = PlayMode::Normal) {
        logic()->ClearGameModes();
        if (mode == PlayMode::Run) logic()->SetRunGame(true);
        if (mode == PlayMode::Summon) logic()->SetSummonGame(true);
        if (mode == PlayMode::Raid) logic()->SetRaidGame(true);
        return StartBattle();
    }

    BattlePlayAccess Play() const { return BattlePlayAccess(game_); }
    static GameLogicData* Logic() { return GameLogicManager::getInstance()->GetGameLogicData(); }
    static StatItem* Stat(STAT_TYPE type) { return StatManager::getInstance()->GetStatItem(type); }
    static StatData* Wallet() { return StatManager::getInstance()->GetStatData(); }

    // The treasure of that type found at a value.
    static void SetTreasure(const std::string& type, int value) {
        for (const auto& t : TreasureManager::getInstance()->GetTreasureData()->arTreasureList) {
            if (t->strTreasure_type == type) {
                t->bEnable = true;
                t->nVal = value;
            }
        }
    }

    // Steps frames until the condition holds; false when it never did in time.
    bool StepUntil(const std::function<bool()>& done, double maxSeconds) {
        const int frames = static_cast<int>(maxSeconds * 60);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    int CountZombies(ZOMBIE_TYPE type) const {
        int n = 0;
        for (const auto& z : game_->GetZombieList()) n += z->nType == type ? 1 : 0;
        return n;
    }

    ScriptedRandomSource* random_ = nullptr;
};
