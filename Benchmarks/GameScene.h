#pragma once

#include <stdlib.h>

#include <filesystem>

#include "FrameTiming.h"
#include "OfflineNetwork.h"
#include "TestPaths.h"
#include "core/Events.h"
#include "flow/GameLogic.h"
#include "input/Input.h"
#include "physics/PhysicsWorld.h"
#include "rendering/GraphicsHarness.h"
#include "sound/Sound.h"

namespace Vantorin::Bench {

// Off screen and silent unless the caller chose drivers (set before the
// window opens and the sound device starts), in the source folder (the
// shaders, assets and data files) while it lives.
class HeadlessInSourceFolder {
protected:
    HeadlessInSourceFolder() : previous_(std::filesystem::current_path()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::filesystem::current_path(TestPaths::kSourceFolder);
    }
    ~HeadlessInSourceFolder() { std::filesystem::current_path(previous_); }

    std::filesystem::path previous_;
};

// The systems the program makes before a level (a small hidden window,
// graphics with the engine's assets, sound without output, input, events,
// physics, the network offline without a thread, game logic), so that the
// objects a scene makes get every component the game gives them. Nothing
// is drawn or played: a benchmark's frame runs the systems it names.
class GameScene : protected HeadlessInSourceFolder, protected GraphicsHarness {
protected:
    GameScene() : GraphicsHarness(320, 240) {
        // What the introduction loads before a level.
        graphics_->LoadAssets();
        sound_.LoadAll();
    }
    ~GameScene() { factory_.DestroyAll(); }

    Events events_;
    PhysicsWorld physics_;
    Sound sound_{1.0f, 1.0f, AudioOutput::None};
    Input input_;
    GameLogic logic_;
    OfflineNetwork network_;
};

}  // namespace Vantorin::Bench
