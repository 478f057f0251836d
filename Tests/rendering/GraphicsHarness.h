#pragma once

#include <memory>

#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/Settings.h"
#include "core/TempFolder.h"
#include "platform/Window.h"
#include "rendering/Graphics.h"

namespace Vantorin {

// What a test of the graphics system stands on: settings for a windowed
// back buffer of the given size in a home folder of their own, the
// data-file cache of the working folder, the factory (making transforms;
// Graphics adds the drawables' creators), the window and the graphics
// system. A fixture deriving from it frees its own objects in its
// destructor, before these go in reverse order.
class GraphicsHarness {
protected:
    GraphicsHarness(int width, int height);
    ~GraphicsHarness();

    TempFolder home_;
    std::unique_ptr<Settings> settings_;
    DataManager cache_;
    std::unique_ptr<Factory> factory_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Graphics> graphics_;
};

}  // namespace Vantorin
