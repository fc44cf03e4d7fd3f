#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/services/message_box.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/skill_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/cool_time_item.h"
#include "game/persistence/game_helper_data.h"
#include "game/persistence/monster_item.h"
#include "game/persistence/shop_data.h"
#include "game/ui/scroll_layer.h"
#include "tests/legibility/text_boxes.h"
#include "tests/ui/deck_fixture.h"

namespace {

constexpr int kGemToDevil = 95;
constexpr int kVideo = 99;

class ShopTest : public DeckFixture {
protected:
    void SetUp() override {
        DeckFixture::SetUp();
        mgr_ = ShopManager::getInstance();
        shop_ = mgr_->GetShopData();
        ads_ = AdManager::getInstance()->GetAdData();
        guides_ = GameHelper::getInstance()->GetGameHelperData();
    }

    // Blocks of the shown list from the top down, by their outer picture or tag.
    std::vector<std::string> Blocks() const {
        std::vector<std::string> names;
        for (int tag : BlockOrder()) names.push_back(tag == -1 ? "-" : std::to_string(tag));
        return names;
    }

    // The untagged block whose texts include text, or null.
    eng::Node* BlockWith(const std::string& text) const {
        for (const auto& child : Content()->getChildren()) {
            if (HasText(child.get(), text)) return child.get();
        }
        return nullptr;
    }

    static CoolTimeItem& AdCool() { return *CoolTimeManager::getInstance()->GetCoolTimeItem("AD_COOL"); }

    ShopManager* mgr_ = nullptr;
    ShopData* shop_ = nullptr;
    AdData* ads_ = nullptr;
    GameHelperData* guides_ = nullptr;
};

TEST_F(ShopTest, VideoRewardByDraw) {
    struct Case {
        int r;
        bool gems;
        int amount;
    };
    const Case cases[] = {
        {1, false, 20},   {50, false, 20},  {51, false, 15},  {150, false, 15}, {151, false, 10}, {300, false, 10},
        {301, false, 5},  {500, false, 5},  {501, true, 5},   {700, true, 5},   {701, true, 10},  {850, true, 10},
        {851, true, 15},  {950, true, 15},  {951, true, 20},  {1000, true, 20},
    };
    for (const Case& c : cases) {
        const ShopManager::VideoReward reward = ShopManager::GetVideoReward(c.r);
        EXPECT_EQ(reward.gems, c.gems) << c.r;
        EXPECT_EQ(reward.amount, c.amount) << c.r;
    }
}

TEST_F(ShopTest, ExchangeTakesThreeHundredGemsForThreeHundredDevil) {
    struct Case {
        int gems;
        bool popup;
        int gemsAfter;
        int devilAfter;
    };
    const Case cases[] = {{299, false, 299, 0}, {300, false, 0, 300}, {1000, true, 1000, 0}};
    mgr_->ShowShopList(deck_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gems);
        wallet_->nGem = c.gems;
        wallet_->nDevil = 0;
        GameHelper::getInstance()->bPopupOpen = c.popup;
        mgr_->TouchGemToDevil(nullptr);
        EXPECT_EQ(wallet_->nGem, c.gemsAfter);
        EXPECT_EQ(wallet_->nDevil, c.devilAfter);
    }
    GameHelper::getInstance()->bPopupOpen = false;
    wallet_->nGem = 300;
    ASSERT_TRUE(TapButtonOf(Row(kGemToDevil)));
    EXPECT_EQ(wallet_->nDevil, 300);
}

TEST_F(ShopTest, BlocksFromTheTopDown) {
    mgr_->ShowShopList(deck_);
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"-", "99", "-", "-", "-", "96", "95", "-", "-"}));
    EXPECT_NE(BlockWith("start_package"), nullptr);
    EXPECT_NE(BlockWith("day10_package"), nullptr);
    EXPECT_NE(BlockWith("five_package"), nullptr);
    EXPECT_NE(BlockWith("D-7"), nullptr);
    EXPECT_EQ(deck_->getChildByTag(59)->getLocalZOrder(), 9000);
    EXPECT_TRUE(mgr_->IsShopListShown());

    // Rebuilt, the list shows its top again.
    auto* scroll = dynamic_cast<ScrollLayer*>(FindByTag(deck_, 52));
    ASSERT_NE(scroll, nullptr);
    scroll->GetScrollView()->setContentOffset(eng::Vec2::ZERO);
    mgr_->MakeShopList();
    scroll = dynamic_cast<ScrollLayer*>(FindByTag(deck_, 52));
    const float height = Content()->getContentSize().height;
    EXPECT_FLOAT_EQ(scroll->GetScrollView()->getContentOffset().y, 255.0f - height);

    mgr_->HideShopList();
    EXPECT_EQ(deck_->getChildByTag(59), nullptr);
    EXPECT_FALSE(mgr_->IsShopListShown());
}

