/*
 * Keeps the application object and the program's surface and language settings in the current
 * context's core state, so each context has its own.
 */
#include "engine/core/application.h"

#include "engine/core/core_state.h"

namespace eng {

namespace {
CoreState& core() { return Context::current().core(); }
}  // namespace

Application::Application() { core().application = this; }

Application::~Application() {
    // A newer application object may have taken the slot; only the one still registered clears it.
    if (core().application == this) core().application = nullptr;
}

Application* Application::getInstance() { return core().application; }

void Application::setSurfaceAttributes(const SurfaceAttributes& attrs) { core().surface = attrs; }
SurfaceAttributes Application::getSurfaceAttributes() { return core().surface; }

void Application::setCurrentLanguageCode(const std::string& code) { core().language = code.empty() ? "en" : code; }
std::string Application::getCurrentLanguageCode() { return core().language; }

}  // namespace eng
