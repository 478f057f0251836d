/*
 * Turns the controller's values into forces on the player's body and on the camera's zoom, and
 * keeps the body on a followed train. A step pushes and zooms first, then settles whether
 * following goes on, and only then looks for a new train. The followed object and its flag live on
 * the Player, while the last train chosen is remembered here, so cycling resumes from it after
 * following has ended.
 */
#include "combat/PlayerState/Normal.h"

#include "combat/Competitor.h"
#include "combat/Player.h"
#include "core/Edge.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "core/Vector3.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/Body.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "world/Cart.h"
#include "world/TransportRegistry.h"

namespace Vantorin::PlayerState {

namespace {

// The share of the camera's zoom range the push's speed scale counts from.
constexpr float kZoomRangeShare = 0.4f;

}  // namespace

void Normal::SetUp() {
    StateMachine* machine = Player::StateParts(owner_, "normal", &player_, &competitor_);
    if (machine == nullptr) return;
    // The edges capture the competitor itself; it is not null here, since StateParts returns a
    // machine only when both components exist.
    const Competitor* competitor = competitor_;
    AddEdge(Edge::Create(
        machine, [competitor] { return competitor->riding_; }, Player::kRocketRiding));
    AddEdge(Edge::Create(
        machine, [competitor] { return competitor->dead_; }, Player::kDead));
}

void Normal::Act() {
    Step(Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr);
}

// Makes the push stronger as the camera moves back. With limits adding up to 100 the range is 40,
// so z = -40 gives 1 and z = -80 gives 2.
float Normal::SpeedScale(const Camera* camera) {
    const Transform* transform = camera != nullptr ? camera->GetTransform() : nullptr;
    if (transform == nullptr) return 1.0f;
    const float range = kZoomRangeShare * (camera->minZ_ + camera->maxZ_);
    return range != 0.0f ? -transform->position_.z / range : 1.0f;
}

void Normal::Step(Camera* camera) {
    if (player_ == nullptr) return;
    const Controller* controller = player_->GetController();
    if (controller == nullptr) return;
    auto value = [controller](int control) { return controller->GetValue(control); };

    // Opposite controls cancel out, and normalizing keeps diagonals from being faster: (1, 1)
    // becomes about (0.71, 0.71).
    const Vector3 direction = Vector3NormalizeOrZero(
        Vector3(value(GameControl::MoveRight) - value(GameControl::MoveLeft),
                value(GameControl::MoveUp) - value(GameControl::MoveDown), 0.0f));
    if (Body* body = player_->GetBody())
        body->AddForce(direction * (SpeedScale(camera) * player_->moveForce_));

    if (camera != nullptr)
        camera->zoomForce_ +=
            player_->zoomForce_ * (value(GameControl::ZoomIn) - value(GameControl::ZoomOut));

    // Only a fresh press counts: a movement key held since before FollowNext was pressed does not
    // end the following.
    bool moved = false;
    for (int control = GameControl::MoveUp; control <= GameControl::MoveRight; ++control)
        moved = moved || controller->IsTriggered(control);
    if (moved)
        player_->following_ = false;
    else if (player_->following_)
        Follow();

    // Comes after Follow, so the body first moves to a newly chosen train in the next step.
    if (controller->IsTriggered(GameControl::FollowNext)) FollowNextTrain();
}

void Normal::Follow() {
    const Body* followed = followedBody_.Of(player_->followed_);
    if (followed == nullptr) {
        player_->following_ = false;
        return;
    }
    if (Body* body = player_->GetBody()) body->SetPosition(followed->position_);
}

void Normal::FollowNextTrain() {
    const TransportRegistry* transport = TransportRegistry::Current();
    if (transport == nullptr || transport->GetTrains().Empty()) return;
    const IntrusiveList<Cart>& trains = transport->GetTrains();
    // The first train is the default, which also makes the choice wrap round: in a list A, B, C,
    // the last train A leads to B, while C or an unlisted train leads to A.
    const Cart* next = &*trains.begin();
    for (auto it = trains.begin(); it != trains.end(); ++it) {
        const GameObject* object = it->GetOwner();
        if (object == nullptr || object->GetId() != lastTrain_.GetId()) continue;
        auto after = it;
        ++after;
        if (after != trains.end()) next = &*after;
        break;
    }
    GameObject* object = next->GetOwner();
    // A train without an owner leaves the current following as it was.
    if (object == nullptr) return;
    lastTrain_ = object->GetHandle();
    player_->followed_ = lastTrain_;
    player_->following_ = true;
}

}  // namespace Vantorin::PlayerState
