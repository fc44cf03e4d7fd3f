#pragma once
// ShopManager: the shop list of the deck (exchange, free video reward, day-7
// gift, packages, cloud buttons) and the video reward's cool-down. Owns the
// "SH_D" record.
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "game/economy/deck_list.h"

class ShopData;

class ShopManager {
public:
    // The shop frame in the deck.
    static constexpr int kTagShopFrame = 59;
    // Package kinds of MakePackageBlock and BuyPackage.
    static constexpr int kPackageStart = 1;
    static constexpr int kPackageTenDay = 2;
    static constexpr int kPackageFiveMonster = 3;

    static constexpr int kExchangeGems = 300;  // gems in, devil out
    static constexpr int kDay7Gems = 500;
    static constexpr int kDay7 = 7;

    static ShopManager* getInstance();

    // A fresh record bound to "SH_D", loaded from the store; the list forgotten.
    void InitData();
    // Null before the first InitData.
    ShopData* GetShopData() const { return m_pShopData.get(); }

    // The free video reward of a draw r in 1..1000.
    struct VideoReward {
        bool gems;  // else devil
        int amount;
    };
    static VideoReward GetVideoReward(int r);

    // The shop frame (tag 59) inside host (the deck frame of the battle scene).
    void ShowShopList(eng::Node* host);
    void HideShopList();
    bool IsShopListShown() const { return m_List.IsShown(); }
    void MakeShopList();

    // Block builders: each rebuilds the block's panel (tag 97) in place.
    void Cross5minBlock(eng::Node* block);
    void MakeCloudBlock(eng::Node* block);
    void MakeGemToDevilBlock(eng::Node* block);
    void AdSkipBlock(eng::Node* block);
    void MakePackageBlock(eng::Node* block, int kind);
    void MakeVideoBlock(eng::Node* block);

    // Buttons.
    void Cross5minGo(eng::Ref* sender);
    void CloudSave(eng::Ref* sender);
    void CloudLoad(eng::Ref* sender);
    void TouchGemToDevil(eng::Ref* sender);
    void TouchAdSkip(eng::Ref* sender);
    void BuyPackage(eng::Ref* sender);  // tag: the package kind
    void TouchFreeVideoReward(eng::Ref* sender);
    void GetEventDay7(eng::Ref* sender);

    // Pays the free video reward (after the video, or at once for an ad skip).
    void RefreshRewardVideo();
    // The shop's one-second tick.
    void CheckCoolTime();

    // Grants, by the take buttons and by gifts from the game server.
    void BuyDoneSkillPackage();
    void BuyDoneTenGemPackage();
    void BuyDoneFiveMnsterPackage();
    void BuyDoneAdSkip();

private:
    ShopManager();
    ~ShopManager();

    void MakeDay7Block(eng::Node* block);
    // What every grant does first.
    static void TurnAdsOff();
    // A grant's message: speech with a battle scene, else a message box.
    static void ShowGrantMessage(const std::string& text, int talker);
    void AfterGrant();

    std::unique_ptr<ShopData> m_pShopData;
    DeckList m_List{kTagShopFrame};
};
