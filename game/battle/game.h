#pragma once
// Game: the battle scene's layer, in which every kind of play runs (normal
// play, the run game, the summon game, the raid and the message game). Which
// one is decided once, when the scene is built, from GameLogicManager's mode
// flags; the message game starts inside normal play.
//
// The members are split by concern over several files: game_loops.cpp (build,
// per-frame update, missile clock, pause, back key, restart), game_zombies.cpp,
// game_tick.cpp, game_combat.cpp, game_stages.cpp, game_heroes.cpp,
// game_summons.cpp, game_input.cpp, game_hud.cpp, game_tutorials.cpp and
// game_backgrounds.cpp.
//
// The folders below the battle reach the scene only as a BattleScene, through
// GameHelper::pGame, which the scene sets as it is built and clears as it goes.
#include <array>
#include <string>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/node.h"
#include "engine/core/particle_system.h"
#include "engine/core/rect_grid.h"
#include "engine/core/ref.h"
#include "engine/core/sprite.h"
#include "game/battle/zombie_item.h"
#include "game/common/battle_scene.h"

class TopLayer;
class MonsterItem;
class StatItem;
namespace eng {
class FiniteTimeAction;
}

class Game final : public eng::Layer, public BattleScene {
public:
    // ---- layout constants ----
    // The road: every fight happens on it; depth there is 1000 - y.
    static constexpr float kRoadTop = 512.0f;
    static constexpr float kRoadBottom = 391.0f;
    static constexpr float kRunRoadBottom = 371.0f;
    static constexpr int kDepthBase = 1000;
    static constexpr int kShadowDepth = 30;
    static constexpr int kLabelDepth = 10;
    static constexpr int kTopLayerZ = 7000;
    // Touches at or below this line belong to the deck; above it is the field.
    static constexpr float kFieldBottom = 357.0f;
    // The dimmed field of a battle that waits for a tap (UpdateHeldField).
    static constexpr int kTagHeldField = 76;
    static constexpr int kMisileTickWrap = 999999998;
    // Live and spent projectiles.
    static constexpr int kTagLive = 90;
    static constexpr int kTagSpent = 9;
    // Action tags.
    static constexpr int kActionMonsterMove = 11;
    static constexpr int kActionZombieWalk = 14;
    static constexpr int kActionHeroMove = 15;
    static constexpr int kActionManDash = 16;

    // ---- 5.1 lifecycle and main loops ----
    // A scene holding a fresh Game layer (without it when the layer's init fails).
    static eng::RefPtr<eng::Scene> createScene();
    static eng::RefPtr<Game> create();
    const char* typeName() const override { return "Game"; }
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    void OneSecRoop(float dt);
    void MisileRoop(float dt);
    void RunGameMeter(float dt);
    void GamePause() override;
    void GameResume() override;
    void ClosePopupG(eng::Ref* sender);
    void RestartGameScene(float dt);
    bool IsManDieMode() const;
    void UpdateZombieCnt();
    void ObjctMoveFinished(eng::Node* node);
    void DestroySprite(eng::Node* node);
    void BeanMoveFinished(eng::Node* node);
    void SetManMoveDone(eng::Node* node);
    void ManDieActionDone(eng::Node* node);
    void DestroyMagic(float dt);

    // ---- 5.2 zombies ----
    void MakeZombieNormal(bool elite);
    void MakeZombieDog();
    void MakeZombieFlower();
    void MakeZombieBoss();
    eng::RefPtr<eng::Sprite> MakeZombieSprite(int number, ZOMBIE_TYPE kind);
    void ZombieMoveDone(ZombieItem* zombie);
    void DieZombie(ZombieItem* zombie);
    void PathUpdate();
    eng::Vec2 GetZombieRandomPosition();
    void PlayZombieSound();
    void PlayDogSound();
    // The per-frame update sends an idle zombie walking again.
    void ZombieWalkAgain(ZombieItem* zombie);

