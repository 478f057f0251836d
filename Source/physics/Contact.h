#pragma once

#include "core/Matrix.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;

// One reported hit, carrying the two bodies into the collision messages. The
// geometric fields are kept for reactions that may want them; the tests fill
// none of them today.
struct Contact {
    Vector3 normal_;
    Vector3 point_;
    float values_[9] = {};
    Matrix basis_;
    float penetration_ = 0.0f;
    float restitution_ = 0.0f;
    float friction_ = 0.0f;
    // The body told first, and the other one (none for a plane).
    Body* first_ = nullptr;
    Body* second_ = nullptr;
};

// Delivers the hit to every component of the receiving body's object, then of
// the other body's object; each message names its receiver first.
void SendCollisionMessages(const Contact& contact, Body* other, Body* receiving);

}  // namespace Vantorin
