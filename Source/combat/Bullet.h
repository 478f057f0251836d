#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

// Base of every shot component (rockets, vector bullets, cannon shots, the
// medic's range and arms): the values they share and a launch operation,
// which only the vector bullet gives a body; the others are started by
// operations of their own.
class Bullet : public Component {
public:
    Bullet() = default;

    virtual void Launch(float speed, const Vector3& direction, uint32_t ownerId) {
        (void)speed;
        (void)direction;
        (void)ownerId;
    }

    // Damage dealt on a hit.
    int32_t damage_ = 0;
    // Propulsion: a homing rocket's push per frame, a vector bullet's
    // cruising speed, a grab arm's pull.
    float forcePerFrame_ = 0.0f;
    Vector3 direction_;
    // Delay of the timed action (a rocket's fuse, a vector bullet's death,
    // a grab arm's retraction), in seconds.
    float lifetime_ = 0.0f;
    // The object that fired the shot (owner_ is the shot's own object).
    Handle<GameObject> shooter_;
    // The body's velocity seen in the last update.
    Vector3 velocity_;
};

}  // namespace Vantorin
