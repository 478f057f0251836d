#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "OfflineNetwork.h"
#include "QuietInput.h"
#include "core/EngineHarness.h"
#include "flow/GameLogic.h"
#include "input/Input.h"
#include "physics/PhysicsWorld.h"
#include "rendering/Backdrop.h"
#include "rendering/Camera.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/Sparkle.h"

namespace Vantorin {

// Game logic over the shipped data files, without a renderer: the harness's
// working folder is the source folder, and the factory makes models,
// cameras, lights and sparkles (which Graphics would register) that nothing
// draws; an offline network without its thread hands out the objects' network
// ids, and its local router applies routed actions at once.
// Objects the factory holds go before the systems below them.
class ShippedLevelFixture : public ::testing::Test, protected EngineHarness {
protected:
    ShippedLevelFixture() : EngineHarness(HarnessFolder::Source) {
        AddCreators<Model, Camera, Light, Sparkle, Backdrop>();
    }
    ~ShippedLevelFixture() override {
        factory_.DestroyAll();
        offline_.Stop();
    }

    PhysicsWorld physics_;
    std::unique_ptr<Input> input_ = MakeQuietInput();
    OfflineNetwork offline_;
    GameLogic logic_;
};

}  // namespace Vantorin
