/*
 * Runs an alien ship made of a logic object and a visible ship body. Initialize links the two,
 * joins the mind and fills both state machines; Step then turns the ship body, drifts the logic
 * object and rolls the mode. The states and the alien buildings share task_ and taskTarget_ with
 * this code: TakeOn sets them, and FreeBuilding and GiveBackHealth use them to undo what a ship
 * leaves unfinished. The destructor relies on both still being set when it runs.
 */
#include "combat/AlienShip.h"

#include <cmath>

#include "combat/AIBot.h"
#include "combat/AlienFactory.h"
#include "combat/AlienMind.h"
#include "combat/AlienMine.h"
#include "combat/AlienShipStates/AlienFindTargetState.h"
#include "combat/AlienShipStates/AlienShipMiningState.h"
#include "combat/AlienShipStates/AlienShipMovement.h"
#include "combat/AlienShipStates/AlienShipShooting.h"
#include "combat/AlienShipStates/AlienShipTransferState.h"
#include "combat/AlienShipStates/CentralAlienShipMoveState.h"
#include "combat/AlienShipStates/CentralAlienShipShootState.h"
#include "combat/CombatRegistry.h"
#include "combat/GenericAIStates/PathFindingState.h"
#include "combat/Health.h"
#include "core/Assert.h"
#include "core/Connector.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/Math.h"
#include "core/Matrix.h"
#include "core/Prefetch.h"
#include "core/Random.h"
#include "core/StateMachine.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "rendering/Model.h"

