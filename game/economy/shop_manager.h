#pragma once
// ShopManager: the shop list of the deck (exchange, free video reward, day-7
// gift, packages, cloud buttons) and the video reward's cool-down. Owns the
// "SH_D" record.
#include <memory>

class ShopData;
namespace eng {
class Node;
class Sprite;
class Layer;
}  // namespace eng

class ShopManager {
public:
    static ShopManager* getInstance();

    // A fresh record bound to "SH_D", loaded from the store; the showing flag cleared.
    void InitData();
    // Null before the first InitData.
    ShopData* GetShopData() const { return m_pShopData.get(); }

    // The shop frame (tag 59) inside host (the deck frame of the battle scene).
    void ShowShopList(eng::Node* host);
    void HideShopList();
    bool IsShopListShown() const { return m_bShowList; }

private:
    ShopManager();
    ~ShopManager();

    std::unique_ptr<ShopData> m_pShopData;
    eng::Node* m_pHost = nullptr;
    eng::Sprite* m_pShopFrame = nullptr;
    eng::Layer* m_pContentLayer = nullptr;
    bool m_bShowList = false;
};
