#pragma once

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/Quaternion.h"
#include "core/Settings.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "platform/Window.h"
#include "rendering/Graphics.h"

namespace Vantorin {

// Points the settings' home, configuration and data folders into `folder`.
inline void UseHomeIn(const TempFolder& folder) {
    setenv("HOME", folder.Path("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", folder.Path("data").c_str(), 1);
}

// Saves settings for a windowed back buffer of the given size, which the
// next Settings made reads.
inline void SaveWindowedSettings(int width, int height) {
    Settings first;
    first.SetWindowWidth(width);
    first.SetWindowHeight(height);
    first.SetFullScreen(false);
    first.Save();
}

// What a test or benchmark of the graphics system stands on: the harness in
// the caller's folder (the shaders' and assets'), whose temporary folder is
// the home of settings for a windowed back buffer of the given size; the
// factory makes transforms (Graphics adds the drawables' creators); the
// window and the graphics system. Objects made by hand with MakeObject are
// deleted first, then those of the factory, then these go in reverse order;
// a fixture deriving from it frees its other objects in its own destructor.
class GraphicsHarness : protected EngineHarness {
protected:
    GraphicsHarness(int width, int height) : EngineHarness(HarnessFolder::AsIs) {
        UseHomeIn(folder_);
        SaveWindowedSettings(width, height);
        settings_ = std::make_unique<Settings>();
        AddCreators<Transform>();
        window_ = std::make_unique<Window>(width, height);
        graphics_ = std::make_unique<Graphics>();
    }
    ~GraphicsHarness() {
        DeleteObjects();
        factory_.DestroyAll();
        graphics_.reset();
        window_.reset();
        settings_.reset();
    }

    // An object with a transform at `position`, made by hand (not by the
    // factory) and not yet initialized.
    GameObject* MakeObject(const Vector3& position, const Quaternion& rotation = Quaternion()) {
        GameObject* object = new GameObject;
        Transform* transform = new Transform;
        transform->position_ = position;
        transform->rotation_ = rotation;
        object->AddComponent("Transform", transform);
        objects_.push_back(object);
        return object;
    }
    void DeleteObject(GameObject* object) {
        objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
        delete object;
    }
    void DeleteObjects() {
        for (GameObject* object : objects_) delete object;
        objects_.clear();
    }

    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Graphics> graphics_;
    std::vector<GameObject*> objects_;
};

}  // namespace Vantorin
