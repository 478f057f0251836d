#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QuietInput.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "flow/GameLogic.h"
#include "input/Input.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin {

// Game logic with the harness and the input system below it, in a fresh
// working folder holding a player object ("Objects/Hero.kvd": Controller,
// Player, PlayerHud, Competitor) and a bare fighter ("Objects/Fighter.kvd":
// a Competitor only). Sprites and texts can be made, but are not drawn.
class CombatFixture : public ::testing::Test, protected EngineHarness {
protected:
    CombatFixture() {
        folder_.Write("Objects/Hero.kvd",
                      "Controller Hero.kvd\n"
                      "Player Hero.kvd\n"
                      "PlayerHud Hero.kvd\n"
                      "Competitor Hero.kvd\n");
        folder_.Write("Objects/Fighter.kvd", "Competitor Hero.kvd\n");
        folder_.Write("Components/Controllers/Hero.kvd", "[MouseWheelSensitivity] 1.5\n");
        folder_.Write("Components/Players/Hero.kvd", "[MoveForce] 1500\n[ZoomForce] 10000\n");
        folder_.Write("Components/PlayerHuds/Hero.kvd", "");
        folder_.Write("Components/Competitors/Hero.kvd",
                      "[MaxHealth] 100\n[MoveForce] 1000\n[JumpForce] 27000\n"
                      "[MaxJumpTime] 0.2\n[AirSlowdown] 0.1\n[MaxAirSlowdown] 0.8\n");
        input_ = MakeQuietInput();
        logic_ = std::make_unique<GameLogic>();
        // Graphics registers these; the tests draw nothing.
        AddCreators<Sprite, Text>();
    }
    ~CombatFixture() override {
        factory_.DestroyAll();
        logic_.reset();
        input_.reset();
    }

    GameObject* Make(const std::string& file) { return factory_.CreateObject(file).Get(); }
    // Has the factory delete the object now, as at the end of a frame.
    void Kill(GameObject* object) {
        factory_.Destroy(object);
        factory_.Update();
    }

    std::unique_ptr<Input> input_;
    std::unique_ptr<GameLogic> logic_;
};

}  // namespace Vantorin