TEST_F(ShopTest, FiveMonsterPackageIsGoneOnceTheFifthIsOpen) {
    SkillManager::getInstance()->GetMonsterItem(5)->bEnable = true;
    mgr_->ShowShopList(deck_);
    EXPECT_EQ(BlockWith("five_package"), nullptr);
    EXPECT_FALSE(shop_->bFiveMnsterPackage);
}

TEST_F(ShopTest, VideoRewardWithAnAdSkipPaysAtOnce) {
    struct Case {
        bool videoNo;
        int skipsAfter;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(c.videoNo);
        shop_->bAdVideoOpen = true;
        shop_->bVideoNo = c.videoNo;
        ads_->nAdSkipCnt = 2;
        wallet_->nGem = 0;
        ScriptDraws({999});  // r = 1000: 20 gems
        mgr_->TouchFreeVideoReward(nullptr);
        EXPECT_EQ(wallet_->nGem, 20);
        EXPECT_EQ(ads_->nAdSkipCnt, c.skipsAfter);
        EXPECT_FALSE(shop_->bAdVideoOpen);
        EXPECT_TRUE(AdCool().bEnableCoolTime);
        EXPECT_EQ(AdCool().nNowCoolTimeSec, 0);
        EXPECT_EQ(host_.count("ShowVideoAd"), 0u);
    }
    mgr_->TouchFreeVideoReward(nullptr);
    EXPECT_EQ(wallet_->nGem, 20) << "not ready: nothing paid";
}

TEST_F(ShopTest, VideoRewardWithoutAdSkipsNeedsAVideo) {
    shop_->bAdVideoOpen = true;
    ads_->nAdSkipCnt = 0;
    host_.answer("HasVideoAd", "0");
    mgr_->TouchFreeVideoReward(nullptr);
    EXPECT_TRUE(shop_->bAdVideoOpen) << "no video: the reward stays ready";
    EXPECT_EQ(host_.count("ShowVideoAd"), 0u);

    host_.answer("HasVideoAd", "1");
    mgr_->TouchFreeVideoReward(nullptr);
    EXPECT_EQ(host_.count("ShowVideoAd"), 1u);
    EXPECT_TRUE(AdManager::getInstance()->m_bShopReward);

    // The video ends, watched: the top bar's poll pays the reward.
    host_.answer("GetVideoRewardStatus", "1");
    host_.answer("FinishRewardVideo", "1");
    ScriptDraws({0});  // r = 1: 20 devil
    AdManager::getInstance()->CheckVideoReward();
    EXPECT_EQ(wallet_->nDevil, 20);
    EXPECT_FALSE(shop_->bAdVideoOpen);
    EXPECT_FALSE(AdManager::getInstance()->m_bShopReward);
}

TEST_F(ShopTest, VideoRewardIsReadyAgainWhenItsCoolTimeRunsOut) {
    shop_->bAdVideoOpen = false;
    AdCool().nNowCoolTimeSec = 200;
    mgr_->ShowShopList(deck_);
    EXPECT_TRUE(HasText(Row(kVideo), "Wait"));
    CoolTimeManager* cool = CoolTimeManager::getInstance();
    cool->ControllCoolTime(1.0f);
    mgr_->CheckCoolTime();
    EXPECT_EQ(Row(kVideo)->getChildByTag(97)->getChildByTag<eng::Label>(98)->getString(),
              cool->GetRemainCoolTimeStr("AD_COOL"));
    for (int i = 0; i < 9; ++i) {
        cool->ControllCoolTime(1.0f);
        mgr_->CheckCoolTime();
    }
    EXPECT_TRUE(shop_->bAdVideoOpen);
    EXPECT_TRUE(HasText(Row(kVideo), "Get"));
    EXPECT_TRUE(HasPicture(Row(kVideo), "BlackAngel1.png") || HasPicture(Row(kVideo), "BlackAngel2.png"))
        << "four ad skips at first: the angel";
}

