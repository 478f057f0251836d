/*
 * Sorts collision messages into two lists by the shape of the owner's body, and Update then reads
 * from the nearest line hit whether its body is passable. Initialize has to run first, because
 * without the body it looks up no message is collected. Update only marks the lists for clearing,
 * so they stay readable until the next collision message with a living other object empties them.
 */
#include "physics/CollisionList.h"

#include "core/ComponentNames.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "physics/Shape.h"

namespace Vantorin {

namespace {
// A line ignores what is this close to its own body (squared distance).
constexpr float kNearLimitSquared = 25.0f;
}  // namespace

void CollisionList::Initialize() {
    body_ = owner_ ? owner_->GetComponent<Body>() : nullptr;
    transform_ = owner_ ? owner_->GetComponent<Transform>() : nullptr;
}

void CollisionList::HandleMessage(Message* message) {
    if (message->type_ != MessageType::Collision) return;
    const CollisionMessage* collision = static_cast<const CollisionMessage*>(message);
    GameObject* other = collision->handles_[1].operator->();
    if (other == nullptr) return;
    Body* otherBody = other->GetComponent<Body>();
    const bool hasHealth = other->GetComponent(ComponentName::Health) != nullptr;
    const bool hasBrain = other->GetComponent(ComponentName::AIBot) != nullptr;

    if (clearPending_) {
        clearPending_ = false;
        hits_.clear();
        lineHits_.clear();
    }

    const int shape = body_ && body_->GetShape() ? body_->GetShapeType() : -1;
    if (shape == ShapeSphere && hasBrain && hasHealth && otherBody && otherBody->isPassable_) {
        hits_.push_back(collision->handles_[1]);
        return;
    }
    if (shape == ShapeLine && !hasBrain && hasHealth && otherBody) {
        // A body 4 units away gives 16 and is dropped, while one at exactly 5 gives 25 and is
        // kept. Squares sort in the same order as distances, so no root is needed.
        const float distanceSquared = (otherBody->position_ - body_->position_).LengthSquared();
        if (distanceSquared < kNearLimitSquared) return;
        // Of two hits at exactly the same distance, emplace keeps the one that came first.
        lineHits_.emplace(distanceSquared, collision->handles_[1]);
    }
    firstLineHitPassable_ = false;
}

void CollisionList::Update() {
    clearPending_ = true;
    firstLineHitPassable_ = false;
    // The nearest hit whose object still exists decides.
    for (const auto& hit : lineHits_) {
        GameObject* object = hit.second.Get();
        if (object == nullptr) continue;
        Body* body = object->GetComponent<Body>();
        firstLineHitPassable_ = body && body->isPassable_;
        break;
    }
}

}  // namespace Vantorin
