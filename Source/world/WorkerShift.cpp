/*
 * Arrive loads the countdown that Step drains, and the holder's kind at expiry, not at arrival,
 * picks the result.
 */
#include "world/WorkerShift.h"

#include "world/ResourceKind.h"

namespace Vantorin {

void WorkerShift::Arrive(int holderKind, float restingTime, float makingTime) {
    if (holderKind == ResourceKind::Housing) {
        timer = restingTime;
        busy = true;
    } else if (holderKind == ResourceKind::Industry) {
        timer = makingTime;
        busy = true;
    }
}

WorkerShift::Ended WorkerShift::Step(int holderKind, float dt) {
    timer -= dt;
    if (timer > 0.0f || !busy) return Nothing;
    // Cleared before the kind is checked, so a countdown that runs out in any other holder ends
    // unreported.
    busy = false;
    if (holderKind == ResourceKind::Industry) return Work;
    if (holderKind == ResourceKind::Housing) return Sleep;
    return Nothing;
}

}  // namespace Vantorin