    // ---- 5.3 combat ----
    // by: 1 the man, 2 the woman, 3 a monster.
    void ZombieDamageDo(ZombieItem* zombie, double damage, bool critical, int by);
    void ManDamageDo(double damage);
    // The circle fell and has not been rebuilt yet.
    bool IsCircleLost() const;
    void CircleDamageDo(double damage);
    void MonsgterDamageDo(MonsterItem* monster, eng::Sprite* sprite, double damage);
    void IncreaseGold(eng::Node* from);
    void SetZombieDamageAniFalse(ZombieItem* zombie);
    void MsgMonsterAni(ZombieItem* zombie);
    // The contacts of one zombie in a frame, in the order the update runs them.
    void CheckSummonCatch(ZombieItem* zombie);
    void CheckMonsterHit(ZombieItem* zombie);
    void CheckMisileHit(ZombieItem* zombie);
    void CheckManHit(ZombieItem* zombie);
    void CheckCircleHit(ZombieItem* zombie);
    // One bean against the monsters, the man and the circle.
    void CheckBeanHit(eng::Sprite* bean);

    // ---- 5.4 stages ----
    void ChangeStageS(bool first);
    void DestroyAllUnit(float dt);
    void RestartStage(float dt);
    void GameClearReal(float dt);
    void GameOverReal(float dt);
    void StartMsgGame(int n) override;

    // ---- 5.5 heroes ----
    void MakeMan();
    void MakeWoman();
    void WomanRoutinAni();
    void ManRunAni() override;
    void WomanRunAni() override;
    void ManCrashAni();
    void ManCrashAniAfter(eng::Node* node);
    // His dash, from the tap until its 100 points are run; no walk starts meanwhile.
    bool IsManDashing() const;
    void ManSkillAni();
    void ManSkillAniAfter(eng::Node* node);
    void ShotMagicMisile();
    void MisileMoveFinished(eng::Node* node);
    void WomanMagicAni();
    void WomanMagicAniAfter(eng::Node* node);
    void MakeMagic();
    void MagicAfter(float dt);
    void MakeSkillIconMan(bool unused) override;
    void MakeSkillIconWoman() override;
    void MakeCircle();
    // A tap on a hero whose skill is ready; a tap elsewhere on the field.
    void UseManSkill();
    void UseWomanSkill();
    void MoveManTo(const eng::Vec2& point);

    // ---- 5.6 summons ----
    void MakeSummon();
    void SummonRunAni();
    void SummonCallAni();
    void SummonCallAniAfter(eng::Node* node);
    void MakeMonsterBattle(MonsterItem* monster) override;
    void MonsterChange() override;
    void DieMonster(eng::Node* sprite);
    void SetMosterMoveDone(MonsterItem* monster);
    void SetMonsterDamageAniFalse(MonsterItem* monster);

    // ---- 5.7 touch ----
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void TouchAni(const eng::Vec2& point);

    // ---- 5.8 HUD ----
    void MakeMainBtn() override;
    void TouchMainBtn(eng::Ref* sender);
    void MakeDeckContent(MAIN_BOTTUN_BTN_TYPE type);
    void HideMainAll() override;
    void MakeMidDeck();
    void UpdateGold() override;
    void UpdateGem() override;
    void UpdateDevil() override;
    void UpdateGoldAni(eng::Node* node);
    void MakeTopArea();
    void MakeEventBtn();
    void TouchEvent(eng::Ref* sender);
    void GoShareFB(eng::Ref* sender);
    void ShareReward(float dt);
    void MakeTipArea();
    void NextTip(eng::Node* node);

    // ---- 5.9 tutorials and speech ----
    void ShowTuto(const std::string& text, TALK_TYPE talker, bool flag) override;
    void CloseTuto(eng::Ref* sender);
    void ShowMessage(int n) override;
    void ShowMent(const std::string& text, TALK_TYPE talker);
    void ShowMonsterMent();
    void TouchManFirstGuide() override;
    void TouchWomanFirstGuide() override;
    void GuideSummon(float dt);

    // ---- 5.10 backgrounds ----
    void SetBackGround(int stageType);

    // ---- the held field (game_held_field.cpp) ----
    // While an opened list holds the battle and no window or popup is over the
    // field, the field is dimmed under one line saying that a tap on it goes on.
    // Only a look: it draws no random number and moves no timer. Kept in step
    // every frame, and at once when a window stops the game (no frame runs then).
    void UpdateHeldField() override;

