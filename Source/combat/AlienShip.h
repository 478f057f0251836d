#pragma once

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

// An alien ship's logic object: its tuning values, its mode (what the ship
// wants) and its task (what it is busy with). The ship joins the current
// AlienMind when it initializes and leaves the mind it joined when it goes.
// The movement and shooting states, the alien buildings and the mind read
// and write the fields directly.
class AlienShip : public Component {
public:
    static constexpr const char* kTypeName = "AlienShip";

    // mode_
    static constexpr int Idle = 0;
    static constexpr int Attack = 1;
    static constexpr int Abduct = 2;
    static constexpr int Roam = 3;
    static constexpr int ReturnHome = 4;
    // task_
    static constexpr int NoTask = 0;
    static constexpr int MineTask = 1;
    static constexpr int DeliverTask = 2;
    static constexpr int CarryOffTask = 3;

    AlienShip() = default;
    // Leaves the mind it joined.
    ~AlienShip() override;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Joins the current mind.
    void Initialize() override;
    void HandleMessage(Message*) override {}

    // Whether the ship body's Connector owns an object (the cargo).
    bool HasCargo() const;

    AIBot* bot_ = nullptr;
    Body* shipBodyBody_ = nullptr;
    StateMachine* movementMachine_ = nullptr;
    StateMachine* shootingMachine_ = nullptr;
    bool isChasing_ = false;
    Handle<GameObject> shipBody_;
    // The ship body's Connector: its owned objects are the cargo.
    Connector* shipBodyConnector_ = nullptr;
    Handle<GameObject> taskTarget_;
    int task_ = NoTask;
    int mode_ = Idle;
    float weaponCooldown_ = 0.0f;
    float weaponMultiplier_ = 0.0f;
    float shipSpeed_ = 0.0f;
    float waitTime_ = 0.0f;
    float spinAngle_ = 0.0f;
    float modeTimer_ = 0.0f;

protected:
    RegistryLink<AlienMind> mind_;
};

}  // namespace Vantorin
