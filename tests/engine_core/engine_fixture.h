#pragma once
// A fresh engine context with a running scene and the test picture manifest.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/context.h"
#include "engine/services/log.h"

// A test name from a case description: its letters and digits.
inline std::string caseName(const char* description) {
    std::string name;
    for (const char* p = description; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    }
    return name;
}

// Names parameterised tests after their case's `name` field.
struct CaseNamer {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const { return caseName(info.param.name); }
};

class EngineCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine) engine = std::make_unique<eng::Context>();  // again after a TearDown
        eng::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        eng::PictureRegistry::getInstance().load(testAssets());
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        scene = nullptr;
        engine.reset();
    }

    static std::string testAssets() { return std::string(ZD_SOURCE_DIR) + "/tests/engine_core/assets"; }
    static void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->step(dt);
    }
    static unsigned long long frameCount() { return eng::Director::getInstance()->getFrameCount(); }
    static eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }

    // A node of the given size at a position, bottom-left anchored, added to the scene.
    eng::Node* addBox(float x, float y, float w, float h, int z = 0) {
        auto n = eng::Node::create();
        n->setContentSize(eng::Size(w, h));
        n->setPosition(x, y);
        scene->addChild(n, z);
        return n.get();
    }

    // Made with the fixture, so the members of a derived one are already its.
    std::unique_ptr<eng::Context> engine = std::make_unique<eng::Context>();
    eng::RefPtr<eng::Scene> scene;
    std::vector<std::string> logLines;  // the engine log of this test
};
