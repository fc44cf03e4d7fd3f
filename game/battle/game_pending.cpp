// Members of the battle scene that are not built yet. Each moves to the file
// of its concern (game_zombies.cpp, game_combat.cpp, game_stages.cpp,
// game_heroes.cpp, game_summons.cpp, game_input.cpp, game_hud.cpp,
// game_tutorials.cpp, game_backgrounds.cpp, game_tick.cpp) when it is built.
#include "game/battle/game.h"

// ---- the half-second tick ----
void Game::OneSecRoop(float dt) {
    // Not built yet: the half-second tick.
}

// ---- zombies ----
void Game::MakeZombieNormal(bool elite) {
    // Not built yet: a normal or elite wave.
}
void Game::MakeZombieDog() {
    // Not built yet: a pack of dogs.
}
void Game::MakeZombieFlower() {
    // Not built yet: a bed of flowers.
}
void Game::MakeZombieBoss() {
    // Not built yet: the boss wave.
}
eng::RefPtr<eng::Sprite> Game::MakeZombieSprite(int number, ZOMBIE_TYPE kind) {
    // Not built yet: a zombie's sprite.
    return nullptr;
}
void Game::ZombieMoveDone(ZombieItem* zombie) {
    // Not built yet: the end of a zombie's walk.
}
void Game::DieZombie(ZombieItem* zombie) {
    // Not built yet: the end of a zombie's death.
}
void Game::PathUpdate() {
    // Not built yet: the stage's progress marker.
}
void Game::PlayZombieSound() {
    // Not built yet: a zombie's groan.
}
void Game::PlayDogSound() {
    // Not built yet: a dog's bark.
}
void Game::ZombieWalkAgain(ZombieItem* zombie) {
    // Not built yet: sending an idle zombie walking again.
}

// ---- combat ----
void Game::ZombieDamageDo(ZombieItem* zombie, double damage, bool critical, int by) {
    // Not built yet: a zombie takes damage.
}
void Game::ManDamageDo(double damage) {
    // Not built yet: the man takes a blow.
}
void Game::CircleDamageDo(double damage) {
    // Not built yet: the magic circle takes a blow.
}
void Game::MonsgterDamageDo(MonsterItem* monster, eng::Sprite* sprite, double damage) {
    // Not built yet: a monster takes a blow.
}
void Game::IncreaseGold(eng::Node* from) {
    // Not built yet: the gold of one death.
}
void Game::SetZombieDamageAniFalse(ZombieItem* zombie) {
    // Not built yet: the end of a zombie's recoil.
}
void Game::MsgMonsterAni(ZombieItem* zombie) {
    // Not built yet: the message-game monster's idle frames.
}
void Game::CheckSummonCatch(ZombieItem* zombie) {
    // Not built yet: the summoner's catch.
}
void Game::CheckMonsterHit(ZombieItem* zombie) {
    // Not built yet: monster blows.
}
void Game::CheckMisileHit(ZombieItem* zombie) {
    // Not built yet: missile blows.
}
void Game::CheckManHit(ZombieItem* zombie) {
    // Not built yet: the man's strike.
}
void Game::CheckCircleHit(ZombieItem* zombie) {
    // Not built yet: zombies at the magic circle.
}
void Game::CheckBeanHit(eng::Sprite* bean) {
    // Not built yet: a bean's hits.
}

// ---- stages ----
void Game::ChangeStageS(bool first) {
    // Not built yet: the stage banner.
}
void Game::DestroyAllUnit(float dt) {
    // Not built yet: clearing the field between stages.
}
void Game::RestartStage(float dt) {
    // Not built yet: reopening play after the banner.
}
void Game::GameClearReal(float dt) {
    // Not built yet: the end of a won stage.
}
void Game::GameOverReal(float dt) {
    // Not built yet: the end of a lost stage or a special game.
}
void Game::StartMsgGame(int n) {
    // Not built yet: the message game.
}
void Game::RunGameMeter(float dt) {
    // Not built yet: the run game's meter.
}

