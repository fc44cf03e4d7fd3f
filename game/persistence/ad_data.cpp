/*
 * Ties the ad fields to the member names they are stored under.
 */
#include "game/persistence/ad_data.h"

#include "game/persistence/record_io.h"

void AdData::Members(MemberIO& io) {
    io("nAdcnt", nAdcnt);
    io("Ad_Show_Ok", Ad_Show_Ok);
    io("ShowOfferWall", ShowOfferWall);
    io("nAdSkipCnt", nAdSkipCnt, 0);
}
