#pragma once
// What a drawing backend implements. Drawing never changes game state.
#include <string>

namespace eng {

class Scene;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws one frame of the scene (walk it with visitInDrawOrder).
    virtual void draw(Scene* scene) = 0;
    // Saves the last drawn frame as a PNG file; false when it cannot.
    virtual bool capture(const std::string& path) = 0;
    // Drops cached textures (they are rebuilt on demand).
    virtual void purgeCaches() {}
};

}  // namespace eng
