#pragma once
// The core's part of the engine context (engine/services/context.h), made on
// the first call that needs it. Closing it takes the scene graph down while the
// services still stand; it is destroyed after them, the action pool last.
#include <memory>
#include <set>
#include <string>

#include "engine/core/action_pool.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/core/font_registry.h"
#include "engine/core/particle_system.h"
#include "engine/core/picture_registry.h"
#include "engine/services/context.h"

namespace eng {

struct CoreState final : Context::Part {
    CoreState() = default;
    ~CoreState() override;
    // The running scene exits and goes, with every timer, action and listener.
    void close() override;

    // Made on first use: it starts FreeType.
    FontRegistry& fonts();

    // Made in this order and destroyed the other way.
    ActionPool actionPool;
    FileUtils files;
    PictureRegistry pictures;
    std::unique_ptr<FontRegistry> fontRegistry;
    Director director;

    // The application object and what the program says about its surface and language.
    Application* application = nullptr;
    SurfaceAttributes surface;
    std::string language = "en";

    std::set<std::string> missingFontFiles;  // said once each
    EmitterFiles emitterFiles;
};

}  // namespace eng
