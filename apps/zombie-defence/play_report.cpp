/*
 * Writes the progress of a run as CSV by watching the game after each frame. Open writes the
 * header, AfterFrame keeps running counts and adds a row when a game minute has passed, and Close
 * adds the unfinished minute. Row joins the game's records as they stand at that moment with the
 * counts gathered so far. AfterFrame has to see every frame, because popup and pause time are
 * counted in frames.
 */
#include "apps/zombie-defence/play_report.h"

#include <cstdio>
#include <sstream>

#include "apps/zombie-defence/game_session.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scheduler.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/quest_data.h"
#include "game/persistence/skill_data.h"
#include "game/persistence/stat_data.h"
#include "game/persistence/treasure_data.h"
#include "game/ui/game_helper.h"

namespace {

constexpr int kStats = 6;
constexpr int kMonsters = 5;

std::string Number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string Seconds(int64_t frames) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(frames) * GameSession::kFrameSeconds);
    return buf;
}

}  // namespace

bool PlayReport::Open(const std::string& path, std::string* error) {
    // An existing file at this path is emptied. Binary mode keeps the line ends the same on every
    // platform.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        if (error != nullptr) *error = "cannot write the report " + path;
        return false;
    }
    out_ << Header() << "\n";
    return true;
}

std::string PlayReport::Header() {
    std::string h = "minute,stage,best_stage,kills,gold,gems,devil";
    for (int i = 1; i <= kStats; ++i) h += ",stat" + std::to_string(i) + "_level";
    for (int i = 1; i <= kMonsters; ++i) h += ",monster" + std::to_string(i) + "_level";
    return h + ",treasures,quests_done,quests_waiting,popup_s,paused_s";
}

void PlayReport::AfterFrame(const GameSession& session) {
    // Without an open report nothing is counted or written.
    if (!out_.is_open()) return;
    eng::Director* director = eng::Director::getInstance();
    const eng::Scene* scene = director->getRunningScene();
    // The scene's first child stands for its content. It is needed below because the game can
    // pause that node alone while the director runs on.
    const eng::Node* content = scene != nullptr && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
    const GameHelper* helper = GameHelper::getInstance();
    if (helper->bPopupOpen || helper->bPausePopup) ++popupFrames_;
    // A quest's waiting rewards drop to none when they are taken (the list
    // reorders itself, so quests are followed by id).
    if (const QuestData* quests = QuestManager::getInstance()->GetQuestData()) {
        for (const auto& q : quests->arQuestList) {
            // A quest seen for the first time starts at 0 in the map, so rewards already waiting
            // then don't count as taken. A later change from 3 to 1 adds 2, and a rise adds
            // nothing.
            int& before = waiting_[q->nQuest_id];
            if (q->nRCnt < before) questsTaken_ += before - q->nRCnt;
            before = q->nRCnt;
        }
    }
    // A frame counts once even when both kinds of pause hold.
    if (director->isPaused() || (content != nullptr && director->getScheduler()->isTargetPaused(content)))
        ++pausedFrames_;
    // The row's minute comes from the frame count itself: frame 3600 gives 1 and frame 7200 gives
    // 2.
    if (session.frameCount() - lastRowFrame_ >= kFramesPerRow) {
        lastRowFrame_ = session.frameCount();
        out_ << Row(static_cast<double>(lastRowFrame_) / kFramesPerRow) << "\n";
        // Flushing keeps the finished rows in the file even if the run is cut short.
        out_.flush();
    }
}

void PlayReport::Close(const GameSession& session) {
    if (!out_.is_open()) return;
    // A run ending at frame 5400 gets a last row for minute 1.5. One that ends on a row's own
    // frame gets no second copy of it.
    if (session.frameCount() > lastRowFrame_) out_ << Row(static_cast<double>(session.frameCount()) / kFramesPerRow) << "\n";
    out_.close();
}

std::string PlayReport::Row(double minute) const {
    // The records as they are in memory: the stored copy lags until the next save.
    const GameLogicData* logic = GameLogicManager::getInstance()->GetGameLogicData();
    const StatData* stat = StatManager::getInstance()->GetStatData();
    const SkillData* skills = SkillManager::getInstance()->GetSkillData();
    const TreasureData* treasures = TreasureManager::getInstance()->GetTreasureData();
    const QuestData* quests = QuestManager::getInstance()->GetQuestData();
    std::ostringstream row;
    row << Number(minute);
    if (logic == nullptr || stat == nullptr || skills == nullptr || treasures == nullptr || quests == nullptr)
        return row.str() + ",,,,,,,,,,,,,,,,,,,,,," + Seconds(popupFrames_) + "," + Seconds(pausedFrames_);
    row << "," << logic->nStage << "," << logic->nBestStage << "," << Number(stat->nDestroyZ) << ","
        << Number(stat->nGold) << "," << stat->nGem << "," << stat->nDevil;
    // A stat missing from the list prints 0, so the later columns keep their places.
    for (int i = 0; i < kStats; ++i)
        row << "," << (i < static_cast<int>(stat->arStatList.size()) ? stat->arStatList[i]->nLevel : 0);
    for (int i = 0; i < kMonsters; ++i) {
        // The size test comes first and guards the index. A monster that isn't enabled prints 0,
        // whatever level its record holds.
        const bool open = i < static_cast<int>(skills->arMonsterList.size()) && skills->arMonsterList[i]->bEnable;
        row << "," << (open ? skills->arMonsterList[i]->nLevel : 0);
    }
    int found = 0;
    for (const auto& t : treasures->arTreasureList) found += t->bEnable ? 1 : 0;
    int64_t waiting = 0;
    // This is the stock of rewards at this moment, while questsTaken_ adds up over the run.
    for (const auto& q : quests->arQuestList) waiting += q->nRCnt;
    row << "," << found << "," << questsTaken_ << "," << waiting << "," << Seconds(popupFrames_) << "," << Seconds(pausedFrames_);
    return row.str();
}
