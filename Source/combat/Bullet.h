#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

// Base of every shot a weapon, turret, cannon or ship fires: an object made
// from a data file carrying one bullet component. Launch starts its flight;
// the shots that are thrown another way (rockets, cannon shots, the medic's
// range and arms) leave it empty.
class Bullet : public Component {
public:
    Bullet() = default;

    // Starts the flight at `speed` along the unit `direction`, fired by the
    // object with `shooterId`.
    virtual void Launch(float speed, const Vector3& direction, uint32_t shooterId);

    // Damage a hit deals (rockets, the medic's shots). The data files'
    // readers take 0 or more: a negative damage would heal what it hits.
    int32_t damage_ = 0;
    // The propulsion: a rocket's push per frame, a vector bullet's cruising
    // speed, the pull of the medic's beams.
    float forcePerFrame_ = 0.0f;
    Vector3 direction_;
    // The delay of the shot's timed action (a rocket's fuse, a vector
    // bullet's death, a grab arm's retraction), seconds.
    float lifetime_ = 0.0f;
    // The object that fired the shot.
    Handle<GameObject> shooter_;
    // The body's velocity seen in the last update.
    Vector3 velocity_;

protected:
    // A handle to the object with the id (one that is gone stays dead).
    static Handle<GameObject> HandleOf(uint32_t id);
};

}  // namespace Vantorin
