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
    // The sound library credited under the logo ("Sound By : " + this); shown, never opened.
    std::string soundCreditLink = "https://sounds.kestu.example.com";
    // Social share pages of the battle's share event, one per language; shareLink
    // serves every other language.
    std::string shareLinkKorean = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fkestu.example.com%2Fzd%2Fko";
    std::string shareLinkJapanese = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fkestu.example.com%2Fzd%2Fja";
    std::string shareLinkGerman = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fkestu.example.com%2Fzd%2Fde";
    std::string shareLinkFrench = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fkestu.example.com%2Fzd%2Ffr";
    std::string shareLinkPortuguese = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fkestu.example.com%2Fzd%2Fpt";
    std::string shareLinkChinese = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fkestu.example.com%2Fzd%2Fzh";
    std::string shareLinkRussian = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fkestu.example.com%2Fzd%2Fru";
    std::string shareLink = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fkestu.example.com%2Fzd%2Fen";
    // Base address of the game server, ending in "/" (ServerHelper adds
    // "GetServerTime.php" and "BraneInsertData.php"). Empty: no game server;
    // the game runs on device time. The desktop programs set it from --server.
    std::string gameServer;
};