    // ---- read access for the other parts and for tests ----
    // The battle scene that lives now, or null.
    static Game* Current();
    eng::Layer* GetLayer() override { return this; }
    bool IsPaused() const override { return m_bPause; }
    bool IsStageOver() const { return m_bStageOver; }
    bool IsRunGameHere() const override { return m_bRunGameHere; }
    bool IsSummonGameHere() const override { return m_bSummonGameHere; }
    bool IsMsgGame() const override { return m_bMsgGame; }
    int GetTickCount() const { return m_nTickCnt; }
    int GetMisileTickCount() const { return m_nMisileTickCnt; }
    eng::Sprite* GetMan() const override { return m_pMan; }
    eng::Sprite* GetWoman() const override { return m_pWoman; }
    eng::Sprite* GetSummon() const { return m_pSummon; }
    eng::Sprite* GetCircle() const { return m_pCircle; }
    const eng::Vector<ZombieItem>& GetZombieList() const { return m_arZombie; }
    const eng::Vector<eng::Sprite>& GetBattleMonsterList() const { return m_arBattleMonster; }
    const eng::Vector<eng::Sprite>& GetMisileList() const { return m_arMisile; }

private:
    friend class GameTestAccess;
    friend class HudTestAccess;
    friend class BattlePlayAccess;
    friend class HeroTestAccess;
    // Built only through eng::make (create, createScene).
    template <class T, class... Args>
    friend eng::RefPtr<T> eng::make(Args&&...);

    Game() = default;
    ~Game() override;

    // Depth on the road.
    static int Depth(float y) { return kDepthBase - static_cast<int>(y); }
    // A y above 513 becomes 512, one below 390 (run game 370) becomes 391 (371).
    // True when the y was corrected.
    bool ClampToRoad(eng::Node* node) const;
    void SetDepth(eng::Node* node) const;
    // Shadow under a hero: centred, shifted left by `shift`, half its height down.
    void PlaceShadow(eng::Node* owner, eng::Node* shadow, float shift) const;
    // The woman at her depth with her shadow (in the run game right behind the man).
    void PlaceWoman();
    // The summoner at his depth with his shadow, beside the woman (5 below her)
    // outside the summon game.
    void PlaceSummon();
    void KeepMonstersOnRoad(bool roam);
    void PlaceCircle();
    void MoveMan();
    // The man's walking time over d points (the larger axis distance).
    float ManMoveSeconds(float d) const;
    // A hero sprite (anchored bottom left, at its depth) and its shadow.
    eng::Sprite* AddHero(const std::string& picture, const eng::Vec2& at, const std::string& shadowPicture,
                         float shadowShift, eng::Sprite** shadow);
    // Down 105 points in 5 s and back up, forever (action tag 15).
    static void RunPatrol(eng::Node* node);
    // The "nVal" of the found treasure of that type, 0 without it.
    static int TreasureBonus(const char* type);
    // Calls fn on every node GamePause / GameResume acts on.
    template <class F>
    void ForEachBattleNode(F&& fn);

