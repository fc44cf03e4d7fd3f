/*
 * Builds a battle scene on top of the battle fixture and gives tests three ways to reach it:
 * reading the scene's members, sending touches through the event dispatcher and searching the node
 * tree. SetUp installs the text host before any scene is built, so a test can count which texts
 * the game asks for. A test then sets records and modes, starts the battle and looks at game_,
 * which the helpers read anew on each call. Records and modes live in singletons outside the
 * scene.
 */
#pragma once
// A running battle scene for the HUD and background tests: a host that knows a
// few real formats, taps on nodes found by tag, and a side door to the scene.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/stat_data.h"
#include "tests/battle/battle_fixture.h"

class HudTestAccess {
public:
    // Holds the scene without owning it. An object made before a restart keeps pointing at the old
    // scene, so take a new one from Hud() afterwards.
    explicit HudTestAccess(Game* game) : g_(game) {}

    MAIN_BOTTUN_BTN_TYPE SelectedTab() const { return g_->m_nSelMainBtn; }
    bool PendingPause() const { return g_->m_bPendingPause; }
    void SetMagic(bool on) { g_->m_bMagic = on; }
    // Writes the two members and nothing else. The background stays as it is until the scene is
    // asked to set it again.
    void SetMsgGame(int number) {
        g_->m_bMsgGame = true;
        g_->m_nMsgNum = number;
    }
    void SetTickCount(int n) { g_->m_nTickCnt = n; }
    eng::Sprite* Deck() const { return g_->m_pDeck; }
    eng::Label* KillLabel() const { return g_->m_pKillLabel; }
    eng::Label* GoldLabel() const { return g_->m_pGoldLabel; }
    eng::Label* DevilLabel() const { return g_->m_pDevilLabel; }
    eng::Label* GemLabel() const { return g_->m_pGemLabel; }
    eng::Sprite* TopBoard() const { return g_->m_pTopBoard; }
    eng::Label* StageLabel() const { return g_->m_pStageLabel; }
    eng::Label* ScoreLabel() const { return g_->m_pScoreLabel; }
    eng::Label* RankLabel() const { return g_->m_pRankLabel; }
    eng::Sprite* Path() const { return g_->m_pPath; }
    eng::Label* TipLabel() const { return g_->m_pTipLabel; }
    const eng::Vector<eng::Sprite>& Background() const { return g_->m_arBackGround; }

private:
    Game* g_;
};

// The test host, with real texts for the formats the HUD fills in.
class TextHost : public host::TestHost {
public:
    std::map<std::string, std::string> texts = {
        {"raid_game_now", "Level %d"}, {"my_stage_rank", "Rank %d"}, {"ger_reward_gem", "You got %d gems!"}};
    host::Answer getStringFromKey(const std::string& key, const std::string& defaultText) override {
        // The base host is called even when the answer is replaced below, because Asked() counts
        // the calls recorded under this name and this override records none itself.
        host::Answer answer = TestHost::getStringFromKey(key, defaultText);
        auto it = texts.find(key);
        return it != texts.end() ? host::Answer(it->second) : answer;
    }
    // How often the game asked for the text of a key.
    size_t Asked(const std::string& key) const {
        size_t n = 0;
        // The argument list is tested before its first element is read, and each match adds 1.
        for (const auto& call : calls("getStringFromKey")) n += !call.args.empty() && call.args[0] == key;
        return n;
    }
};

class HudTest : public BattleTest {
protected:
    void SetUp() override {
        // Calls GameFixture directly, while TearDown goes through BattleTest. The host is
        // installed before the settings are initialised, so that requests made from there on reach
        // texts_.
        GameFixture::SetUp();
        host::install(&texts_);
        Application::InitSetting();
        ReadOpeningGuides();
        audio()->calls.clear();
    }

    void TearDown() override {
        // The mode flags belong to a singleton that outlives the scene, and a mode left on would
        // change the next test.
        GameLogicManager::getInstance()->ClearGameModes();
        BattleTest::TearDown();
    }

