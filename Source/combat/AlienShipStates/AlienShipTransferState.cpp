/*
 * Carries a ship from one region to the next with two linked motions: the logic object's flight,
 * which ends on arrival, and the ship body's dip and rise through the Connector offset. Enter
 * takes the direction the circling state left in legDirection_ and records the region, height and
 * angles that Update works against. Update moves the phase from Sinking through Turning to Turned,
 * and hasArrived_ can cut this short.
 */
#include "combat/AlienShipStates/AlienShipTransferState.h"

#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "combat/AlienShipStates/Shared.h"
#include "core/Connector.h"
#include "core/Edge.h"
#include "core/FrameTime.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "world/Region.h"

namespace Vantorin::AlienShipStates {

namespace {

// Units of the leg's direction flown towards a second, at the default frame.
constexpr float kLeadPerSecond = 60.0f;
// The ship body sinks no lower than this above the logic object.
constexpr float kLowestHeight = 5.0f;
constexpr float kTurnRate = 3.0f;
constexpr float kRiseSpeed = 30.0f;

}  // namespace

void AlienShipTransferState::SetUp() {
    StateMachine* machine = MovementMachineOf(owner_);
    if (machine == nullptr) return;
    // The rise ends exactly at entryHeight_, so equality has to count as being back.
    AddEdge(Edge::Create(
        machine,
        [this] {
            const Connector::Offset* offset = Offset();
            return hasArrived_ && offset != nullptr && entryHeight_ <= offset->position_.y;
        },
        0));
}

Connector::Offset* AlienShipTransferState::Offset() const {
    if (connector_ == nullptr || connector_->GetOwned().empty()) return nullptr;
    return &connector_->GetOwned().front().offset_;
}

void AlienShipTransferState::Enter() {
    GameObject* owner = owner_.Get();
    bot_ = ComponentOf<AIBot>(owner);
    ship_ = ComponentOf<AlienShip>(owner);
    body_ = ComponentOf<Body>(owner);
    connector_ = ComponentOf<Connector>(owner);
    hasArrived_ = false;
    phase_ = Sinking;
    if (bot_ == nullptr || ship_ == nullptr || body_ == nullptr) return;
    // Cleared so that the circling state must pass the far side again before its next crossing.
    bot_->hasPassedFarSide_ = false;
    const Connector::Offset* offset = Offset();
    entryHeight_ = offset != nullptr ? offset->position_.y : 0.0f;
    leftRegion_.Set(bot_->GetRegion());
    direction_ = Vector3NormalizeOrZero(bot_->legDirection_);
    const Transform* logic = body_->GetTransform();
    const Vector3 at = logic != nullptr ? logic->position_ : body_->position_;
    angle_ = PlaneAngle(body_->position_ - at) - kHalfPi;
    const Transform* shipBody = ComponentOf<Transform>(ship_->GetShipBody());
    // Without a ship body the target equals the start, so the turn ends in its first update.
    targetAngle_ = shipBody != nullptr ? PlaneAngle(at - shipBody->position_) - kHalfPi : angle_;
}

void AlienShipTransferState::Update() {
    if (bot_ == nullptr || ship_ == nullptr || body_ == nullptr || !AliensActive() ||
        IsStillFrame())
        return;
    Transform* logic = body_->GetTransform();
    if (logic == nullptr) return;
    const float dt = CoreFrameTime();
    // Another region touched, or the one left gone: arrived.
    if (ObjectIdOf(bot_->GetRegion()) != leftRegion_.GetObject().GetId()) hasArrived_ = true;
    Connector::Offset* offset = Offset();
    if (!hasArrived_) {
        const Vector3 before = logic->position_;
        // The lead limits the step as well as shipSpeed_ does: at 1/60 s it lies 60 / 60 = 1 unit
        // ahead, so a faster ship still flies at most 1 unit in that update.
        const Vector3 lead = before + direction_ * (kLeadPerSecond * dt);
        MoveTowards(&logic->position_.x, lead.x, ship_->shipSpeed_);
        MoveTowards(&logic->position_.y, lead.y, ship_->shipSpeed_);
        // The height is tested before the step, so the last step can end below the limit: from
        // 5.2, a flight of 0.5 gives 4.7, and the next update changes to Turning.
        if (phase_ == Sinking) {
            if (offset != nullptr && offset->position_.y > kLowestHeight)
                offset->position_.y -= (logic->position_ - before).Length();
            else
                phase_ = Turning;
        }
    }
    // This stands outside the flight block, so a turn under way goes on after arrival. Arriving
    // while still Sinking skips the turn, and the body rises at once.
    if (phase_ == Turning) {
        logic->rotation_ = TurnAboutZ(angle_);
        MoveTowards(&angle_, targetAngle_, kTurnRate);
        if (angle_ == targetAngle_) phase_ = Turned;
    }
    if ((phase_ == Turned || hasArrived_) && offset != nullptr)
        MoveTowards(&offset->position_.y, entryHeight_, kRiseSpeed);
}

void AlienShipTransferState::Exit() {
    if (bot_ == nullptr || ship_ == nullptr || !owner_.IsValid()) return;
    const AlienMind* mind = AlienMind::Current();
    const Region* home = mind != nullptr ? mind->GetHomeRegion() : nullptr;
    // Idle keeps the circling state's edge to this crossing from holding, so no new one starts
    // from home in that mode.
    if (home != nullptr && bot_->GetRegion() == home) ship_->mode_ = AlienShip::Mode::Idle;
}

}  // namespace Vantorin::AlienShipStates
