/*
 * Steers the ridden rocket, turns the rider with it and spends a limited boost that throws the
 * rider off. The competitor's rideTime_ is the shared budget: Enter sets it, boosting raises it,
 * and reaching maxJumpTime_ ends the ride through LetGo. Clearing riding_ there is what opens the
 * edge back to the normal state.
 */
#include "combat/PlayerState/RocketRiding.h"

#include <cmath>

#include "combat/Competitor.h"
#include "combat/Player.h"
#include "combat/RocketLauncher.h"
#include "core/Connector.h"
#include "core/Edge.h"
#include "core/FrameTime.h"
#include "core/Matrix.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/Body.h"

namespace Vantorin::PlayerState {

void RocketRiding::SetUp() {
    StateMachine* machine = Player::StateParts(owner_, "rocket riding", &player_, &competitor_);
    if (machine == nullptr) return;
    const Competitor* competitor = competitor_;
    AddEdge(Edge::Create(
        machine, [competitor] { return !competitor->riding_; }, Player::kNormal));
    AddEdge(Edge::Create(
        machine, [competitor] { return competitor->dead_; }, Player::kDead));
}

void RocketRiding::Enter() {
    // With a maxJumpTime_ of 3 the ride starts at 1, which leaves 2 seconds of boost. Time spent
    // riding without boosting costs nothing.
    if (competitor_ != nullptr) competitor_->rideTime_ = competitor_->maxJumpTime_ / 3.0f;
}

void RocketRiding::Act() {
    Step(CoreFrameTime());
}

// Static because the dead state also ends rides, without having this state at hand.
void RocketRiding::LetGo(Competitor& competitor) {
    if (Connector* connector = ComponentOf<Connector>(competitor.rocket_.Get()))
        connector->DetachAll();
    competitor.riding_ = false;
    if (RocketLauncher* launcher = ComponentOf<RocketLauncher>(competitor.GetOwner()))
        launcher->StopRiding();
}

void RocketRiding::Step(float frameTime) {
    if (competitor_ == nullptr || player_ == nullptr) return;
    GameObject* rocket = competitor_->rocket_.Get();
    if (rocket == nullptr) return;
    const Controller* controller = player_->GetController();
    auto value = [controller](int control) {
        return controller != nullptr ? controller->GetValue(control) : 0.0f;
    };
    const Vector3 input = Vector3NormalizeOrZero(
        Vector3(value(GameControl::MoveRight) - value(GameControl::MoveLeft),
                value(GameControl::MoveUp) - value(GameControl::MoveDown), 0.0f));
    // Folds both axes into one turn value: right or up alone gives -1, left or down alone 1, right
    // with down 0, and right with up about -1.41.
    const float t = -input.x - input.y;

    const Transform* rocketTransform = rocketTransform_.Of(*rocket);
    if (rocketTransform != nullptr) {
        const Matrix rotation = MatrixRotationQuaternion(rocketTransform->rotation_);
        if (Body* body = rocketBody_.Of(*rocket); body != nullptr && !body->isRigid_) {
            body->AddForce(MatrixRow(rotation, 1) * (t * kSteeringPush));
            // The absolute value makes this push point backwards along local x whichever way the
            // rocket turns; t = 1 and t = -1 both give -1000.
            body->AddForce(MatrixRow(rotation, 0) * -std::fabs(t * kTurningBrake));
        }
        // Copied even when the rocket's body is rigid, and before the boost below, which takes its
        // direction from this rotation.
        if (competitor_->transform_ != nullptr)
            competitor_->transform_->rotation_ = rocketTransform->rotation_;
    }

    // Tested before the boost, so the remaining time that scales the push below is above zero.
    if (competitor_->rideTime_ >= competitor_->maxJumpTime_) {
        LetGo(*competitor_);
        return;
    }
    if (controller == nullptr || !controller->IsPressed(GameControl::Take)) return;
    if (Connector* connector = rocket->GetComponent<Connector>()) connector->DetachAll();
    if (competitor_->body_ != nullptr && competitor_->transform_ != nullptr) {
        // Row 1 of the rotation matrix is the rider's local y axis. With jumpForce_ 100,
        // maxJumpTime_ 3 and rideTime_ 1 the push is 200, and it fades as rideTime_ grows.
        const Vector3 up =
            MatrixRow(MatrixRotationQuaternion(competitor_->transform_->rotation_), 1);
        competitor_->body_->AddForce(
            up * (competitor_->jumpForce_ * (competitor_->maxJumpTime_ - competitor_->rideTime_)));
    }
    competitor_->rideTime_ += frameTime;
}

}  // namespace Vantorin::PlayerState
