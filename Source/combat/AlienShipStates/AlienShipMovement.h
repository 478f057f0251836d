#pragma once

#include "core/CachedComponent.h"
#include "core/ComponentLink.h"
#include "core/Connector.h"
#include "core/State.h"
#include "core/Vector3.h"

namespace Vantorin {

class AIBot;
class AlienShip;
class Body;
class Region;
class Transform;

namespace AlienShipStates {

// State 2 of an alien ship's movement machine: the ship circles the region
// its route's first leg starts from. It first approaches the point of the
// region's circle below the ship body, turning the logic object until both
// its angle and its place reach their targets exactly, then orbits: the
// ship body bobs, and the logic object either circles the region at the
// ship's speed (passing the far side of the region from the leg's connection
// point marks the bot) or, while the ship chases a target, closes in on it
// with the body swaying. A mode-2 ship that carries nothing passes within
// the square root of 40 of its target: it takes the target's Health off and
// sets out to carry it off (task 3), unless another ship has taken that
// Health already.
//
// Edges, in this order: to the transfer (3) once the far side is passed and
// the ship is back within the square root of 40 of the connection point,
// unless it is idle (mode 0); to state 0 when the bot's region is no longer
// the leg's start or the route is empty; to mining (4) when the task is to
// mine or carry off and the ship carries nothing, or to deliver and it
// carries something. Leaving without a task drops the route's first leg.
// With no route on entering, the state does nothing until an edge leaves.
//
// The leg's regions are other objects' components (planets the editor may
// delete): they are kept by their objects' handles, and a region that went
// stops the state, which does nothing more until an edge leaves it (the
// bot forgets the region and the route through it).
class AlienShipMovement : public State {
public:
    static constexpr float kConnectionReachSquared = 40.0f;
    static constexpr float kFarSideReachSquared = 200.0f;
    static constexpr float kAbductionReachSquared = 40.0f;

    AlienShipMovement();

    void SetUp() override;
    void Enter() override;
    // Nothing while the aliens are stopped.
    void Update() override;
    void Exit() override;

    bool IsOrbiting() const { return isOrbiting_; }
    float GetAngle() const { return angle_; }
    const Vector3& GetConnectionPoint() const { return connectionPoint_; }
    const Vector3& GetFarPoint() const { return farPoint_; }
    // The leg's first region; null without a leg, or once it went.
    Region* GetFromRegion() const { return fromRegion_.Get(); }

private:
    // The bot and the ship as SetUp found them, for the edges' conditions.
    // First among the fields, next to the state's current flag and to the
    // place and region the conditions compare with.
    AIBot* edgeBot_ = nullptr;
    AlienShip* edgeShip_ = nullptr;
    ComponentLink<Region> fromRegion_;
    Vector3 connectionPoint_;
    // True between an entry with a leg and the exit; the update reads it
    // first, beside what the edges read.
    bool hasLeg_ = false;
    bool isOrbiting_ = false;

    void Approach(float dt, Transform* logic, const Region& from);
    void Orbit(float dt, Transform* logic, const Region& from);
    void Circle(float dt, Transform* logic, const Region& from);
    void Chase(float dt, Transform* logic, const Region& from, const Vector3& target);
    void CheckAbduction(const Transform* logic);
    // The ship body's offset inside the logic Connector's first entry, or null.
    Connector::Offset* Offset() const;
    void DrawSwayTarget();

    AIBot* bot_ = nullptr;
    AlienShip* ship_ = nullptr;
    // The Transform of the bot's target, which every orbiting step reads.
    CachedComponent<Transform> targetTransform_;
    // The Transform of the region the ship circles, which every orbiting
    // step reads for its centre.
    CachedComponent<Transform> fromTransform_;
    Body* body_ = nullptr;
    Connector* connector_ = nullptr;
    Vector3 farPoint_;
    float bobPhase_ = 0.0f;
    float swayTimer_ = 4.0f;
    float angle_ = 0.0f;
    float swayTarget_ = 0.0f;
    float targetAngle_ = 0.0f;
    Vector3 orbitEntry_;
};

}  // namespace AlienShipStates
}  // namespace Vantorin