    // ---- heroes, summons and touch ----
    // An HP bar hidden until the first blow: bg (tag 33) centred at `top` on
    // owner, holding its fill (tag 34) scaled to `fill`.
    static void AddHpBar(eng::Node* owner, const std::string& bgPicture, const std::string& fillPicture, float top,
                         float fill);
    // A particle effect on parent, centred at `at`; it removes itself when spent.
    static eng::ParticleSystem* AddParticle(eng::Node* parent, const std::string& plist, const eng::Vec2& at, int z);
    // The blinking "touch" label centred on a figure, white in a black rim that
    // reads over any ground.
    void AddTouchGuide(eng::Node* figure, int tag);
    // Guides that would run into each other take one place: the newest shows,
    // the others wait hidden until there is room. Only a look, every frame.
    void SpaceTouchGuides();
    // The sprite's box widened by 10 each side and 5 below and above.
    static eng::Rect TouchBox(const eng::Node* figure);
    // Frames of one stem, run forever (action tag) after stopping that tag.
    static void RunFramesForever(eng::Node* node, const std::vector<std::string>& frames, float delay, int tag);
    // "Wow!" and the summoner's shout after a big dash or a big magic.
    void ShowPraise(bool magic);
    // The ready icon of a hero's skill (tag 60 man, 61 woman).
    void MakeSkillIcon(eng::Sprite* hero, const std::string& picture, int tag);
    // Every living zombie, with its walk stopped and `reaction` (from makeReaction) run as its walk.
    template <class F>
    void HoldLivingZombies(F&& makeReaction);
    // A picture of the running magic: on the scene (or parent), in the magic list.
    eng::Sprite* AddMagicSprite(const std::string& picture, const eng::Vec2& anchor, const eng::Vec2& at,
                                eng::Node* parent = nullptr);
    void MakeMagicPictures(int magic);
    bool FieldWaitsForTap() const;
    // A list the contact checks of one update walk, and a grid of its contact boxes.
    struct ContactList {
        eng::VectorSnapshot<eng::Sprite> snapshot;
        eng::RectGrid grid;
        bool gridCurrent = false;
        std::vector<uint32_t> near;
        void Clear() {
            snapshot.clear();
            gridCurrent = false;
        }
    };
    // The list as the checks see it, and in `near` the indices, ascending, of the items
    // that may touch `box`: those `mayTouch` lets through (it may never let one through
    // that a check of this update would take) whose `boxOf` meets it. `near` is null
    // when every item must be tested (outside the update, where things move between
    // checks, or while the list is short).
    template <class MayTouch>
    const std::vector<eng::RefPtr<eng::Sprite>>& NearContacts(ContactList& contacts,
                                                               const eng::Vector<eng::Sprite>& list,
                                                               eng::Rect (*boxOf)(const eng::Node*),
                                                               MayTouch mayTouch, const eng::Rect& box,
                                                               const std::vector<uint32_t>*& near);
    // Monsters out of the fight or in a hit's recoil take no blow; neither comes back
    // within an update (both end in actions).
    bool MonsterMayTouch(const eng::Sprite* monster);
    // Lists at least this long are searched through a grid of their boxes.
    static size_t s_nContactGridFrom;
    // The update's movement and contacts; the update then forgets what it remembered.
    void UpdateContacts();
    // SkillManager::GetMonsterItem, remembered until the end of the update.
    MonsterItem* MonsterItemInUpdate(int slot);
    // StatManager::GetStatItem, the same way: every zombie asks for the heroes' HP.
    StatItem* StatItemInUpdate(int type) const;
    // Monster sprite pieces fitted to its picture: HP bar, shadow width, aura size.
    void FitMonsterParts(eng::Sprite* sprite);
    void StartMonsterWalk(eng::Sprite* sprite, const MonsterItem* monster);
    // The summoner's "Flower.plist" drifting right: a call or a tap.
    void SummonFlower();
    // The man walks straight to target (after delay) at his speed; tag 15, ends with SetManMoveDone.
    void WalkManTo(const eng::Vec2& target, float delay = 0.0f);

    // ---- zombies, combat, stages and the tick (5.2 - 5.4, 5.11) ----
    // Normal play: no special game and not the message game.
    bool IsNormalPlay() const;
    // What scales zombies: nStage, or the mode level in the special games.
    int StageValue() const;
    // The summoner's position (off the left edge of the road without him).
    eng::Vec2 SummonerPoint() const;
    // A zombie on the road at its depth with its hidden HP bar, in the list.
    ZombieItem* AddZombie(ZOMBIE_TYPE kind, int picture, double atk, double def, double hp, const eng::Vec2& at);
    void StartZombieFrames(ZombieItem* zombie);
    // Runs a walk (tag 14) that ends with ZombieMoveDone; sets walking.
    void RunZombieWalk(ZombieItem* zombie, eng::RefPtr<eng::FiniteTimeAction> walk);
    // A normal or elite zombie's first walk: a run-game run, or towards the heroes.
    void FirstWalkNormal(ZombieItem* zombie, bool elite, bool column, int index);
    // Every living zombie but the bosses dies and pays its gold (a stage's end).
    void KillFieldZombies();
    // Monsters, their shadows, auras and HP bars stop and fade out.
    void FadeOutBattleMonsters();
    // The circle is lost (or the message game's time is up).
    void LoseCircle();
    void WinStage();
    void ShootBeans();
    void SendQuarterMarkWave();
    void PlayTickGuides();
    // The death of a zombie whose HP reached 0: its jump, fade, gold and DieZombie.
    void RunZombieDeath(ZombieItem* zombie);
    // The message-game monster's hit frames, `frameSeconds` each, then its idle loop.
    void PlayMsgMonsterHit(ZombieItem* zombie, float frameSeconds);
    // A number that hops off a unit: a child of owner at `at`, gone after 0.4 s.
    void FloatNumber(eng::Node* owner, const std::string& text, float size, const eng::Color3B& color,
                     const eng::Color4B& outline, const eng::Vec2& at, const eng::Vec2& jump, float height);
    // The floating number, "Critical!", HP bar and tint of a blow on a zombie.
    void ShowZombieHit(ZombieItem* zombie, double damage, bool critical);
    // Coins of one death: the gold is paid at once, the coin flies to the counter.
    void FlyCoin(eng::Node* from, float delay, bool quick);
    // Effective stat value (with its treasure bonus).
    static double StatValue(int type);
    // The toast of a text key.
    void Toast(const std::string& key, float seconds);
    // The end of a special game: scene restart 1 s later.
    void EndSpecialGame(const std::string& text, TALK_TYPE talker);
    // Back from the message game: the top board as in normal play.
    void LeaveMsgGame();

