/*
 * Hands out one shared read-only set of ids, built on first use.
 */
#include "game/online/game_service_ids.h"

const GameServiceIds& GameServiceIds::Get() {
    static const GameServiceIds ids;
    return ids;
}