// ---- heroes ----
void Game::ManRunAni() {
    // Not built yet: the man's walk loop.
}
void Game::WomanRunAni() {
    // Not built yet: the woman's walk loop.
}
void Game::ManCrashAni() {
    // Not built yet: the man's strike animation.
}
void Game::ManCrashAniAfter(eng::Node* node) {
    // Not built yet: the end of the man's strike animation.
}
void Game::ManSkillAni() {
    // Not built yet: the man's dash.
}
void Game::ManSkillAniAfter(eng::Node* node) {
    // Not built yet: the end of the man's dash.
}
void Game::WomanMagicAni() {
    // Not built yet: the woman's cast animation.
}
void Game::WomanMagicAniAfter(eng::Node* node) {
    // Not built yet: the end of the woman's cast animation.
}
void Game::MakeMagic() {
    // Not built yet: the woman's magic.
}
void Game::MagicAfter(float dt) {
    // Not built yet: the magic's damage.
}
void Game::MakeSkillIconMan(bool unused) {
    // Not built yet: the man's skill-ready icon.
}
void Game::MakeSkillIconWoman() {
    // Not built yet: the woman's skill-ready icon.
}
void Game::UseManSkill() {
    // Not built yet: a tap on the man whose skill is ready.
}
void Game::UseWomanSkill() {
    // Not built yet: a tap on the woman whose skill is ready.
}
void Game::MoveManTo(const eng::Vec2& point) {
    // Not built yet: the man walks where the player tapped.
}

// ---- summons ----
void Game::SummonRunAni() {
    // Not built yet: the summoner's walk loop.
}
void Game::SummonCallAni() {
    // Not built yet: the summoner's calling gesture.
}
void Game::SummonCallAniAfter(eng::Node* node) {
    // Not built yet: the end of the calling gesture.
}
void Game::MakeMonsterBattle(MonsterItem* monster) {
    // Not built yet: a monster enters battle.
}
void Game::MonsterChange() {
    // Not built yet: new pictures for the monsters in battle.
}
void Game::DieMonster(eng::Node* sprite) {
    // Not built yet: a fallen monster leaves.
}

// ---- touch ----
void Game::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    // Not built yet: what a tap on the field does.
}
void Game::TouchAni(const eng::Vec2& point) {
    // Not built yet: the tap mark.
}

// ---- HUD ----
void Game::MakeMainBtn() {
    // Not built yet: the main button bar.
}
void Game::TouchMainBtn(eng::Ref* sender) {
    // Not built yet: a main button.
}
void Game::MakeDeckContent(MAIN_BOTTUN_BTN_TYPE type) {
    // Not built yet: showing one deck list.
}
void Game::HideMainAll() {
    // Not built yet: hiding every deck list.
}
void Game::MakeMidDeck() {
    // Not built yet: the list area and the counters.
}
void Game::UpdateGold() {
    // Not built yet: the gold counter.
}
void Game::UpdateGem() {
    // Not built yet: the gem counter.
}
void Game::UpdateDevil() {
    // Not built yet: the devil counter.
}
void Game::UpdateGoldAni(eng::Node* node) {
    // Not built yet: the gold counter at the end of a coin's flight.
}
void Game::MakeTopArea() {
    // Not built yet: the top board.
}
void Game::MakeEventBtn() {
    // Not built yet: the share event button.
}
void Game::TouchEvent(eng::Ref* sender) {
    // Not built yet: the share event question.
}
void Game::GoShareFB(eng::Ref* sender) {
    // Not built yet: opening the share link.
}
void Game::ShareReward(float dt) {
    // Not built yet: the share reward.
}
void Game::MakeTipArea() {
    // Not built yet: the tip ticker.
}
void Game::NextTip(eng::Node* node) {
    // Not built yet: the next tip.
}

// ---- tutorials and speech ----
void Game::ShowTuto(const std::string& text, TALK_TYPE talker, bool flag) {
    // Not built yet: the tutorial window.
}
void Game::CloseTuto(eng::Ref* sender) {
    // Not built yet: closing the tutorial window.
}
void Game::ShowMessage(int n) {
    // Not built yet: the story window.
}
void Game::ShowMent(const std::string& text, TALK_TYPE talker) {
    // Not built yet: a speech balloon.
}
void Game::ShowMonsterMent() {
    // Not built yet: the monsters' chatter.
}
void Game::TouchManFirstGuide() {
    // Not built yet: the man's "touch" guide.
}
void Game::TouchWomanFirstGuide() {
    // Not built yet: the woman's "touch" guide.
}
void Game::GuideSummon(float dt) {
    // Not built yet: the second summoner guide.
}

// ---- backgrounds ----
void Game::SetBackGround(int stageType) {
    // Not built yet: the stage's background.
}
