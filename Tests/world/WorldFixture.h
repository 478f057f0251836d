#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>

#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "physics/PhysicsWorld.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/WorldArchetypes.h"

namespace Vantorin {

// Hands Random() the scripted values in order, then zeros, while it lives.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::deque<int> values = {}) : values_(std::move(values)) {
        previous_ = SetRandomSource([this] {
            ++drawn_;
            if (values_.empty()) return 0;
            const int value = values_.front();
            values_.pop_front();
            return value;
        });
    }
    ~ScriptedRandom() { SetRandomSource(std::move(previous_)); }
    void Push(int value) { values_.push_back(value); }
    int Drawn() const { return drawn_; }
    size_t Left() const { return values_.size(); }

private:
    std::deque<int> values_;
    int drawn_ = 0;
    RandomSource previous_;
};

// The least a registered world component needs: the harness and game logic
// (with the world's registries), in a temporary folder the test writes its
// data files into. Every object is destroyed at the end.
class RegistryFixture : public ::testing::Test, protected EngineHarness {
protected:
    ~RegistryFixture() override { factory_.DestroyAll(); }

    GameLogic logic_;
};

// The systems a planet needs, without a window: the harness (the factory
// with the drawable creators but no Graphics), physics and game logic, in a
// folder of small archetypes. Planets are made from
// "Objects/TestPlanet<radius>.kvd".
class WorldFixture : public ::testing::Test, protected EngineHarness {
protected:
    WorldFixture() {
        AddCreators<Model, Sprite>();
        WriteWorldArchetypes(folder_);
    }
    ~WorldFixture() override { factory_.DestroyAll(); }

    // A planet (or, without `planet`, a bare region) of the radius at the
    // position; its data files are written on first use.
    GameObject* Make(float x, float y, float radius, bool planet = true, float z = 0.0f) {
        const std::string r = std::to_string(static_cast<int>(radius));
        folder_.Write("Components/Bodys/R" + r + ".kvd",
                      "[Mass] 1 [Restitution] 0 [Friction] 0 [Resistance] 0 [IsRigid] 1 "
                      "[IsPassable] 0 [Attenuate] 0 [ID] 0 [ShapeType] SPHERE [Radius] " +
                          r);
        folder_.Write("Components/Models/R" + r + ".kvd",
                      "[ModelName] Sphere [TextureName] rock [Size] " + r + " , " + r + " , " + r +
                          " [Color] 1 , 1 , 1 , 1 [GlowColor] 3 , 3 , 3 , 1 "
                          "[GlowFrequency] 2 [Deformable] 0");
        const std::string file =
            std::string("Objects/") + (planet ? "TestPlanet" : "TestRegion") + r + ".kvd";
        folder_.Write(file, "Transform Zero.kvd Body R" + r + ".kvd Model R" + r +
                                ".kvd Region None.kvd" + (planet ? " Planet Regular.kvd" : ""));
        // The transform is placed before initialization, as a level does.
        Handle<GameObject> handle = factory_.CreateObject(file, false);
        GameObject* object = handle.Get();
        object->GetComponent<Transform>()->position_ = Vector3(x, y, z);
        object->Initialize();
        return object;
    }

    static Planet* PlanetOf(GameObject* object) { return object->GetComponent<Planet>(); }
    static Region* RegionOf(GameObject* object) { return object->GetComponent<Region>(); }

    PhysicsWorld physics_;
    GameLogic logic_;
};

}  // namespace Vantorin
