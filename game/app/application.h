#pragma once
// The application object: the first game code the engine runs. It fixes the
// display, creates every manager and loads its record, opens the first scene,
// and saves everything when the app goes to the background.
#include <string>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/types.h"

class Application : public eng::Application {
public:
    // Every scene lays out in this design space; the art is drawn for twice its size.
    static constexpr float kDesignWidth = 394.0f;
    static constexpr float kDesignHeight = 700.0f;
    static constexpr float kResourceWidth = 788.0f;
    static constexpr float kResourceHeight = 1400.0f;

    Application();
    ~Application() override;
    // The live application object, or null.
    static Application* getInstance();

    // 8 bits each of red, green, blue and alpha; 24-bit depth; 8-bit stencil.
    void initSurfaceAttributes() override;
    // The launch sequence; always true.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Gives every manager a fresh record loaded from its save key, in load order,
    // then marks the settings loaded. At launch and after a cloud load. The
    // folders below reach these operations as the WholeGame set here.
    static void InitSetting();
    // Writes every record, in save-all order, as one durable commit.
    static void SaveDataAll();

    // The cloud bundle (cloud_bundle.cpp). DataForClude: every record's stored text
    // under its save key, one JSON object; "" when a record cannot be packed.
    // LoadDataByCloud: replaces every record with its copy in the bundle and
    // saves them as one commit; a bundle that is not an object holding all
    // eleven records changes nothing and gives false.
    static std::string DataForClude();
    static bool LoadDataByCloud(const std::string& bundle);

    bool IsSettingsLoaded() const { return m_bSettingsLoaded; }

    // Show all on screens up to 3:2 (height / width <= 1.5), else stretch to fill.
    static eng::ResolutionPolicy FitPolicyFor(const eng::Size& visibleSize);

private:
    bool m_bSettingsLoaded = false;
};
