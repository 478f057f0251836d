#pragma once

#include <cstddef>
#include <cstdint>

#include "world/Circle.h"
#include "world/Pathway.h"

namespace Vantorin {

// The arithmetic of a cart's motion, over plain records: where it stands on
// its route and one step of circling a planet or riding a rail. Cart strings
// the steps together over the planets' path tables.
//
// While circling, `progress` is the cart's angle about the planet's centre
// (from +x, kept in (-pi, pi]); it turns clockwise (the angle decreases)
// towards the departure angle, where the rail's start touches the circle.
// While riding, it is the fraction of the rail travelled, 0 to 1 (it may
// start below 0: a cart coupled behind a leader near a rail's start).
struct CartPlace {
    // A quarter turn, as the data has always had it.
    static constexpr float kStartProgress = 90.0f * 0.017453292f;

    float progress = kStartProgress;
    bool onPlanet = true;
    // Set on landing: a cart standing at the departure angle then goes once
    // round the planet; cleared by its first step of circling.
    bool fullTurn = true;
    // Whole turns still owed before leaving: a cart coupled behind a
    // locomotive that has yet to go round follows it round.
    int laps = 0;
};

// One step of circling `circle` towards `rail`'s start.
struct CircleStep {
    // The angle the cart stood at before the step, and the angle it swept:
    // the resources within it are passed.
    float start = 0.0f;
    float swept = 0.0f;
    // The cart reached the departure angle (the route changes next).
    bool reachedDeparture = false;
};

namespace CartMotion {

// Wraps an angle difference into [0, 2 pi): + 2 pi below -pi, and again below 0.
float WrapAhead(float angle);
// The angle of `rail`'s start about `circle`'s centre.
float DepartureAngle(const Pathway::Side& rail, const Circle& circle);
// Circles by up to `distance` (reduced by what the step used). A circle
// without radius cannot be travelled: the cart reaches the departure at
// once and uses nothing. Reaching the departure with a lap owed, the cart
// stays, to go once more round.
CircleStep AroundPlanet(CartPlace& place, const Pathway::Side& rail, const Circle& circle,
                        float& distance);
// Rides `rail` by up to `distance` (reduced by what it used); true when the
// cart lands, at the angle where the rail touches `departure` (the circle
// it left), circling again with a full turn to come. A rail without length
// lands at once.
bool AlongRail(CartPlace& place, const Pathway::Side& rail, const Circle& departure,
               float& distance);
// Whether a resource at `angle` on the planet is passed by a step that
// started at `start` and swept `swept`: one right at the start is, one right
// at the end is not.
bool Passes(float start, float swept, float angle);
// Passes for each of the `count` angles from `angles` (at most 32): bit k
// set when the one at angles[k] is passed. Several angles are weighed at
// once, without a branch for any.
uint32_t PassedMask(float start, float swept, const float* angles, size_t count);
// The whole turns a cart owes when it stands `behind` (an angle) behind a
// leader at `leader` on the same circle, so that it leaves only after its
// leader: the leader's way to the departure (a full turn when it stands
// there with one to make, and its own laps) plus the gap, less the cart's.
int LapsBehind(const CartPlace& leader, float behind, float departure, float cartProgress);

}  // namespace CartMotion

}  // namespace Vantorin