namespace Vantorin {

namespace {

// The drift that keeps the logic object on the planet below it, in units a
// second: a velocity, the same at any frame rate.
constexpr float kDriftSpeed = 3.0f;
// Radians a second of the ship body's spin about its up axis.
constexpr float kSpinRate = 3.0f;

}  // namespace

AlienShip::~AlienShip() {
    if (AlienMind* mind = mind_.Get()) mind->RemoveShip(this);
    // The building that took this ship on waits for no visit any more.
    if (Factory::Exists() && !Factory::Instance()->IsDestroyingAll())
        FreeBuilding(task_, taskTarget_.Get());
    // Runs while task_ and taskTarget_ still name the abducted building, and before the carried
    // Health would be deleted with this component.
    GiveBackHealth();
    LeaveCart();
}

// The task decides which component to look for, so a mine is freed only by Mine and a factory only
// by Deliver. None and CarryOff leave held null and change nothing.
void AlienShip::FreeBuilding(Task task, GameObject* building) {
    AlienBuilding* held = nullptr;
    if (task == Task::Mine)
        held = ComponentOf<AlienMine>(building);
    else if (task == Task::Deliver)
        held = ComponentOf<AlienFactory>(building);
    if (held != nullptr) held->SetBusy(false);
}

void AlienShip::TakeOn(Task task, const Handle<GameObject>& building) {
    // Must come before the two assignments: GiveBackHealth finds the abducted object through the
    // old task and target. With the new ones in place it would see no CarryOff and delete the
    // Health.
    GiveBackHealth();
    task_ = task;
    taskTarget_ = building;
}

void AlienShip::GiveBackHealth() {
    // Moving the Health into a local empties the member on every path, so a second call does
    // nothing. Whatever is not handed over below is deleted when the local goes out of scope.
    std::unique_ptr<Component> health = std::move(carriedOffHealth_);
    if (health == nullptr || !Factory::Exists() || Factory::Instance()->IsDestroyingAll()) return;
    // The abduction was not finished: the building stands as it stood.
    GameObject* target = task_ == Task::CarryOff ? taskTarget_.Get() : nullptr;
    // A target that has a Health by now keeps its own. Ownership passes to the object only when
    // AddComponent succeeds; release() then stops the local from deleting a component in use.
    if (target != nullptr && target->GetComponent(Health::kTypeName) == nullptr &&
        target->AddComponent(Health::kTypeName, health.get()))
        health.release();
}

void AlienShip::LeaveCart() {
    if (!Factory::Exists() || Factory::Instance()->IsDestroyingAll()) return;
    // An even number gives the turret cart, an odd one the booster cart.
    const char* file = Random() % 2 == 0 ? kTurretCartFile : kBoosterCartFile;
    // Where the ship body was; the logic object's place when the body went first.
    const Transform* at = ComponentOf<Transform>(shipBody_.Get());
    if (at == nullptr) at = ComponentOf<Transform>(owner_);
    Handle<GameObject> cart = Factory::Instance()->CreateObject(file);
    GameObject* object = cart.Get();
    VANTORIN_FAIL_RETURN(object == nullptr, "A falling alien ship could not make \"%s\".", file);
    // With neither Transform left, the cart stays where its creation put it.
    if (at != nullptr) PlaceObject(object, at->position_);
    if (CombatRegistry* combat = CombatRegistry::Current()) combat->AddToPlayerHud(cart);
}

void AlienShip::Serialize(Stream& stream) {
    stream.Write("[WeaponCooldown] ").Write(weaponCooldown_).Write("\n");
    stream.Write("[WeaponMultiplier] ").Write(weaponMultiplier_).Write("\n");
    stream.Write("[ShipSpeed] ").Write(shipSpeed_).Write("\n");
    stream.Write("[WaitTime] ").Write(waitTime_).Write("\n");
}

void AlienShip::Deserialize(Stream& stream) {
    stream.ReadChecked(weaponCooldown_, "[WeaponCooldown]", kNotNegative)
        .ReadChecked(weaponMultiplier_, "[WeaponMultiplier]", kNotNegative)
        .ReadChecked(shipSpeed_, "[ShipSpeed]", kNotNegative)
        .ReadChecked(waitTime_, "[WaitTime]", kNotNegative);
}

void AlienShip::Initialize() {
    // A ship that already has a mind is not added to it again.
    if (mind_.Get() == nullptr) {
        if (AlienMind* mind = AlienMind::Current()) {
            mind->AddShip(this);
            mind_.Join(mind);
        }
    }
    if (owner_ == nullptr) return;
    bot_ = owner_->GetComponent<AIBot>();
    const Connector* connector = owner_->GetComponent<Connector>();
    // The first object the logic object's Connector owns counts as the ship body, so it has to be
    // attached before this runs and ahead of anything else.
    shipBody_ = connector != nullptr && !connector->GetOwned().empty()
                    ? connector->GetOwned().front().object_
                    : Handle<GameObject>();
    GameObject* body = shipBody_.Get();
    VANTORIN_ASSERT(AssertError, body == nullptr, "Cannot dereference handle, invalid data.");
    shipBodyConnector_ = ComponentOf<Connector>(body);
    shipBodyBody_ = ComponentOf<Body>(body);
    // The logic object shows nothing: hits flash the ship body.
    if (Health* health = owner_->GetComponent<Health>()) {
        if (Model* model = ComponentOf<Model>(body)) health->SetFlashedModel(model);
    }

    movementMachine_ = dynamic_cast<StateMachine*>(owner_->GetComponent(StateMachine::kTypeName));
    // Only an empty machine is filled, so a repeated call adds no duplicates. The order of the
    // AddState calls sets the indices that edges lead to: the mining state's edge goes to 2, which
    // is AlienShipMovement. Inserting a state in between would redirect such edges.
    if (movementMachine_ != nullptr && movementMachine_->GetStateCount() == 0) {
        movementMachine_->AddState(new AlienShipStates::CentralAlienShipMoveState);
        movementMachine_->AddState(new GenericAIStates::PathFindingState);
        movementMachine_->AddState(new AlienShipStates::AlienShipMovement);
        movementMachine_->AddState(new AlienShipStates::AlienShipTransferState);
        movementMachine_->AddState(new AlienShipStates::AlienShipMiningState);
        movementMachine_->SetInitialState(0);
    }
    // Both machines have the same class, so this one is told apart by its component name.
    shootingMachine_ = dynamic_cast<StateMachine*>(owner_->GetComponent("ShootingStateMachine"));
    // The order matters here too: the edge out of AlienFindTargetState leads to index 0.
    if (shootingMachine_ != nullptr && shootingMachine_->GetStateCount() == 0) {
        shootingMachine_->AddState(new AlienShipStates::CentralAlienShipShootState);
        shootingMachine_->AddState(new AlienShipStates::AlienFindTargetState);
        shootingMachine_->AddState(new AlienShipStates::AlienShipShooting);
        shootingMachine_->SetInitialState(0);
    }
    VANTORIN_ASSERT(AssertError, movementMachine_ == nullptr || shootingMachine_ == nullptr,
                    "Alien ship \"%s\" needs a \"StateMachine\" and a \"ShootingStateMachine\".",
                    owner_->GetArchetypeFile().c_str());
}

Connector* AlienShip::GetShipBodyConnector() const {
    // A ship body that went takes its Connector with it; one set by hand
    // without a ship body is trusted.
    if (shipBody_.GetId() != 0 && !shipBody_.IsValid()) return nullptr;
    return shipBodyConnector_;
}

Transform* AlienShip::GetShipBodyTransform() {
    GameObject* body = shipBody_.Get();
    if (body == nullptr) return nullptr;
    return shipBodyTransform_.Of(*body);
}

void AlienShip::PrefetchParts() const {
    // Pointers kept from earlier frames: one that went stale only fetches
    // memory that is not read.
    Prefetch(ownTransform_.Kept(), sizeof(Transform));
    Prefetch(ownBody_, sizeof(Body));
    Prefetch(shipBodyTransform_.Kept(), sizeof(Transform));
    Prefetch(shipBodyBody_, sizeof(Body));
    Prefetch(shipBodyConnector_, sizeof(Connector));
}

bool AlienShip::HasCargo() const {
    const Connector* connector = GetShipBodyConnector();
    return connector != nullptr && !connector->GetOwned().empty();
}

void AlienShip::Update() {
    Step(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

void AlienShip::Step(float dt) {
    modeTimer_ += dt;
    spinAngle_ += kSpinRate * dt;

    // The Body pointer is renewed only when Refresh reports a new lookup, which keeps it in step
    // with the Transform.
    if (owner_ != nullptr && ownTransform_.Refresh(*owner_))
        ownBody_ = owner_->GetComponent<Body>();
    GameObject* body = shipBody_.Get();
    const Transform* logic = owner_ != nullptr ? ownTransform_.Kept() : nullptr;
    const Transform* bodyTransform = GetShipBodyTransform();
    // shipBodyBody_ is a plain pointer kept since Initialize, so it is used only while the ship
    // body's handle still resolves.
    Body* bodyBody = body != nullptr ? shipBodyBody_ : nullptr;
    float tilt = 0.0f;
    if (bodyBody != nullptr) {
        // The spin, and the tilt towards the body while both are placed: the
        // pose is built once with both.
        Body::AxisAngles pose;
        pose.y = spinAngle_;
        if (logic != nullptr && bodyTransform != nullptr) {
            const Vector3 d = bodyTransform->position_ - logic->position_;
            // The quarter turn makes a ship body straight above the logic object upright: an
            // offset of (0, 5) gives an angle of pi/2 and a tilt of 0, while (5, 0) gives a tilt
            // of -pi/2.
            tilt = std::atan2(d.y, d.x) - kHalfPi;
            pose.z = tilt;
        }
        bodyBody->SetAxisRotations(pose);
    }

    if (logic != nullptr) {
        if (Body* logicBody = ownBody_) {
            // The logic object's own up axis after its rotation. Unrotated it is (0, 1, 0), which
            // makes the drift (0, -3, 0).
            const Vector3 up = Vector3TransformNormal(Vector3(0, 1, 0),
                                                      MatrixRotationQuaternion(logic->rotation_));
            Vector3 drift = up * -kDriftSpeed;
            logicBody->ClampVelocity(drift);
        }
    }

    if (modeTimer_ > kModeSeconds) {
        // Subtracting instead of zeroing keeps the overshoot, so rolls do not slip later: a timer
        // at 150.02 goes on from 0.02.
        modeTimer_ -= kModeSeconds;
        const AlienMind* mind = mind_.Get();
        // Random() % 2 + 1 is 1 or 2, so a roll under a mind that is not calm gives Attack or
        // Abduct. Idle and ReturnHome never come from here.
        mode_ =
            mind == nullptr || mind->IsCalm() ? Mode::Roam : static_cast<Mode>(Random() % 2 + 1);
    }

    // The first cargo object leans with the ship body; the tilt is still 0 if it could not be
    // worked out above.
    if (const Connector* cargo = GetShipBodyConnector()) {
        if (!cargo->GetOwned().empty())
            if (Body* first = ComponentOf<Body>(cargo->GetOwned().front().object_.Get()))
                first->SetAxisRotation(Vector3(0, 0, 1), tilt);
    }
}

}  // namespace Vantorin
