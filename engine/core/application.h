#pragma once
// The application object the program drives: launch, background, foreground. The
// game derives from it; the desktop player and the headless runner call it.
#include <string>

namespace eng {

// Attributes of the drawing surface the game asks for.
struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24;
    int stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    // The live application object of the current engine context, or null.
    static Application* getInstance();

    virtual void initSurfaceAttributes() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setSurfaceAttributes(const SurfaceAttributes& attrs);
    static SurfaceAttributes getSurfaceAttributes();

    // The platform's language code ("en", "ko", "ko-KR"...), filled by the program.
    static void setCurrentLanguageCode(const std::string& code);
    static std::string getCurrentLanguageCode();
};

}  // namespace eng
