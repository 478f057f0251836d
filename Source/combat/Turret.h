#pragma once

#include "core/GameObject.h"
#include "core/Handle.h"
#include "world/Resource.h"

namespace Vantorin {

class CollisionList;
class Industry;

// A turret (resource kind 3): carried and put down like any building, on a
// planet's surface, on top of a stack of industries (of any height; nothing
// stacks on a turret), or riding a turret cart. Once armed (placed, or its
// cart coupled to a train) it launches a homing rocket ("Objects/Rocket.kvd",
// Rocket::LaunchAt) at the first object its gun reports whenever its
// cooldown has run out. The gun is the first object of the turret's
// Connector; its CollisionList (a sphere: the range) lists what is in reach.
// The cooldown runs while the turret waits, so the first shot at a target
// coming into range is immediate.
//
// A turret on a stack is the top industry's next; whichever of the two goes
// first unlinks both sides.
//
// Data file: "[Cooldown] " float, seconds between two shots.
class Turret : public Resource {
public:
    static constexpr const char* kTypeName = "Turret";
    static constexpr const char* kRocketFile = "Objects/Rocket.kvd";
    // A stacked turret stands this many of the top's radii beyond it.
    static constexpr float kStackStep = 1.5f;

    Turret();
    // Unlinks it from the industry below.
    ~Turret() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // The resource's steps, its name, and the gun and its list.
    void Initialize() override;
    // Until it stands on a planet: the selection with the other object's
    // planet; then nothing.
    void HandleMessage(Message* message) override;
    // The resource's step, the cooldown, the model's colour, and a shot when
    // armed, the cooldown over and something in range.
    void Update() override;
    // Tops the stack of the industry touched (see above).
    bool MergeWith(Handle<GameObject>* other, Planet* planet) override;
    // Placed: armed.
    void OnPlaced() override;
    // Its cart coupled: armed.
    void Arm() override { armed_ = true; }
    void ForgetBelow(const Industry* below) override;

    // One rocket at the first object the gun lists; nothing when it went.
    void Fire();

    bool IsArmed() const { return armed_; }
    Industry* GetBelow() const { return below_; }
    float GetCooldownTimer() const { return cooldownTimer_; }

    // What a file without a usable cooldown leaves: at 0 the turret would
    // fire every frame it sees a target.
    float cooldown_ = 2.0f;

private:
    Handle<GameObject> gun_;
    CollisionList* gunList_ = nullptr;
    Industry* below_ = nullptr;
    bool armed_ = false;
    float cooldownTimer_ = 0.0f;
};

}  // namespace Vantorin
