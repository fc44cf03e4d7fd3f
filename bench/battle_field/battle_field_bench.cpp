// The battle at its busiest: the per-frame update and a whole 1/60 s frame
// with the largest field normal play can hold (a wave of twelve zombies,
// fifteen dogs, five monsters, missiles and beans in flight), and with ten and
// a hundred times that on the same road. "budget_pct" is the share of the
// 16.67 ms frame each one takes.
// Each run lays the field out afresh and averages the frames the library
// chooses to run; the fight's cost changes as it goes on, so runs of different
// lengths differ by a little.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/common/bench_game.h"
#include "engine/core/director.h"
#include "engine/platform/headless/headless_renderer.h"
#include "game/app/application.h"
#include "game/battle/game.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/data_interface.h"
#include "game/ui/game_helper.h"
#include "tests/battle_scenarios/battle_play_access.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kBudgetSeconds = 1.0 / 60.0;

// A running battle scene over a fresh game for one benchmark; all gone after it.
class Battle {
public:
    Battle() {
        if (!bench_.ready()) return;
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setRenderer(std::make_unique<eng::HeadlessRenderer>());
        bench::BenchGame::UseTheGamesArt();
        bench::BenchGame::LoadPastTheGuides();
        // Nothing ends the fight: the circle holds and nobody falls.
        StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e12;
        StatManager::getInstance()->GetStatItem(STAT_TYPE_MAN_HP)->nVal = 1e12;
        director->runWithScene(Game::createScene());
        game_ = Game::Current();
        for (int i = 0; i < 150; ++i) bench::BenchGame::StepPlaying(kFrame);  // past the banner
        game_->unschedule("OneSecRoop");                        // the field stays as laid out
    }
    Game* game() const { return game_; }

    // `scale` times the largest field, spread over the road.
    void LayOut(int scale) {
        BattlePlayAccess play(game_);
        play.ClearZombies();
        int n = 0;
        auto spot = [&n](float x0) {
            ++n;
            return eng::Vec2(x0 + static_cast<float>((n * 37) % 200), 391.0f + static_cast<float>((n * 53) % 120));
        };
        for (int i = 0; i < 12 * scale; ++i) Endless(play.AddZombie(ZOMBIE_TYPE_NORMAL, spot(150), 1e12, 0, 0));
        for (int i = 0; i < 15 * scale; ++i) Endless(play.AddZombie(ZOMBIE_TYPE_DOG, spot(150), 1e12, 0, 0));
        for (int i = 0; i < 5 * scale; ++i) {
            const int slot = i % 5 + 1;
            play.AddBattleMonster(slot, spot(60));
            MonsterItem* item = SkillManager::getInstance()->GetMonsterItem(slot);
            item->nMaxHP = item->nNowHP = 1e12;
            item->bMoving = false;  // they roam
        }
        for (int i = 0; i < 4 * scale; ++i) play.AddMisile(spot(120) + eng::Vec2(0, 30));
        for (int i = 0; i < 20 * scale; ++i) play.AddBean(spot(100) + eng::Vec2(0, 150));
    }

private:
    static void Endless(ZombieItem* z) { z->bWalking = false; }  // the update sends them walking

    bench::BenchGame bench_{"battle-field-bench"};
    Game* game_ = nullptr;
};

// Runs frame() once per iteration and reports the mean frame as a share of the budget.
template <class F>
void MeasureFrames(benchmark::State& state, F&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double perFrame = state.iterations() > 0 ? spent.count() / static_cast<double>(state.iterations()) : 0.0;
    state.counters["budget_pct"] = 100.0 * perFrame / kBudgetSeconds;
}

void BM_FieldUpdate(benchmark::State& state) {
    Battle battle;
    if (battle.game() == nullptr) return state.SkipWithError("no battle");
    battle.LayOut(static_cast<int>(state.range(0)));
    MeasureFrames(state, [&battle] { battle.game()->update(static_cast<float>(kFrame)); });
}
BENCHMARK(BM_FieldUpdate)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_FieldFrame(benchmark::State& state) {
    Battle battle;
    if (battle.game() == nullptr) return state.SkipWithError("no battle");
    battle.LayOut(static_cast<int>(state.range(0)));
    MeasureFrames(state, [] { bench::BenchGame::StepPlaying(kFrame); });
}
BENCHMARK(BM_FieldFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
