// The same seed gives the same battle, frame for frame, in every mode of play:
// a fingerprint of the whole scene (draw order, places, looks) taken every
// second must come out the same on a second run, and as pinned here, whatever
// compiler built the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/common/random_source.h"
#include "tests/battle_scenarios/battle_play_fixture.h"

namespace {

// FNV-1a over everything a frame shows, in draw order. Numbers go in by their
// bytes (floats by their bits), never printed: no library's formatting, no
// pointer and no std::hash reaches the sum.
class Fingerprint : public eng::NodeVisitor {
public:
    void visit(eng::Node* node) override {
        AddText(node->typeName());
        AddInt(node->getTag());
        AddInt(node->getLocalZOrder());
        AddFloat(node->getPositionX());
        AddFloat(node->getPositionY());
        AddFloat(node->getScaleX());
        AddFloat(node->getRotation());
        AddInt(node->getOpacity());
        AddInt(node->isVisible());
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) AddText(sprite->getPictureName());
        if (auto* label = dynamic_cast<eng::Label*>(node)) AddText(label->getString());
    }
    uint64_t hash() const { return hash_; }

private:
    void AddByte(uint8_t byte) { hash_ = (hash_ ^ byte) * 1099511628211ull; }
    void AddWord(uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) AddByte(static_cast<uint8_t>(word >> shift));
    }
    void AddInt(int value) { AddWord(static_cast<uint32_t>(value)); }
    void AddFloat(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        AddWord(bits);
    }
    // Its length first, so two texts never run into one.
    void AddText(const std::string& text) {
        AddWord(static_cast<uint32_t>(text.size()));
        for (char c : text) AddByte(static_cast<uint8_t>(c));
    }

    uint64_t hash_ = 1469598103934665603ull;
};

struct SeededPlay {
    const char* name;
    PlayMode mode;
    int message;  // a message game started from normal play, 0 for none
    uint64_t fingerprint;
};
void PrintTo(const SeededPlay& play, std::ostream* out) { *out << play.name; }

// A changed fingerprint means seeded games play differently from now on: a
// change to the game may mean that, a change of compiler never may.
const SeededPlay kPlays[] = {
    {"Normal", PlayMode::Normal, 0, 0x37d3d9d64f26eb22ull},
    {"Run", PlayMode::Run, 0, 0x2c26de33e4c090ebull},
    {"Summon", PlayMode::Summon, 0, 0x0b5192441d68f265ull},
    {"Raid", PlayMode::Raid, 0, 0xe692780971332c1cull},
    {"Message", PlayMode::Normal, 1, 0x9dd9879f2dd7fd8eull},
};

class DeterminismTest : public BattlePlayTest, public ::testing::WithParamInterface<SeededPlay> {
protected:
    // Sixty seconds of play from a fresh start; one fingerprint of all of them.
    uint64_t Play() {
        KestuCommon::getInstance()->SetRandomSeed(7);
        Stat(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e6;
        Start(GetParam().mode);
        if (GetParam().message != 0) {
            StepSeconds(2.5);  // past the first stage's banner
            game_->StartMsgGame(GetParam().message);
            EXPECT_TRUE(game_->IsMsgGame());
        }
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
    char shown[32];
    std::snprintf(shown, sizeof shown, "0x%016llxull", static_cast<unsigned long long>(first));
    EXPECT_EQ(first, GetParam().fingerprint) << GetParam().name << " now plays " << shown;
    std::printf("fingerprint %s: %s\n", GetParam().name, shown);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, DeterminismTest, ::testing::ValuesIn(kPlays),
                         [](const ::testing::TestParamInfo<SeededPlay>& info) { return std::string(info.param.name); });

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
