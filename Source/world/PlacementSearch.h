#pragma once

#include <cmath>

#include "core/Assert.h"
#include "core/Math.h"
#include "core/Vector3.h"

namespace Vantorin {

// The largest planet model a placement searches around. The search walks
// the rim in steps of 1 / size radians, so a full rim takes pi × size
// attempts, each testing every standing building: about 31,000 here, where
// the shipped planets (sizes 55 to 80) take at most 252. Far above it the
// walk would not end: from a size of about 1e7 a step no longer moves the
// offset before it reaches pi.
inline constexpr float kLargestPlacementModel = 10000.0f;

// Where a building goes on a planet's rim: the pure search under
// Resource::PlaceOnPlanet, over plain numbers and two callables, so the
// rules can be tested and measured without objects.
//
// One placement tries angles around the asked one: attempt k stands at
// angle + side × offset, where the offset grows by `step` (1 / the planet
// model's size x) at every attempt and the side is negated before every
// attempt, the first one included. With side +1 before a placement the
// angles tried are a, a + δ, a - 2δ, a + 3δ, ...; the side left over
// decides where the next placement's first step goes. An attempt whose spot
// touches no standing building is taken (Placed); one that touches some
// asks each touched building in order whether the new one merges into it
// (an industry onto an industry: Merged, the merge has moved it); otherwise
// the next attempt follows, until the offset passes pi (NoRoom).
struct PlacementRing {
    // The planet's centre.
    Vector3 centre;
    // From the centre to a building's centre: 0.96 × (building radius +
    // planet radius).
    float distance = 0.0f;
    // The offset added at every attempt.
    float step = 0.0f;
};

struct PlacementOutcome {
    enum Result { Merged = 0, Placed = 1, NoRoom = 2 };
    int result = NoRoom;
    // The last attempt's angle and spot on the rim.
    float angle = 0.0f;
    Vector3 position;
    int attempts = 0;
};

// The spot on the rim at `angle` (radians, from the x axis towards y).
inline Vector3 RimPosition(const PlacementRing& ring, float angle) {
    return ring.centre +
           Vector3(ring.distance * std::cos(angle), ring.distance * std::sin(angle), 0.0f);
}

// Runs the attempts from `offset` (0 for a new placement). `side` is the alternating sign (+1 or
// -1), negated before each attempt; pass a copy to look without moving it. `touching` (position,
// touched) fills `touched` (cleared first by the search) with the standing buildings met at the
// position, in list order; `merge` (one of them) answers whether the new building merged into it. A
// ring whose step is not a positive finite number (a planet model of size 0 or less) can hold
// nothing, and one finer than 1 / kLargestPlacementModel is not searched: either is reported and
// answers NoRoom with no attempt.
template <class Touched, class Touching, class Merge>
PlacementOutcome SearchPlacement(const PlacementRing& ring, float angle, float offset, int& side,
                                 Touched& touched, Touching touching, Merge merge) {
    PlacementOutcome outcome;
    if (VANTORIN_FAILED(
            !(ring.step >= 1.0f / kLargestPlacementModel) || !std::isfinite(ring.step),
            "A planet's model size must be above 0 and at most %g to place on it, not %g.",
            double(kLargestPlacementModel), 1.0 / double(ring.step)))
        return outcome;
    for (; offset <= kPi; offset += ring.step) {
        side = -side;
        ++outcome.attempts;
        outcome.angle = angle + static_cast<float>(side) * offset;
        outcome.position = RimPosition(ring, outcome.angle);
        touched.clear();
        touching(outcome.position, touched);
        if (touched.empty()) {
            outcome.result = PlacementOutcome::Placed;
            return outcome;
        }
        for (const auto& building : touched)
            if (merge(building)) {
                outcome.result = PlacementOutcome::Merged;
                return outcome;
            }
    }
    outcome.result = PlacementOutcome::NoRoom;
    return outcome;
}

}  // namespace Vantorin