    // ---- state (5.1) ----
    TopLayer* m_pTopLayer = nullptr;
    eng::Vector<ZombieItem> m_arZombie;
    eng::Vector<eng::Sprite> m_arBattleMonster;  // tag = slot; shadow tag slot + 100, aura slot + 110
    eng::Vector<eng::Sprite> m_arBean;
    eng::Vector<eng::Sprite> m_arMisile;
    eng::Vector<eng::Sprite> m_arMagic;
    // Within one update: the lists as the contact checks saw them last, and the
    // monsters' records by slot, so no check copies a list or walks the records.
    eng::VectorSnapshot<ZombieItem> m_zombiesInUpdate;
    ContactList m_monstersForZombies;
    ContactList m_monstersForBeans;
    ContactList m_misilesForZombies;
    eng::VectorSnapshot<eng::Sprite> m_beansInUpdate;
    std::array<MonsterItem*, 8> m_monsterItemBySlot{};
    std::array<bool, 8> m_monsterItemKnown{};
    mutable std::array<StatItem*, 8> m_statItemByType{};
    mutable std::array<bool, 8> m_statItemKnown{};
    bool m_bInUpdate = false;
    eng::Sprite* m_pMan = nullptr;
    eng::Sprite* m_pManShadow = nullptr;
    eng::Sprite* m_pWoman = nullptr;
    eng::Sprite* m_pWomanShadow = nullptr;
    eng::Sprite* m_pSummon = nullptr;
    eng::Sprite* m_pSummonShadow = nullptr;
    eng::Sprite* m_pCircle = nullptr;            // HP bar child tag 33, its fill tag 34
    eng::Label* m_pStageLabel = nullptr;
    eng::Label* m_pScoreLabel = nullptr;

    bool m_bPause = false;
    bool m_bStageOver = false;
    bool m_bStageChange = false;
    int m_nTickCnt = 0;
    int m_nMisileTickCnt = 0;
    int m_nCountDown = 60;
    bool m_bBossOut = false;
    eng::Vec2 m_ptFrontZombie{370.0f, 450.0f};
    bool m_bManMoving = false;
    bool m_bManDown = false;
    bool m_bManCrash = false;
    bool m_bManSkill = false;
    bool m_bMagic = false;
    bool m_bPendingPause = false;
    bool m_bHeldFieldShown = false;
    eng::Vec2 m_ptDest;
    bool m_bDest = false;
    int m_nBestStageSeen = 0;
    int m_nSkillKillCnt = 0;
    int m_nModeScore = 0;
    int m_nModeLevel = 1;
    bool m_bRunGameHere = false;
    bool m_bSummonGameHere = false;
    bool m_bMsgGame = false;
    int m_nMsgNum = 1;
    bool m_bMsgCleared = false;

    // ---- heroes (5.5) ----
    bool m_bNotSkillManShown = false;  // "not_skill_man" shown once per scene

    // ---- HUD (5.8) ----
    MAIN_BOTTUN_BTN_TYPE m_nSelMainBtn = MAIN_BOTTUN_BTN_TYPE_STAT;
    eng::Sprite* m_pDeck = nullptr;     // host of every list
    eng::Label* m_pKillLabel = nullptr;
    eng::Label* m_pGoldLabel = nullptr;
    eng::Label* m_pDevilLabel = nullptr;
    eng::Label* m_pGemLabel = nullptr;
    eng::Sprite* m_pTopBoard = nullptr;
    eng::Sprite* m_pPath = nullptr;
    eng::Sprite* m_pPathSpot = nullptr;
    eng::Label* m_pRankLabel = nullptr;
    eng::Label* m_pCountDownLabel = nullptr;
    eng::Menu* m_pEventMenu = nullptr;
    eng::Label* m_pTipLabel = nullptr;
    int m_nTipCnt = 1;

    // ---- backgrounds (5.10) ----
    eng::Vector<eng::Sprite> m_arBackGround;
};
