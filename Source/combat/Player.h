#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/RegistryLink.h"

namespace Vantorin {

class Body;
class CombatRegistry;
class Competitor;
class Controller;
class StateMachine;

// One person's input in the game: binds the owner's Controller (a gamepad,
// or keyboard and mouse for the first player), registers with the combat
// registry, whose first registered player is the one whose clicks and keys
// gameplay reads, and runs the person's three states on the owner's
// StateMachine: 0 PlayerState::Normal (moving, zooming, following trains),
// 1 PlayerState::RocketRiding, 2 PlayerState::Dead (choosing the weapon to
// come back with), the first state of every player. Lives on the same object
// as the person's Competitor, Body and PlayerHud.
//
// Controls (see BindGamepad and BindKeyboardAndMouse): 0 (Space, pad A)
// rocket launcher while dead; 1 (F, X) life-o-suction while dead, follow
// the followable under the cursor; 2 (Tab or 3, B) thruster weapon while
// dead, follow the next train; 3 (4, Y) burrower while dead; 4 (E, right
// shoulder) and 5 (R, left shoulder) the weapon's primary and secondary;
// 9 (Escape, Start) pause; 10 and 11 (mouse buttons, triggers) select and
// release; 12-15 (W, S, A, D, left stick) push; 16 and 17 (Up, Down, the
// wheel, right stick) zoom.
//
// Data file: "[MoveForce]" float, "[ZoomForce]" float.
class Player : public Component {
public:
    static constexpr const char* kTypeName = "Player";
    // The states' indices in the owner's machine.
    enum StateIndex { kNormal = 0, kRocketRiding = 1, kDead = 2 };
    // The weapon controls' keys and pad buttons.
    static constexpr char kPrimaryKey = 'E';
    static constexpr char kSecondaryKey = 'R';

    Player() = default;
    // Leaves the combat registry's list of players.
    ~Player() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Takes the next player number, binds the controller, adds the three
    // states (entering the dead one) and registers.
    void Initialize() override;
    // GameControl::Pause triggered toggles the pause menu.
    void Update() override;

    // False while the pause menu holds the match (the current combat registry
    // is paused): the player's states, its weapon's control events and the
    // cannons ask it, so nothing a player controls acts in a paused frame.
    // The pause control itself (Update) still acts.
    static bool ControlsAct();

    // What a player's state works with on its object: its Player and
    // Competitor (into `player` and `competitor`) and its StateMachine
    // (returned); null, after a report naming the state, when one is missing.
    static StateMachine* StateParts(const Handle<GameObject>& owner, const char* state,
                                    Player** player, Competitor** competitor);

    // The owner's controller, machine and body; null when the object has none.
    Controller* GetController() const { return controller_; }
    StateMachine* GetStateMachine() const { return stateMachine_; }
    Body* GetBody() const { return body_; }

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
    void BindGamepad(int32_t record);
    void BindKeyboardAndMouse();
    void AddStates();

    Controller* controller_ = nullptr;
    StateMachine* stateMachine_ = nullptr;
    Body* body_ = nullptr;
    RegistryLink<CombatRegistry> combat_;
};

}  // namespace Vantorin
