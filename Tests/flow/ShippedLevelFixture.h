#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "OfflineNetwork.h"
#include "QuietInput.h"
#include "TestPaths.h"
#include "core/ComponentCreator.h"
#include "core/DataManager.h"
#include "core/Factory.h"
#include "flow/GameLogic.h"
#include "input/Input.h"
#include "physics/PhysicsWorld.h"
#include "rendering/Backdrop.h"
#include "rendering/Camera.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/Sparkle.h"

namespace Vantorin {

// Game logic over the shipped data files, without a renderer: the source
// folder is the working folder while it lives, and the factory makes models,
// cameras, lights and sparkles (which Graphics would register) that nothing
// draws; an offline network without its thread hands out the objects' network
// ids, and its local router applies routed actions at once.
// Objects the factory holds go before the systems below them.
class ShippedLevelFixture : public ::testing::Test {
protected:
    ShippedLevelFixture() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(TestPaths::kSourceFolder);
        factory_.AddCreator<Model>();
        factory_.AddCreator<Camera>();
        factory_.AddCreator<Light>();
        factory_.AddCreator<Sparkle>();
        factory_.AddCreator<Backdrop>();
    }
    ~ShippedLevelFixture() override {
        factory_.DestroyAll();
        offline_.Stop();
        std::filesystem::current_path(previous_);
    }

    std::filesystem::path previous_;
    DataManager cache_;
    Factory factory_;
    PhysicsWorld physics_;
    std::unique_ptr<Input> input_ = MakeQuietInput();
    OfflineNetwork offline_;
    GameLogic logic_;
};

}  // namespace Vantorin
