// The same seed gives the same battle, frame for frame, in every mode of play:
// a fingerprint of the whole scene (draw order, places, looks) taken every
// second must come out the same on a second run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/common/random_source.h"
#include "tests/battle_scenarios/battle_play_fixture.h"

namespace {

// FNV-1a over everything a frame shows, in draw order.
class Fingerprint : public eng::NodeVisitor {
public:
    void visit(eng::Node* node) override {
        std::ostringstream line;
        line << node->typeName() << ' ' << node->getTag() << ' ' << node->getLocalZOrder() << ' '
             << node->getPositionX() << ',' << node->getPositionY() << ' ' << node->getScaleX() << ' '
             << node->getRotation() << ' ' << int(node->getOpacity()) << ' ' << node->isVisible();
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) line << ' ' << sprite->getPictureName();
        if (auto* label = dynamic_cast<eng::Label*>(node)) line << ' ' << label->getString();
        for (char c : line.str() + "\n") hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    uint64_t hash() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

class DeterminismTest : public BattlePlayTest, public ::testing::WithParamInterface<PlayMode> {
protected:
    // Sixty seconds of play from a fresh start; one fingerprint of all of them.
    uint64_t Play() {
        KestuCommon::getInstance()->SetRandomSeed(7);
        Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e6;
        Start(GetParam());
        Fingerprint print;
        for (int second = 0; second < 60; ++second) {
            StepSeconds(1);
            if (eng::Node* scene = director()->getRunningScene()) eng::visitInDrawOrder(scene, print, true);
        }
        return print.hash();
    }
};

TEST_P(DeterminismTest, TheSameSeedPlaysTheSameFrames) {
    const uint64_t first = Play();
    TearDown();
    SetUp();
    const uint64_t second = Play();
    EXPECT_EQ(first, second);
    std::printf("fingerprint %d: %016llx\n", static_cast<int>(GetParam()), static_cast<unsigned long long>(first));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, DeterminismTest,
                         ::testing::Values(PlayMode::Normal, PlayMode::Run, PlayMode::Summon, PlayMode::Raid));

// A field far busier than play makes, so every list the contact checks walk is long
// enough for the grid: with and without it, the same frames.
class CrowdedFieldTest : public BattlePlayTest {
protected:
    void TearDown() override {
        BattlePlayAccess::SetContactGridFrom(16);
        BattlePlayTest::TearDown();
    }
    uint64_t Play(size_t gridFrom) {
        BattlePlayAccess::SetContactGridFrom(gridFrom);
        KestuCommon::getInstance()->SetRandomSeed(11);
        Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e9;
        Start();
        StepSeconds(3);
        BattlePlayAccess play(game_);
        int n = 0;
        auto spot = [&n](float x0) {
            ++n;
            return eng::Vec2(x0 + static_cast<float>((n * 37) % 200), 391.0f + static_cast<float>((n * 53) % 120));
        };
        for (int i = 0; i < 60; ++i) play.AddZombie(i % 2 ? ZOMBIE_TYPE_DOG : ZOMBIE_TYPE_NORMAL, spot(150), 400, 5, 0)->bWalking = false;
        for (int i = 0; i < 40; ++i) {
            const int slot = i % 5 + 1;
            play.AddBattleMonster(slot, spot(60));
            SkillManager::getInstance()->GetMonsterItem(slot)->bMoving = false;  // they roam
        }
        for (int i = 0; i < 30; ++i) play.AddMisile(spot(120) + eng::Vec2(0, 30));
        for (int i = 0; i < 40; ++i) play.AddBean(spot(100) + eng::Vec2(0, 150));
        Fingerprint print;
        for (int frame = 0; frame < 240; ++frame) {
            Step();
            if (frame % 10 == 0) eng::visitInDrawOrder(director()->getRunningScene(), print, true);
        }
        hits_ = static_cast<int>(Wallet()->nDestroyZ);
        return print.hash();
    }
    int hits_ = 0;
};

TEST_F(CrowdedFieldTest, TheContactGridChangesNothingTheCheckersSee) {
    const uint64_t everyPair = Play(static_cast<size_t>(-1));
    const int kills = hits_;
    TearDown();
    SetUp();
    EXPECT_EQ(Play(16), everyPair);
    EXPECT_EQ(hits_, kills);
    EXPECT_GT(kills, 0) << "the crowd fought";
}

}  // namespace
