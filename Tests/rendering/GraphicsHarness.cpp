/*
 * Brings up settings, factory, window and graphics in that order and takes them down in reverse,
 * once the factory's objects are gone.
 */
#include "GraphicsHarness.h"

#include <stdlib.h>

#include "core/Transform.h"

namespace Vantorin {

GraphicsHarness::GraphicsHarness(int width, int height) {
    setenv("HOME", home_.Path("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home_.Path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    {
        // Saved after the folders are set, so that the Settings made next reads this window size
        // from there.
        Settings first;
        first.SetWindowWidth(width);
        first.SetWindowHeight(height);
        first.SetFullScreen(false);
        first.Save();
    }
    settings_ = std::make_unique<Settings>();
    factory_ = std::make_unique<Factory>();
    factory_->AddCreator<Transform>();
    window_ = std::make_unique<Window>(width, height);
    graphics_ = std::make_unique<Graphics>();
}

GraphicsHarness::~GraphicsHarness() {
    factory_->DestroyAll();
    graphics_.reset();
    window_.reset();
    factory_.reset();
    settings_.reset();
}

}  // namespace Vantorin