    // A fresh battle scene in the mode (and with the records) enter sets up.
    Game* RestartBattle(const std::function<void()>& enter) {
        // The order matters: the old scene goes first, then the modes are cleared so that two are
        // not on at once, then enter sets its own, and the battle starts last because the scene is
        // built from these values.
        director()->reset();
        logic()->ClearGameModes();
        enter();
        return StartBattle();
    }

    HudTestAccess Hud() const { return HudTestAccess(game_); }
    static GameHelperData* guides() { return GameHelper::getInstance()->GetGameHelperData(); }
    static GameLogicData* stage() { return GameLogicManager::getInstance()->GetGameLogicData(); }
    static StatData* wallet() { return StatManager::getInstance()->GetStatData(); }
    static eng::RecordingAudioBackend* audio() { return eng::Audio::instance().recording(); }

    // The opening tutorial is over: the lists are open to the player.
    static void UnlockButtons() {
        // Both flags are needed. With the first one alone the buttons already work, but the guides
        // of the lists do not come up.
        guides()->bFirstSkillWoman = true;
        guides()->bFirstSkillMan = true;
    }
    static void SeeEveryListGuide() {
        // Goes through pointers to the five list flags. The shop's bShopF is not among them, so
        // tests that open list 5 without a popup set it themselves.
        for (bool GameHelperData::*seen :
             {&GameHelperData::bFirstup, &GameHelperData::bFirstsu, &GameHelperData::bFirsttr,
              &GameHelperData::bFirstmi, &GameHelperData::bFirstsh})
            guides()->*seen = true;
    }

    // A finger down and up on the centre of a node.
    void Tap(const eng::Node* node) {
        // An ASSERT in a helper leaves the helper alone: the test records the failure and goes on
        // after the tap.
        ASSERT_NE(node, nullptr);
        const eng::Size size = node->getContentSize();
        // The centre is converted to world coordinates, because nodes are often nested in scaled
        // or shifted parents and touches arrive in world space.
        const eng::Vec2 at = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        eng::EventDispatcher* input = director()->getEventDispatcher();
        input->dispatchTouchBegan(0, at);
        input->dispatchTouchEnded(0, at);
        // One step after the touch lets the scene take in its effects before the test looks.
        Step();
    }

    eng::MenuItem* MainButton(int value) const {
        // The buttons are not direct children of the bar but of the first menu in it. If either is
        // missing the result is null, which Tap reports as a failure.
        eng::Node* bar = game_->getChildByTag(50);
        if (bar == nullptr) return nullptr;
        for (const auto& child : bar->getChildren()) {
            if (auto* menu = dynamic_cast<eng::Menu*>(child.get())) return menu->getChildByTag<eng::MenuItem>(value);
        }
        return nullptr;
    }
    void TapMainButton(int value) { Tap(MainButton(value)); }

    bool Played(const std::string& effect) const {
        for (const auto& e : audio()->effects) {
            if (e.file == effect) return true;
        }
        return false;
    }

    // The first node of the subtree (root included) that satisfies pred.
    template <class Pred>
    static eng::Node* Find(eng::Node* root, Pred pred) {
        // Searches depth first, a node before its children and siblings in order. A null root
        // gives null, so the result of a failed lookup can be passed in directly.
        if (root == nullptr) return nullptr;
        if (pred(root)) return root;
        for (const auto& child : root->getChildren()) {
            if (eng::Node* found = Find(child.get(), pred)) return found;
        }
        return nullptr;
    }
    static eng::Node* FindTag(eng::Node* root, int tag) {
        return Find(root, [tag](eng::Node* n) { return n->getTag() == tag; });
    }
    static eng::Sprite* FindPicture(eng::Node* root, const std::string& picture) {
        return dynamic_cast<eng::Sprite*>(Find(root, [&picture](eng::Node* n) {
            auto* sprite = dynamic_cast<eng::Sprite*>(n);
            return sprite != nullptr && sprite->getPictureName() == picture;
        }));
    }

    // Installed by address in SetUp, so it is a member and lives as long as the test does.
    TextHost texts_;
};