TEST_F(ShopTest, DaySevenGiftIsPaidOnceFromTheSeventhDay) {
    guides_->nDayCount = 6;
    mgr_->ShowShopList(deck_);
    eng::Node* gift = BlockWith("D-1");
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(TapButtonOf(gift));
    EXPECT_EQ(wallet_->nGem, 0);
    EXPECT_TRUE(guides_->bShopF);
    EXPECT_FALSE(guides_->b7E);

    guides_->nDayCount = 7;
    mgr_->MakeShopList();
    gift = BlockWith("Get 500 Gem!");
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(TapButtonOf(gift));
    EXPECT_EQ(wallet_->nGem, 500);
    EXPECT_TRUE(guides_->b7E);
    EXPECT_TRUE(KestuCommon::GetBoolFromDictionary("b7E", StoredDic("H_D").get())) << "saved at once";
    EXPECT_EQ(BlockWith("Get 500 Gem!"), nullptr);
    mgr_->GetEventDay7(nullptr);
    EXPECT_EQ(wallet_->nGem, 500) << "paid once";
}

// The buttons priced in gems: the caption stands above the amount, not on it.
TEST_F(ShopTest, CaptionsStandClearOfTheGemAmountUnderThem) {
    mgr_->ShowShopList(deck_);
    for (eng::Node* block : {BlockWith("D-7"), Row(kGemToDevil)}) {
        ASSERT_NE(block, nullptr);
        eng::MenuItem* button = ButtonIn(block);
        ASSERT_NE(button, nullptr);
        eng::Label* amount = nullptr;
        eng::Label* caption = nullptr;
        for (const auto& child : button->getChildren()) {
            auto* label = dynamic_cast<eng::Label*>(child.get());
            if (label == nullptr) continue;
            (std::isdigit(static_cast<unsigned char>(label->getString().back())) ? amount : caption) = label;
        }
        ASSERT_TRUE(amount && caption);
        EXPECT_GE(caption->getBoundingBox().getMinY(), amount->getBoundingBox().getMaxY()) << caption->getString();
        EXPECT_LE(caption->getBoundingBox().getMaxY(), button->getContentSize().height) << caption->getString();
    }
}

// The ready video reward's caption stands above its marker: the video icon with
// no ad skips left, the angel with some.
TEST_F(ShopTest, TheVideoCaptionStandsAboveItsMarker) {
    for (const auto& [skips, marker] : {std::pair<int, std::string>{0, "Video_icon.png"}, {2, "BlackAngel2.png"}}) {
        shop_->bAdVideoOpen = true;
        ads_->nAdSkipCnt = skips;
        mgr_->ShowShopList(deck_);
        eng::Node* block = Row(kVideo);
        ASSERT_NE(block, nullptr);
        eng::MenuItem* button = ButtonIn(block);
        ASSERT_NE(button, nullptr);
        const eng::Node* picture = nullptr;
        const eng::Label* caption = nullptr;
        for (const auto& child : button->getChildren()) {
            if (auto* label = dynamic_cast<const eng::Label*>(child.get())) caption = label;
            if (auto* sprite = dynamic_cast<const eng::Sprite*>(child.get()); sprite && sprite->getPictureName() == marker)
                picture = sprite;
        }
        ASSERT_TRUE(picture && caption) << marker;
        EXPECT_GE(caption->getBoundingBox().getMinY(), picture->getBoundingBox().getMaxY()) << marker;
        EXPECT_LE(caption->getBoundingBox().getMaxY(), button->getContentSize().height) << marker;
    }
}

// The odds table of the video reward ends clear of its button and of anything
// on the button's edge: the blinking notice of a ready reward, the waiting
// time's label over it, in each of the button's looks.
TEST_F(ShopTest, TheVideoOddsEndClearOfTheButtonAndItsNotice) {
    struct Case {
        bool ready;
        int skips;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 0}, Case{true, 2}}) {
        SCOPED_TRACE(testing::Message() << "ready " << c.ready << ", skips " << c.skips);
        shop_->bAdVideoOpen = c.ready;
        ads_->nAdSkipCnt = c.skips;
        mgr_->ShowShopList(deck_);
        eng::Node* block = Row(kVideo);
        ASSERT_NE(block, nullptr);
        eng::MenuItem* button = ButtonIn(block);
        ASSERT_NE(button, nullptr);
        float buttonLeft = WorldBox(button).getMinX();
        for (const auto& worn : button->getChildren()) buttonLeft = std::min(buttonLeft, WorldBox(worn.get()).getMinX());
        std::vector<eng::Node*> labels;
        Collect(block, [button](eng::Node* n) {
            if (!dynamic_cast<eng::Label*>(n)) return false;
            for (const eng::Node* p = n; p != nullptr; p = p->getParent())
                if (p == button || p->getTag() == 98) return false;  // its caption and the time left
            return true;
        }, &labels);
        ASSERT_EQ(labels.size(), 16u) << "eight entries of odds and amount";
        for (eng::Node* label : labels) {
            EXPECT_LE(WorldBox(label).getMaxX(), buttonLeft - 4.0f) << static_cast<eng::Label*>(label)->getString();
        }
    }
}

