/*
 * Plays out a ship's visit to a building: a beam goes down, a cargo is lifted or handed over, and
 * the beam comes back up. Enter starts a wait, StartBeam ends it, and Update then runs one phase a
 * frame from Lowering through Lifting or Delivering to Raising, which sets isDone_ for the edge.
 * cargo_ outlives a visit, and its being set is what makes the next one a delivery. EndVisit frees
 * the building, from Exit or from the destructor if the ship goes first.
 */
#include "combat/AlienShipStates/AlienShipMiningState.h"

#include <cmath>

#include "combat/AIBot.h"
#include "combat/AlienShip.h"
#include "combat/AlienShipStates/Shared.h"
#include "core/Connector.h"
#include "core/Edge.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/DebugDraw.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/BaseResource.h"
#include "world/Region.h"
#include "world/Resource.h"

namespace Vantorin::AlienShipStates {

namespace {

// The beam's speed, units a second, down and up.
constexpr float kBeamSpeed = 45.0f;
constexpr float kBeamWidth = 6.0f;
// A delivered cargo is let go this close to the logic object.
constexpr float kDeliveryReach = 3.0f;
const Vector3 kCargoSize(8.0f, 8.0f, 8.0f);
// Where a lifted cargo hangs below the ship body.
const Vector3 kCargoOffset(0.0f, -7.0f, 0.0f);

void SetCollidable(GameObject* object, bool collidable) {
    if (Body* body = ComponentOf<Body>(object)) body->collidable_ = collidable;
}

// While everything is being destroyed, the destructor must not reach for other objects, which may
// already be gone.
bool Dying() {
    return !Factory::Exists() || Factory::Instance()->IsDestroyingAll();
}

}  // namespace

AlienShipMiningState::AlienShipMiningState() {
    if (!Factory::Exists()) return;
    // One beam object serves all visits of this state; between them it is hidden by an alpha of 0.
    beam_ = Factory::Instance()->CreateObject(kBeamFile);
    GameObject* beam = beam_.Get();
    beamTransform_.Set(ComponentOf<Transform>(beam));
    beamSprite_.Set(ComponentOf<Sprite>(beam));
    if (Sprite* sprite = beamSprite_.Get()) sprite->color_.w = 0.0f;
}

AlienShipMiningState::~AlienShipMiningState() {
    // The timer's callback captures this, so it is cancelled before any early return.
    Timer::Cancel(beamStart_);
    if (Dying()) return;
    // In these two phases the ship body's Connector does not own the cargo: LowerBeam has released
    // it, or Lift has not added it yet. The state therefore destroys it itself.
    if (visiting_) {
        // The ship went during the visit.
        if (phase_ == Lifting || phase_ == Delivering)
            if (GameObject* cargo = cargo_.Get()) cargo->Destroy();
        EndVisit();
    }
    if (GameObject* beam = beam_.Get()) beam->Destroy();
}

void AlienShipMiningState::SetUp() {
    StateMachine* machine = MovementMachineOf(owner_);
    if (machine == nullptr) return;
    // Index 2 is AlienShipMovement in the ship's movement machine.
    AddEdge(Edge::Create(
        machine, [this] { return isDone_; }, 2));
}

void AlienShipMiningState::Enter() {
    GameObject* owner = owner_.Get();
    bot_ = ComponentOf<AIBot>(owner);
    ship_ = ComponentOf<AlienShip>(owner);
    phase_ = Waiting;
    isDone_ = false;
    cargoSpin_ = 0.0f;
    if (owner == nullptr || ship_ == nullptr) return;
    // Without collisions no other building can be touched during the visit; Exit turns them back
    // on.
    SetCollidable(owner, false);
    startPosition_ = PositionOf(owner);
    if (Sprite* sprite = beamSprite_.Get()) {
        sprite->color_.w = 1.0f;
        sprite->size_.x = 0.0f;
    }
    cargoSpinStep_ = static_cast<float>(Random()) / kRandomMax * 0.06f + 0.05f;
    beamEnd_ = PositionOf(ship_->GetShipBody());
    visiting_ = true;
    // EndVisit works from these copies, so it frees the building this visit began with even if the
    // ship's task changes, and the destructor need not read ship_.
    visitTask_ = ship_->task_;
    visitTarget_ = ship_->taskTarget_;
    // Entering again must not leave an earlier start pending, or StartBeam would run twice.
    Timer::Cancel(beamStart_);
    beamStart_ = Timer::CallAfter(ship_->waitTime_, false, [this] { StartBeam(); });
}

void AlienShipMiningState::StartBeam() {
    beamStart_ = Handle<Event>();
    GameObject* owner = owner_.Get();
    if (owner == nullptr || ship_ == nullptr) return;
    phase_ = Lowering;
    const Vector3 logic = PositionOf(owner);
    const Vector3 shipBody = PositionOf(ship_->GetShipBody());
    if (Transform* transform = beamTransform_.Get()) transform->position_ = logic;
    // This is a squared distance, to match the LengthSquared test in LowerBeam: 10 units apart
    // gives 100. The beam itself starts one unit long.
    beamReach_ = (shipBody - logic).LengthSquared();
    beamEnd_ = shipBody + Vector3NormalizeOrZero(logic - shipBody);
    beamVector_ = beamEnd_ - shipBody;
}

void AlienShipMiningState::Update() {
    GameObject* owner = owner_.Get();
    if (owner == nullptr || ship_ == nullptr || IsStillFrame()) return;
    const float dt = CoreFrameTime();
    Transform* logic = ownTransform_.Of(*owner);
    if (logic == nullptr) return;
    DebugDraw::SetColor(0.5f, 0.3f, 0.7f, 1.0f);
    DebugDraw::DrawCircle(beamEnd_, 5.0f);
    const float speed = ship_->shipSpeed_ * 0.5f;
    MoveTowards(&logic->position_.x, startPosition_.x, speed);
    MoveTowards(&logic->position_.y, startPosition_.y, speed);
    // Turns the logic object's up axis away from the region's centre. AlienShip::Step drifts the
    // object along the opposite direction.
    if (Region* region = bot_ != nullptr ? bot_->GetRegion() : nullptr)
        logic->rotation_ = TurnAboutZ(PlaneAngle(logic->position_ - CentreOf(region)) - kHalfPi);

    const Transform* shipBodyAt = ship_->GetShipBodyTransform();
    const Vector3 shipBody = shipBodyAt != nullptr ? shipBodyAt->position_ : Vector3();
    switch (phase_) {
        case Lowering:
            LowerBeam(dt, shipBody, logic->position_);
            break;
        case Lifting:
            Lift(shipBody);
            break;
        case Delivering:
            Deliver(logic->position_);
            break;
        case Raising:
            Raise(dt, shipBody);
            break;
        default:
            break;
    }
}

void AlienShipMiningState::LowerBeam(float dt, const Vector3& shipBody, const Vector3& logic) {
    // At 60 frames a second the beam grows by 45 / 60 = 0.75 units a frame. With both objects
    // still and 10 units apart, it needs 12 steps to get from 1 to 10, and the next update goes on
    // to the cargo.
    if (beamVector_.LengthSquared() < beamReach_) {
        beamEnd_ += Vector3NormalizeOrZero(logic - shipBody) * (kBeamSpeed * dt);
    } else if (GameObject* cargo = cargo_.Get()) {
        // A delivery: the cargo hanging below the ship body goes down.
        (void)cargo;
        // From here CarryCargo moves the cargo, so the ship body has to give it up first.
        if (Connector* hold = ship_->GetShipBodyConnector()) hold->ReleaseLastOwned();
        phase_ = Delivering;
    } else {
        MakeCargo();
    }
    LayOutBeam(shipBody);
    beamVector_ = beamEnd_ - shipBody;
}

// Makes the object to lift and chooses the next phase: Lifting with a cargo, Raising without one.
// An abduction lifts a new object made from the target's archetype, and other tasks lift a plain
// resource.
void AlienShipMiningState::MakeCargo() {
    Factory* factory = Factory::Exists() ? Factory::Instance() : nullptr;
    if (factory == nullptr) return;
    if (ship_->task_ == AlienShip::Task::CarryOff) {
        GameObject* target = ship_->taskTarget_.Get();
        if (target == nullptr) {
            // It went before the beam reached it: nothing to lift.
            phase_ = Raising;
            return;
        }
        cargo_ = factory->CreateObject(target->GetArchetypeFile());
        GameObject* cargo = cargo_.Get();
        if (cargo != nullptr) {
            if (Resource* resource = ResourceOf(cargo)) resource->SetSelectable(false);
            Component* marker =
                factory->CreateComponentFor("AlienResource", kAlienResourceFile, cargo_);
            // The cargo owns the marker only if AddComponent accepts it; otherwise it is deleted
            // here.
            if (marker != nullptr && !cargo->AddComponent("AlienResource", marker)) delete marker;
        }
        target->Destroy();
        // The abduction is now final. Its target is going, so the Health kept for giving back is
        // dropped.
        ship_->carriedOffHealth_.reset();
    } else {
        cargo_ = factory->CreateObject(kResourceFile);
    }
    GameObject* cargo = cargo_.Get();
    if (cargo == nullptr) {
        phase_ = Raising;
        return;
    }
    phase_ = Lifting;
    if (Body* body = cargo->GetComponent<Body>())
        body->SetPosition(beamEnd_);
    else if (Transform* transform = cargo->GetComponent<Transform>())
        transform->position_ = beamEnd_;
    // Whatever was lifted, a building or a mined load, is drawn at the same size.
    if (Model* model = cargo->GetComponent<Model>()) model->size_ = kCargoSize;
    // The cargo touches nothing until Deliver lets it go, so a factory cannot take it on the way.
    SetCollidable(cargo, false);
}

void AlienShipMiningState::Spin(GameObject* cargo) {
    // The step is meant for a sixtieth of a second and scaled by the real frame time. A step of
    // 0.05 thus turns the cargo by 3 radians a second at any frame rate.
    cargoSpin_ += cargoSpinStep_ * CoreFrameTime() * 60.0f;
    if (Body* body = cargoBody_.Of(*cargo)) body->SetAxisRotation(Vector3(0, 1, 0), cargoSpin_);
}

// Moves the cargo one step and writes its new position to at. If the cargo or its Body is gone, it
// switches to Raising, returns null and leaves at unwritten, so callers check the result before
// using at.
Body* AlienShipMiningState::CarryCargo(const Vector3& towards, Vector3* at) {
    GameObject* cargo = cargo_.Get();
    Body* body = cargoBody_.Of(cargo);
    if (body == nullptr) {
        phase_ = Raising;
        return nullptr;
    }
    Spin(cargo);
    *at = body->position_;
    MoveVectorTowards(at, &towards);
    body->SetPosition(*at);
    return body;
}

void AlienShipMiningState::Lift(const Vector3& shipBody) {
    Vector3 at;
    Body* body = CarryCargo(shipBody, &at);
    if (body == nullptr) return;
    // The cargo counts as caught once its position lies within the radius of the ship body's
    // shape.
    const float reach = ShapeRadius(shipBodyBody_.Of(ship_->GetShipBody()));
    if ((shipBody - at).Length() > reach) return;
    phase_ = Raising;
    body->collidable_ = false;
    if (Connector* hold = ship_->GetShipBodyConnector())
        hold->AddOwnedObject(cargo_, kCargoOffset, Quaternion());
}

void AlienShipMiningState::Deliver(const Vector3& logic) {
    Vector3 at;
    Body* body = CarryCargo(logic, &at);
    if (body == nullptr) return;
    if ((logic - at).Length() > kDeliveryReach) return;
    phase_ = Raising;
    // Colliding again lets a factory touch the load and receive it.
    body->collidable_ = true;
    // Forgetting the cargo makes the next visit fetch a new one; a handle left set would send
    // LowerBeam into another delivery.
    cargo_ = Handle<GameObject>();
}

void AlienShipMiningState::Raise(float dt, const Vector3& shipBody) {
    const Vector3 before = Vector3NormalizeOrZero(shipBody - beamEnd_);
    beamEnd_ += before * (kBeamSpeed * dt);
    // The beam's end has arrived once the direction to the ship body flips or vanishes. From 0.5
    // units below, a step of 0.75 ends 0.25 above, so the dot product is -1; an exact landing
    // gives a zero vector and 0. Comparing directions means an overshoot cannot be missed.
    if (Dot(Vector3NormalizeOrZero(shipBody - beamEnd_), before) <= 0.0f) isDone_ = true;
    beamVector_ = shipBody - beamEnd_;
    LayOutBeam(shipBody);
}

void AlienShipMiningState::LayOutBeam(const Vector3& shipBody) {
    if (Sprite* sprite = beamSprite_.Get()) {
        sprite->size_.x = beamVector_.Length();
        sprite->size_.y = kBeamWidth;
    }
    if (Transform* transform = beamTransform_.Get()) {
        // The sprite is placed at the middle of the beam and stretched to its length: between (0,
        // 0) and (0, 10) it sits at (0, 5) with length 10.
        transform->position_ = (beamEnd_ + shipBody) * 0.5f;
        transform->rotation_ = TurnAboutZ(PlaneAngle(beamVector_));
    }
}

void AlienShipMiningState::EndVisit() {
    // Frees the building once per visit. A second call could otherwise free it while it is busy
    // with another ship.
    if (!visiting_) return;
    visiting_ = false;
    AlienShip::FreeBuilding(visitTask_, visitTarget_.Get());
    visitTarget_ = Handle<GameObject>();
}

void AlienShipMiningState::Exit() {
    // The state can be left while still waiting, and StartBeam must not run after that.
    Timer::Cancel(beamStart_);
    if (Sprite* sprite = beamSprite_.Get()) sprite->color_.w = 0.0f;
    GameObject* owner = owner_.Get();
    if (owner == nullptr || ship_ == nullptr) return;
    EndVisit();
    // A mine refuses a ship whose task is still Mine, so the task is cleared before collisions
    // return.
    ship_->task_ = AlienShip::Task::None;
    SetCollidable(owner, true);
    SetCollidable(ship_->GetShipBody(), true);
}

}  // namespace Vantorin::AlienShipStates
