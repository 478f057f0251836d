/*
 * Adds weight to the force a body already has: strength 20 and mass 2 take 40 off force_.y.
 */
#include "physics/GravityGenerator.h"

#include "physics/Body.h"

namespace Vantorin {

void GravityGenerator::Apply(Body* body) {
    if (body->mass_ != 0.0f && !body->isRigid_) body->force_.y -= strength_ * body->mass_;
}

}  // namespace Vantorin
