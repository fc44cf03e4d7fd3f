/*
 * Answers capture requests by logging the path and returning false, writing no file.
 */
#include "engine/platform/headless/headless_renderer.h"

#include "engine/services/log.h"

namespace eng {

bool HeadlessRenderer::capture(const std::string& path) {
    log("Headless renderer: no screen to capture to %s", path.c_str());
    return false;
}

}  // namespace eng
