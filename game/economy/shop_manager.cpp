#include "game/economy/shop_manager.h"

#include "engine/core/sprite.h"
#include "game/persistence/shop_data.h"

namespace {
constexpr int kShopFrameTag = 59;
}

ShopManager* ShopManager::getInstance() {
    static ShopManager* instance = new ShopManager();
    return instance;
}

ShopManager::ShopManager() = default;
ShopManager::~ShopManager() = default;

void ShopManager::InitData() {
    m_pShopData = std::make_unique<ShopData>();
    m_pShopData->LoadData();
    m_bShowList = false;
}

void ShopManager::ShowShopList(eng::Node* host) {
    // Not built yet: the shop list.
}

void ShopManager::HideShopList() {
    if (m_pHost == nullptr || !m_bShowList) return;
    m_bShowList = false;
    m_pHost->removeChildByTag(kShopFrameTag);
    m_pShopFrame = nullptr;
    m_pContentLayer = nullptr;
}
