/*
 * Names both currency members once for saving, loading and checking.
 */
#include "game/persistence/money_data.h"

#include "game/persistence/record_io.h"

void MoneyData::Members(MemberIO& io) {
    io("nCoin", nCoin);
    io("nCash", nCash);
}
