#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/RegistryLink.h"

namespace Vantorin {

class CombatRegistry;
class Controller;

// One person's input in the game: binds the owner's Controller (a gamepad,
// or keyboard and mouse for the first player) and registers with the combat
// registry, whose first registered player is the one whose clicks and keys gameplay
// reads. Lives on the same object as the person's Competitor and PlayerHud.
//
// Data file: "[MoveForce]" float, "[ZoomForce]" float.
class Player : public Component {
public:
    static constexpr const char* kTypeName = "Player";

    Player() = default;
    // Leaves the combat registry's list of players.
    ~Player() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Takes the next player number, binds the controller, registers.
    void Initialize() override;
    void HandleMessage(Message*) override {}
    void Update() override {}

    // The owner's controller; null when the object has none.
    Controller* GetController() const { return controller_; }

    // The number of players registered before this one (0 for the first).
    int32_t playerIndex_ = 0;
    // The gamepad port: playerIndex_ - 1, so -1 (keyboard and mouse) for the first.
    int32_t gamepadPort_ = -1;
    float moveForce_ = 1500.0f;
    float zoomForce_ = 10000.0f;
    // The object the player follows (a train) while following_ is set.
    Handle<GameObject> followed_;
    bool following_ = false;

private:
    void BindGamepad();
    void BindKeyboardAndMouse();

    Controller* controller_ = nullptr;
    RegistryLink<CombatRegistry> combat_;
};

}  // namespace Vantorin
