#pragma once

#include "combat/AlienShip.h"
#include "core/CachedComponent.h"
#include "core/ComponentLink.h"
#include "core/Event.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/State.h"
#include "core/Vector3.h"

namespace Vantorin {

class AIBot;
class Body;
class Sprite;
class Transform;

namespace AlienShipStates {

// State 4 of an alien ship's movement machine: a visit at an alien mine
// (task 1), an alien factory (task 2) or an object to carry off (task 3).
// The logic object stops colliding and eases back to where it entered; after
// the ship's wait time the yellow beam goes down from the ship body to the
// logic object (phase 1). There it lets a delivered cargo go (phase 3: the
// cargo sinks to the logic object and collides again, so the factory takes
// it), or makes a cargo and lifts it into the ship body's Connector (phase
// 2): for task 3 a copy of the carried-off object, size 8, unselectable,
// carrying an "AlienResource" (the object itself goes; when it went
// meanwhile, nothing is lifted), otherwise an "Objects/AlienResource.kvd".
// Then the beam goes back up (phase 4) and the one edge leads back to
// movement (2). Leaving frees the mine or factory visited, clears the task
// and lets both bodies collide again.
//
// The beam ("Objects/YellowBeam.kvd") is the state's own object, made with
// it and destroyed with it. A ship destroyed during a visit frees its mine or
// factory, cancels the pending beam start and destroys a cargo on the beam,
// which nothing could take any more.
class AlienShipMiningState : public State {
public:
    static constexpr const char* kBeamFile = "Objects/YellowBeam.kvd";
    static constexpr const char* kResourceFile = "Objects/AlienResource.kvd";
    static constexpr const char* kAlienResourceFile = "Components/AlienResources/AlienResource.kvd";
    enum Phase { Waiting = 0, Lowering = 1, Lifting = 2, Delivering = 3, Raising = 4 };

    AlienShipMiningState();
    ~AlienShipMiningState() override;

    void SetUp() override;
    void Enter() override;
    void Update() override;
    void Exit() override;

    // The wait's end: the beam starts down (phase 1).
    void StartBeam();

    int GetPhase() const { return phase_; }
    const Handle<GameObject>& GetBeam() const { return beam_; }
    const Handle<GameObject>& GetCargo() const { return cargo_; }
    const Vector3& GetBeamEnd() const { return beamEnd_; }
    const Handle<Event>& GetBeamStart() const { return beamStart_; }

private:
    void LowerBeam(float dt, const Vector3& shipBody, const Vector3& logic);
    void MakeCargo();
    void Lift(const Vector3& shipBody);
    void Deliver(const Vector3& logic);
    void Raise(float dt, const Vector3& shipBody);
    void LayOutBeam(const Vector3& shipBody);
    void Spin(GameObject* cargo);
    // Spins the cargo and moves it one step towards the point (its new
    // place in at); without a cargo body the beam goes up and null comes back.
    Body* CarryCargo(const Vector3& towards, Vector3* at);
    // Frees the building of the visit and forgets the visit.
    void EndVisit();

    AIBot* bot_ = nullptr;
    AlienShip* ship_ = nullptr;
    // The ship's own Transform, which every update moves, and the Bodies of
    // its ship body and of the cargo it lifts.
    CachedComponent<Transform> ownTransform_;
    CachedComponent<Body> shipBodyBody_;
    CachedComponent<Body> cargoBody_;
    Handle<GameObject> beam_;
    // The beam's parts: the beam is an object of its own, which may go
    // before the state (the editor's delete).
    ComponentLink<Transform> beamTransform_;
    ComponentLink<Sprite> beamSprite_;
    Vector3 beamEnd_;
    float beamReach_ = 0.0f;
    Vector3 beamVector_;
    Vector3 startPosition_;
    Handle<GameObject> cargo_;
    int phase_ = Waiting;
    bool isDone_ = false;
    float cargoSpin_ = 0.0f;
    // Radians of the cargo's spin each 1/60 s of game time.
    float cargoSpinStep_ = 0.0f;
    Handle<Event> beamStart_;
    // The visit under way: its task and building, kept for a ship that goes
    // before it ends.
    bool visiting_ = false;
    AlienShip::Task visitTask_ = AlienShip::Task::None;
    Handle<GameObject> visitTarget_;
};

}  // namespace AlienShipStates
}  // namespace Vantorin
