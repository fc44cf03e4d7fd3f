/*
 * Holds the current application object, the surface attributes and the language code in file-level
 * variables behind static accessors.
 */
#include "engine/core/application.h"

namespace eng {

namespace {
Application* gApplication = nullptr;
SurfaceAttributes gSurface;
std::string gLanguage = "en";
}  // namespace

Application::Application() { gApplication = this; }

Application::~Application() {
    // A later object may have taken the place; destroying an older one must not clear it.
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::getInstance() { return gApplication; }

void Application::setSurfaceAttributes(const SurfaceAttributes& attrs) { gSurface = attrs; }
SurfaceAttributes Application::getSurfaceAttributes() { return gSurface; }

void Application::setCurrentLanguageCode(const std::string& code) { gLanguage = code.empty() ? "en" : code; }
std::string Application::getCurrentLanguageCode() { return gLanguage; }

}  // namespace eng
