#include "world/CartMotion.h"

#include <cmath>

#include "core/Math.h"

namespace Vantorin::CartMotion {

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
        distance -= ahead * circle.radius;
        if (distance < 0.0f) distance = 0.0f;
    }
    step.swept = ahead;
    place.progress = departure;
    if (place.laps > 0) {
        --place.laps;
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
        distance -= length * (1.0f - place.progress);
        if (distance < 0.0f) distance = 0.0f;
    }
    place.progress = DepartureAngle(rail, departure);
    place.onPlanet = true;
    place.fullTurn = true;
    return true;
}

bool Passes(float start, float swept, float angle) {
    return WrapAhead(start - angle) < swept;
}

int LapsBehind(const CartPlace& leader, float behind, float departure, float cartProgress) {
    float leaderAhead = WrapAhead(leader.progress - departure);
    if (leaderAhead == 0.0f && leader.fullTurn) leaderAhead = kTwoPi;
    const float owed = leaderAhead + kTwoPi * static_cast<float>(leader.laps) + behind -
                       WrapAhead(cartProgress - departure);
    const long laps = std::lround(owed / kTwoPi);
    return laps > 0 ? static_cast<int>(laps) : 0;
}

}  // namespace Vantorin::CartMotion
