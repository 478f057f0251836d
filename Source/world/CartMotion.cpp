/*
 * Moves a CartPlace by spending travel distance on a circle or a rail, leaving the unspent part in
 * `distance` for the caller's next step. AroundPlanet also yields the sweep that Passes and
 * PassedMask test against resource angles, and AlongRail puts the cart back to circling. Nothing
 * is kept between calls except what the CartPlace holds.
 */
#include "world/CartMotion.h"

#include <cmath>
#include <cstring>

#include "core/Math.h"

namespace Vantorin::CartMotion {

// Adds at most two turns and subtracts none, which suffices for the difference of two angles in
// [-pi, pi]: -1.5 pi becomes 0.5 pi.
float WrapAhead(float angle) {
    if (angle < -kPi) angle += kTwoPi;
    if (angle < 0.0f) angle += kTwoPi;
    return angle;
}

float DepartureAngle(const Pathway::Side& rail, const Circle& circle) {
    return std::atan2(rail.y1 - circle.y, rail.x1 - circle.x);
}

CircleStep AroundPlanet(CartPlace& place, const Pathway::Side& rail, const Circle& circle,
                        float& distance) {
    CircleStep step;
    step.start = place.progress;
    const float departure = DepartureAngle(rail, circle);
    float ahead = WrapAhead(place.progress - departure);
    // A gap of 0 means either just landed or a finished circuit; fullTurn tells them apart.
    if (ahead == 0.0f && place.fullTurn) ahead = kTwoPi;
    if (circle.radius > 0.0f) {
        const float turn = distance / circle.radius;
        if (turn <= ahead) {
            step.swept = turn;
            distance = 0.0f;
            place.progress -= turn;
            if (place.progress < -kPi) place.progress += kTwoPi;
            place.fullTurn = false;
            return step;
        }
        // With radius 10, distance 5 and 0.2 rad to go, 2 is spent here and 3 remains for the
        // rail.
        distance -= ahead * circle.radius;
        if (distance < 0.0f) distance = 0.0f;
    }
    step.swept = ahead;
    place.progress = departure;
    if (place.laps > 0) {
        --place.laps;
        // Without this the next step would see a gap of 0 and leave at once instead of circling
        // again.
        place.fullTurn = true;
        return step;
    }
    step.reachedDeparture = true;
    return step;
}

bool AlongRail(CartPlace& place, const Pathway::Side& rail, const Circle& departure,
               float& distance) {
    const float length = std::sqrt(rail.dx * rail.dx + rail.dy * rail.dy);
    if (length > 0.0f) {
        const float reached = distance / length + place.progress;
        if (reached <= 1.0f) {
            distance = 0.0f;
            place.progress = reached;
            return false;
        }
        // On a rail of length 100 at progress 0.75, a distance of 40 spends 25 and carries 15 on
        // to the circle.
        distance -= length * (1.0f - place.progress);
        if (distance < 0.0f) distance = 0.0f;
    }
    place.progress = DepartureAngle(rail, departure);
    place.onPlanet = true;
    place.fullTurn = true;
    return true;
}

bool Passes(float start, float swept, float angle) {
    // The strict comparison leaves a resource on the boundary of two steps to the later one, so it
    // is not passed twice.
    return WrapAhead(start - angle) < swept;
}

uint32_t PassedMask(float start, float swept, const float* angles, size_t count) {
    // Four angles at a time, as WrapAhead does, adding a whole turn or none
    // by a mask: only the sign of a zero may differ from it, which the
    // comparison does not see. Each lane gathers the bits of its angles.
    using Floats = float __attribute__((vector_size(16)));
    using Masks = uint32_t __attribute__((vector_size(16)));
    const Floats starts = {start, start, start, start};
    const Floats swepts = {swept, swept, swept, swept};
    const Floats halfTurns = {-kPi, -kPi, -kPi, -kPi};
    const Floats turns = {kTwoPi, kTwoPi, kTwoPi, kTwoPi};
    const Floats zeros = {0.0f, 0.0f, 0.0f, 0.0f};
    Masks bits = {1, 2, 4, 8};
    Masks gathered = {0, 0, 0, 0};
    size_t k = 0;
    for (; k + 4 <= count; k += 4, bits <<= 4) {
        Floats ahead;
        std::memcpy(&ahead, angles + k, sizeof(ahead));
        ahead = starts - ahead;
        // A true comparison sets every bit of its lane, so the AND keeps either 2 pi or 0; the
        // second test must read the result of the first.
        ahead += reinterpret_cast<Floats>(reinterpret_cast<Masks>(turns) &
                                          reinterpret_cast<Masks>(ahead < halfTurns));
        ahead += reinterpret_cast<Floats>(reinterpret_cast<Masks>(turns) &
                                          reinterpret_cast<Masks>(ahead < zeros));
        gathered |= bits & reinterpret_cast<Masks>(ahead < swepts);
    }
    uint32_t mask = gathered[0] | gathered[1] | gathered[2] | gathered[3];
    for (; k < count; ++k) mask |= static_cast<uint32_t>(Passes(start, swept, angles[k])) << k;
    return mask;
}

int LapsBehind(const CartPlace& leader, float behind, float departure, float cartProgress) {
    float leaderAhead = WrapAhead(leader.progress - departure);
    if (leaderAhead == 0.0f && leader.fullTurn) leaderAhead = kTwoPi;
    // A leader at the departure with a full turn to make, followed 0.2 rad behind, gives 2 pi +
    // 0.2 - 0.2, so one lap.
    const float owed = leaderAhead + kTwoPi * static_cast<float>(leader.laps) + behind -
                       WrapAhead(cartProgress - departure);
    const long laps = std::lround(owed / kTwoPi);
    return laps > 0 ? static_cast<int>(laps) : 0;
}

}  // namespace Vantorin::CartMotion
