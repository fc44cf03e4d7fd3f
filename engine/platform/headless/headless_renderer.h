#pragma once
// The renderer of runs without a screen: it draws nothing and cannot capture.
#include <string>

#include "engine/core/renderer.h"

namespace eng {

class HeadlessRenderer : public Renderer {
public:
    void draw(Scene* scene) override { ++frames_; }
    // Always false: there is no picture to save.
    bool capture(const std::string& path) override;
    unsigned long long framesDrawn() const { return frames_; }

private:
    unsigned long long frames_ = 0;
};

}  // namespace eng
