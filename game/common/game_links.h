#pragma once
// Every outside link the game opens or shares, in one place. The values are
// settings of this build: change them here (or replace the whole set at start
// with KestuCommon::SetLinks) and every screen follows.
#include <string>

struct GameLinks {
    // Store page shared with the share text; the Korean store page for Korean players.
    std::string downLink = "https://play.google.com/store/apps/details?id=com.kestu.zombiedefence";
    std::string downLinkKorean = "https://play.google.com/store/apps/details?id=com.kestu.zombiedefence&hl=ko";
    // The game's own store page (review) and the maker's page (more games).
    std::string reviewLink = "market://details?id=com.kestu.zombiedefence";
    std::string makerStoreLink = "https://play.google.com/store/apps/developer?id=Kestu";
    // Privacy pages of the advertising networks, and the maker's terms (consent panels).
    std::string applovinLink = "https://www.applovin.com/privacy/";
    std::string mobvistaLink = "https://www.mintegral.com/en/privacy/";
    std::string unityAdsLink = "https://unity.com/legal/privacy-policy";
    std::string admobLink = "https://policies.google.com/privacy";
    std::string serviceTermsLink = "https://kestu.example.com/terms_ko.html";
    std::string privacyNoticeLink = "https://kestu.example.com/privacy_ko.html";
};
