#pragma once
// A running scene over a fresh engine context and game (see StoreTest),
// with frames stepped by hand and touches injected in design points.
#include <functional>

#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/node.h"
#include "tests/persistence/store_fixture.h"

class UiFixture : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
    }

    void TearDown() override {
        scene_ = nullptr;
        StoreTest::TearDown();
    }

    static void Frames(int count) {
        for (int i = 0; i < count; ++i) eng::Director::getInstance()->step(1.0 / 60.0);
    }

    static eng::EventDispatcher* Touches() { return eng::Director::getInstance()->getEventDispatcher(); }

    // Down at from, moved in even steps, up at to.
    static void Drag(const eng::Vec2& from, const eng::Vec2& to, int steps = 5) {
        Touches()->dispatchTouchBegan(0, from);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Touches()->dispatchTouchMoved(0, from + (to - from) * t);
        }
        Touches()->dispatchTouchEnded(0, to);
    }

    // Depth first, the first node with the tag.
    static eng::Node* FindByTag(eng::Node* root, int tag) {
        if (!root) return nullptr;
        for (const auto& child : root->getChildren()) {
            if (child->getTag() == tag) return child.get();
            if (eng::Node* found = FindByTag(child.get(), tag)) return found;
        }
        return nullptr;
    }

    // Every node under root (root excluded) for which pick is true, in tree order.
    static void Collect(eng::Node* root, const std::function<bool(eng::Node*)>& pick, std::vector<eng::Node*>* out) {
        for (const auto& child : root->getChildren()) {
            if (pick(child.get())) out->push_back(child.get());
            Collect(child.get(), pick, out);
        }
    }

    // World position of a node's centre.
    static eng::Vec2 CentreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    eng::RefPtr<eng::Scene> scene_;
};
