#pragma once
// Games-service configuration of this build: the five leaderboards and the
// achievement ids. Change them here and every caller follows.
#include <string>

struct GameServiceIds {
    std::string leaderboardStage = "CgkI_zd_stage";
    std::string leaderboardKills = "CgkI_zd_kills";
    std::string leaderboardRun = "CgkI_zd_run";
    std::string leaderboardSummon = "CgkI_zd_summon";
    std::string leaderboardRaid = "CgkI_zd_raid";
    // Achievement id of ACHI_TYPE t is achievementPrefix + t.
    std::string achievementPrefix = "CgkI_zd_achi_";

    static const GameServiceIds& Get();
};
