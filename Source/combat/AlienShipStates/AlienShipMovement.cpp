#include "combat/AlienShipStates/AlienShipMovement.h"

#include <cmath>

#include "combat/AIBot.h"
#include "combat/AlienShip.h"
#include "combat/AlienShipStates/Shared.h"
#include "combat/Health.h"
#include "core/Connector.h"
#include "core/Edge.h"
#include "core/FrameTime.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "world/Region.h"

namespace Vantorin::AlienShipStates {

namespace {

// Radians a second of the approach's turn.
constexpr float kApproachTurnRate = 0.5f;
// The approach's speed as a share of the ship's speed.
constexpr float kApproachSpeedShare = 0.2f;
constexpr float kCircleSpeedShare = 0.5f;
constexpr float kBobRate = 5.0f;
// Units of bob a second at the default frame.
constexpr float kBobHeight = 0.5f * 60.0f;
constexpr float kChaseSpeed = 15.0f;
constexpr float kSwaySpeed = 75.0f;
constexpr float kSwaySeconds = 2.0f;
constexpr float kSwayReach = 50.0f;
// A new sway target differs from the old one's size by at least this much.
constexpr float kSwayChange = 20.0f;

float DrawSway() {
    return static_cast<float>(Random()) / kRandomMax * (2.0f * kSwayReach) - kSwayReach;
}

}  // namespace

AlienShipMovement::AlienShipMovement() : swayTarget_(DrawSway()) {}

void AlienShipMovement::SetUp() {
    StateMachine* machine = MovementMachineOf(owner_);
    GameObject* owner = owner_.Get();
    edgeBot_ = ComponentOf<AIBot>(owner);
    edgeShip_ = ComponentOf<AlienShip>(owner);
    if (machine == nullptr || edgeBot_ == nullptr || edgeShip_ == nullptr) return;
    // Only while this state is the machine's: an edge of a state already
    // left in the same pass of the events would undo that change. Leaving
    // for the transfer drops the route's first leg, so on a route's last
    // leg the edge to state 0 (route empty) would call every crossing off.
    // Each condition holds only the state: the bot and the ship are the
    // state's, beside its own fields that the conditions read.
    AddEdge(Edge::Create(
        machine,
        [this] {
            const Transform* logic = edgeBot_->transform_;
            return IsCurrent() && edgeBot_->hasPassedFarSide_ && logic != nullptr &&
                   (logic->position_ - connectionPoint_).LengthSquared() <=
                       kConnectionReachSquared &&
                   edgeShip_->mode_ != AlienShip::Mode::Idle;
        },
        3));
    AddEdge(Edge::Create(
        machine,
        [this] {
            return IsCurrent() &&
                   (edgeBot_->GetRegion() != fromRegion_.Get() || edgeBot_->GetPath().Empty());
        },
        0));
    // The task first: most ships have none, and then the cargo, a part of
    // the ship body, is not worth a look.
    AddEdge(Edge::Create(
        machine,
        [this] {
            if (!IsCurrent()) return false;
            const AlienShip::Task task = edgeShip_->task_;
            if (task == AlienShip::Task::Mine || task == AlienShip::Task::CarryOff)
                return !edgeShip_->HasCargo();
            return task == AlienShip::Task::Deliver && edgeShip_->HasCargo();
        },
        4));
}

Connector::Offset* AlienShipMovement::Offset() const {
    if (connector_ == nullptr || connector_->GetOwned().empty()) return nullptr;
    return &connector_->GetOwned().front().offset_;
}

void AlienShipMovement::Enter() {
    GameObject* owner = owner_.Get();
    bot_ = ComponentOf<AIBot>(owner);
    ship_ = ComponentOf<AlienShip>(owner);
    body_ = ComponentOf<Body>(owner);
    connector_ = ComponentOf<Connector>(owner);
    hasLeg_ = false;
    fromRegion_.Reset();
    if (bot_ == nullptr || ship_ == nullptr || body_ == nullptr) return;
    // A region that went takes its route with it.
    bot_->GetRegion();
    if (bot_->GetPath().Empty()) return;

    GameObject* shipBody = ship_->GetShipBody();
    const PathLeg& leg = *bot_->GetPath().Begin();
    Region* from = leg.from;
    fromRegion_.Set(from);
    bot_->SetRegion(from);
    hasLeg_ = true;

    const Vector3 centre = CentreOf(from);
    connectionPoint_ = from != nullptr ? from->FindConnection(leg.to) : Vector3();
    farPoint_ = connectionPoint_ + (centre - connectionPoint_) * 2.0f;
    bot_->legDirection_ = CentreOf(leg.to) - connectionPoint_;

    const Vector3 logic =
        body_->GetTransform() != nullptr ? body_->GetTransform()->position_ : body_->position_;
    const Transform* shipBodyTransform = ComponentOf<Transform>(shipBody);
    const Vector3 above = shipBodyTransform != nullptr ? shipBodyTransform->position_ : logic;
    angle_ = PlaneAngle(logic - centre) - kHalfPi;
    targetAngle_ = PlaneAngle(above - centre) - kHalfPi;
    const float radius = RadiusOf(from);
    orbitEntry_ =
        centre +
        Vector3(std::cos(targetAngle_ + kHalfPi), std::sin(targetAngle_ + kHalfPi), 0.0f) * radius;
    isOrbiting_ = false;
}

void AlienShipMovement::Update() {
    if (!hasLeg_ || !AliensActive() || IsStillFrame()) return;
    // A region that went ends the leg; the edge to state 0 leaves next.
    const Region* from = fromRegion_.Get();
    Transform* logic = body_->GetTransform();
    if (from == nullptr || logic == nullptr) return;
    const float dt = CoreFrameTime();
    if (!isOrbiting_)
        Approach(dt, logic, *from);
    else
        Orbit(dt, logic, *from);
}

void AlienShipMovement::Approach(float dt, Transform* logic, const Region& from) {
    MoveTowards(&angle_, targetAngle_, kApproachTurnRate);
    const float speed = ship_->shipSpeed_ * kApproachSpeedShare;
    MoveTowards(&logic->position_.x, orbitEntry_.x, speed);
    MoveTowards(&logic->position_.y, orbitEntry_.y, speed);
    body_->SetAxisRotation(Vector3(0, 0, 1), angle_);
    (void)dt;
    // Exact arrival of both. Physics holds the logic object at its body's
    // plane, so its height is not compared.
    if (angle_ == targetAngle_ && logic->position_.x == orbitEntry_.x &&
        logic->position_.y == orbitEntry_.y) {
        isOrbiting_ = true;
        angle_ = PlaneAngle(logic->position_ - CentreOf(&from, fromTransform_));
    }
}

void AlienShipMovement::Orbit(float dt, Transform* logic, const Region& from) {
    if (Connector::Offset* offset = Offset()) {
        bobPhase_ += kBobRate * dt;
        offset->position_.y += std::sin(bobPhase_) * kBobHeight * dt;
    }
    const Transform* targetTransform = targetTransform_.Of(bot_->target_);
    if (ship_->isChasing_ && targetTransform != nullptr)
        Chase(dt, logic, from, targetTransform->position_);
    else
        Circle(dt, logic, from);
    CheckAbduction(logic);
}

void AlienShipMovement::Chase(float dt, Transform* logic, const Region& from,
                              const Vector3& target) {
    MoveTowards(&logic->position_.x, target.x, kChaseSpeed);
    MoveTowards(&logic->position_.y, target.y, kChaseSpeed);
    swayTimer_ -= dt;
    if (swayTimer_ >= 0.0f) {
        if (Connector::Offset* offset = Offset())
            MoveTowards(&offset->position_.x, swayTarget_, kSwaySpeed);
    } else {
        swayTimer_ = kSwaySeconds;
        DrawSwayTarget();
    }
    angle_ = PlaneAngle(logic->position_ - CentreOf(&from, fromTransform_));
}

void AlienShipMovement::DrawSwayTarget() {
    const float old = std::fabs(swayTarget_);
    float next = DrawSway();
    while (std::fabs(std::fabs(next) - old) < kSwayChange) next = DrawSway();
    swayTarget_ = next;
}

void AlienShipMovement::Circle(float dt, Transform* logic, const Region& from) {
    if (Connector::Offset* offset = Offset()) MoveTowards(&offset->position_.x, 0.0f, kSwaySpeed);
    const float radius = RadiusOf(&from);
    if (radius > 0.0f)
        angle_ = WithinOneTurn(angle_ + ship_->shipSpeed_ * kCircleSpeedShare * dt / radius);
    const Vector3 centre = CentreOf(&from, fromTransform_);
    const float around = PlaneAngle(logic->position_ - centre);
    body_->SetPosition(centre + Vector3(std::cos(angle_), std::sin(angle_), 0.0f) * radius);
    body_->SetAxisRotation(Vector3(0, 0, 1), around - kHalfPi);
    if ((logic->position_ - farPoint_).LengthSquared() <= kFarSideReachSquared)
        bot_->hasPassedFarSide_ = true;
}

void AlienShipMovement::CheckAbduction(const Transform* logic) {
    GameObject* target = bot_->target_.Get();
    const Transform* at = targetTransform_.Of(target);
    if (at == nullptr || ship_->mode_ != AlienShip::Mode::Abduct) return;
    // A loaded or busy ship could not lift it: the target keeps its hit points.
    if (ship_->task_ != AlienShip::Task::None || ship_->HasCargo()) return;
    if ((logic->position_ - at->position_).LengthSquared() >= kAbductionReachSquared) return;
    // Its Health already taken, another ship is carrying it off: a second
    // lift would leave a copy of the building behind.
    if (target->GetComponent(Health::kTypeName) == nullptr) return;
    ship_->task_ = AlienShip::Task::CarryOff;
    ship_->taskTarget_ = bot_->target_;
    // Taken off, not deleted: should the ship go before the lift, the
    // building gets it back.
    ship_->carriedOffHealth_.reset(target->RemoveComponent("Health"));
}

void AlienShipMovement::Exit() {
    if (bot_ == nullptr || ship_ == nullptr || !owner_.IsValid()) return;
    if (ship_->task_ == AlienShip::Task::None && !bot_->GetPath().Empty()) bot_->DropFirstLeg();
    hasLeg_ = false;
}

}  // namespace Vantorin::AlienShipStates
