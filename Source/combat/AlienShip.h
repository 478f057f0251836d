#pragma once

#include <cstdint>
#include <memory>

#include "core/CachedComponent.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/RegistryLink.h"

namespace Vantorin {

class AIBot;
class AlienMind;
class Body;
class Connector;
class StateMachine;
class Transform;

// An alien ship is two objects. The logic object ("Objects/AlienShipLogic.kvd"
// or the fast "Objects/AlienShipFastLogic.kvd") carries this component, an
// AIBot, a Health, a Body that touches planets and alien buildings, a
// Connector owning the visible ship body, and two state machines: the one
// named "StateMachine" moves the ship (CentralAlienShipMoveState,
// PathFindingState, AlienShipMovement, AlienShipTransferState,
// AlienShipMiningState, by index 0 to 4), the one named
// "ShootingStateMachine" picks targets and shoots (CentralAlienShipShootState,
// AlienFindTargetState, AlienShipShooting, 0 to 2). The ship body has its own
// passable Body, a Connector holding the cargo, an AIBot sharing the logic
// object's Health, and the Model that hits flash.
//
// The component holds the tuning values, the mode (what the ship wants) and
// the task (what it is busy with); the states, the alien buildings and the
// alien mind read and write them directly. Every frame it spins and tilts the
// ship body, lets the logic object drift towards the planet below it and,
// every kModeSeconds, rolls a new mode. A ship that goes leaves a turret or a
// booster cart (by Random() parity) in the first player's HUD where its body
// was, except while the factory destroys every object. A ship that goes
// between an abduction and the lift, or that a mine or a factory takes on
// then, gives the building its Health back; one that goes while a mine or a
// factory holds it as its client (task 1 or 2, from the building's touch to
// the visit's end) frees that building.
//
// Data file, by order: "[WeaponCooldown] ", "[WeaponMultiplier] ",
// "[ShipSpeed] ", "[WaitTime] " floats.
class AlienShip : public Component {
public:
    static constexpr const char* kTypeName = "AlienShip";
    static constexpr const char* kTurretCartFile = "Objects/TurretCart.kvd";
    static constexpr const char* kBoosterCartFile = "Objects/BoosterCart.kvd";
    // Seconds between two mode rolls.
    static constexpr float kModeSeconds = 150.0f;

    // What the ship wants (mode_).
    enum class Mode {
        Idle = 0,        // circles its region, never leaves it
        Attack = 1,      // chooses targets and shoots at them
        Abduct = 2,      // chooses targets, carries one off when it passes close
        Roam = 3,        // travels between regions, choosing no target
        ReturnHome = 4,  // its next route leads to the home planet's region
    };
    // What the ship is busy with (task_), at taskTarget_.
    enum class Task { None = 0, Mine = 1, Deliver = 2, CarryOff = 3 };

    AlienShip() = default;
    // Leaves the mind, then leaves its cart behind (see above).
    ~AlienShip() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Joins the current alien mind's ships. Finds the bot, the ship body and
    // both machines, and gives the machines
    // their states, each starting in state 0. The logic object's Health
    // flashes the ship body's model.
    void Initialize() override;
    void Update() override;

    // One frame of `dt` seconds (see above).
    void Step(float dt);
    // True while the ship body's Connector owns an object: the cargo.
    bool HasCargo() const;
    // The ship body, or null when it is gone.
    GameObject* GetShipBody() const { return shipBody_.Get(); }
    // The ship body's Connector, or null when the ship body is gone.
    Connector* GetShipBodyConnector() const;
    // The ship body's Transform, or null when the ship body is gone; looked
    // up again only when the ship body's components changed (its revision).
    Transform* GetShipBodyTransform();
    // Starts loading what Step reads of the ship's two objects.
    void PrefetchParts() const override;
    // Frees the mine (task Mine) or the factory (task Deliver) of `building`
    // for its next ship; other tasks and objects that went are ignored.
    static void FreeBuilding(Task task, GameObject* building);
    // A mine or a factory takes the ship on: `task` at `building`. An
    // abduction not yet lifted is called off, and the object it had begun
    // to carry off gets its Health back.
    void TakeOn(Task task, const Handle<GameObject>& building);

    // The fields come in the order a frame reads them: first what the
    // step, the states and their edges read of every ship, then what only
    // a shot, a visit or an entered state reads.
    Handle<GameObject> shipBody_;
    Body* shipBodyBody_ = nullptr;
    Connector* shipBodyConnector_ = nullptr;
    float spinAngle_ = 0.0f;
    float modeTimer_ = 0.0f;
    Task task_ = Task::None;
    Mode mode_ = Mode::Idle;
    float shipSpeed_ = 0.0f;
    bool isChasing_ = false;

private:
    // The logic object's Transform and, found with it, its Body, looked up
    // again only when its components changed: every frame reads them.
    CachedComponent<Transform> ownTransform_;
    Body* ownBody_ = nullptr;
    // The ship body's Transform, kept the same way.
    CachedComponent<Transform> shipBodyTransform_;

public:
    AIBot* bot_ = nullptr;
    StateMachine* movementMachine_ = nullptr;
    StateMachine* shootingMachine_ = nullptr;
    Handle<GameObject> taskTarget_;
    float weaponCooldown_ = 0.0f;
    float weaponMultiplier_ = 0.0f;
    float waitTime_ = 0.0f;
    // The Health taken off the object the ship carries off (task_
    // Task::CarryOff), kept until the lift makes the cargo of it (which drops
    // it) or, should the ship go or a building take it on first, given back
    // to the object.
    std::unique_ptr<Component> carriedOffHealth_;

private:
    void LeaveCart();
    void GiveBackHealth();

protected:
    RegistryLink<AlienMind> mind_;
};

}  // namespace Vantorin