// Each package from its take button: granted, advertising off and saved, its
// block gone, and without a battle scene the message in a message box.
TEST_F(ShopTest, PackagesAreGrantedFromTheirTakeButtons) {
    struct Case {
        const char* title;
        int gems;
        int devil;
        const char* message;
    };
    const Case cases[] = {
        {"start_package", 200, 0, "start_done"},
        {"day10_package", 123, 123, "1 Step"},
        {"five_package", 700, 0, "five_done"},
        {"ad_skip", 0, 0, "add_skip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Application::InitSetting();
        shop_ = mgr_->GetShopData();
        ads_ = AdManager::getInstance()->GetAdData();
        wallet_ = StatManager::getInstance()->GetStatData();
        eng::clearShownMessageBoxes();
        mgr_->ShowShopList(deck_);
        eng::Node* block = BlockWith(c.title);
        ASSERT_NE(block, nullptr);
        // The earlier grants are stored, so the balances start from them.
        const int gems = wallet_->nGem;
        const int devil = wallet_->nDevil;
        ASSERT_TRUE(TapButtonOf(block));
        EXPECT_EQ(wallet_->nGem, gems + c.gems);
        EXPECT_EQ(wallet_->nDevil, devil + c.devil);
        EXPECT_FALSE(ads_->Ad_Show_Ok);
        EXPECT_FALSE(KestuCommon::GetBoolFromDictionary("Ad_Show_Ok", StoredDic("A_D").get()));
        EXPECT_EQ(BlockWith(c.title), nullptr);
        ASSERT_EQ(eng::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(eng::shownMessageBoxes()[0].message, c.message);
        EXPECT_EQ(eng::shownMessageBoxes()[0].title, "notify");
    }
    EXPECT_TRUE(shop_->bVideoNo);
    EXPECT_EQ(ads_->nAdSkipCnt, 4 + 50000);
}

TEST_F(ShopTest, EachGrantSetsItsOwnFlags) {
    mgr_->BuyDoneSkillPackage();
    EXPECT_TRUE(shop_->bSkillPackage);
    mgr_->BuyDoneTenGemPackage();
    EXPECT_TRUE(shop_->bTenGemPackage);
    EXPECT_EQ(shop_->nTenGemCnt, 1);
    mgr_->BuyDoneFiveMnsterPackage();
    EXPECT_TRUE(shop_->bFiveMnsterPackage);
    EXPECT_TRUE(SkillManager::getInstance()->Is5MonsterOpen());
    mgr_->BuyDoneAdSkip();
    EXPECT_TRUE(shop_->bVideoNo);
}

TEST_F(ShopTest, ButtonsWaitWhileAPopupIsOpen) {
    GameHelper::getInstance()->bPopupOpen = true;
    shop_->bAdVideoOpen = true;
    guides_->nDayCount = 7;
    mgr_->BuyPackage(Sender(ShopManager::kPackageStart).get());
    mgr_->TouchAdSkip(nullptr);
    mgr_->TouchFreeVideoReward(nullptr);
    mgr_->GetEventDay7(nullptr);
    EXPECT_FALSE(shop_->bSkillPackage);
    EXPECT_FALSE(shop_->bVideoNo);
    EXPECT_TRUE(shop_->bAdVideoOpen);
    EXPECT_FALSE(guides_->b7E);
    EXPECT_EQ(wallet_->nGem, 0);
    GameHelper::getInstance()->bPopupOpen = false;
}

#ifdef ZD_HAVE_SDL
TEST_F(ShopTest, ScreenshotsOfTheShop) {
    guides_->nDayCount = 3;
    mgr_->ShowShopList(deck_);
    Screenshot("shop_list_top.png");
    auto* scroll = dynamic_cast<ScrollLayer*>(FindByTag(deck_, 52));
    ASSERT_NE(scroll, nullptr);
    scroll->GetScrollView()->setContentOffset(eng::Vec2::ZERO);
    Screenshot("shop_list_bottom.png");
}
#endif

}  // namespace
