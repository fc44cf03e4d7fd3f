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

}  // namespace
