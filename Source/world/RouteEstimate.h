#pragma once

#include <algorithm>
#include <cmath>

#include "world/Circle.h"

namespace Vantorin {

// A lower bound on the cost of a route from a circle of the game plane to a
// different goal circle, with d the distance between their centres in x and
// y:
//   max(floor, scale * (d - rimWeight * (radius + goal radius) + slack))
// The default bound is 0 everywhere, which makes the search Dijkstra's.
class RouteEstimate {
public:
    RouteEstimate() = default;

    // Links that cost at least the distance between the centres (pathways,
    // keyed by the 3D distance between the planets' centres): d.
    static RouteEstimate CentreDistance() {
        return RouteEstimate(0.0f, kRoundingMargin, 0.0f, 0.0f);
    }

    // Links keyed by the gap between two circles' rims, each at least g (the
    // smallest gap), between circles of radius at most R (the largest). A
    // route of k links that costs C crosses k - 1 circles between its ends,
    // and k <= C / g, so the gap D between its end circles (d less both
    // radii) is at most C + 2 R (k - 1) <= C + 2 R C / g - 2 R:
    //   C >= g (D + 2 R) / (g + 2 R), and C >= g.
    // The bound is consistent too: from one circle to the next it falls by
    // no more than the link between them costs.
    static RouteEstimate RimGap(float smallestGap, float largestRadius) {
        if (!(smallestGap > 0.0f) || !std::isfinite(smallestGap) || !(largestRadius >= 0.0f))
            return RouteEstimate();
        const float scale = smallestGap / (smallestGap + 2.0f * largestRadius);
        return RouteEstimate(kRoundingMargin * smallestGap, kRoundingMargin * scale, 1.0f,
                             2.0f * largestRadius);
    }

    float operator()(const Circle& from, const Circle& goal) const {
        if (scale_ == 0.0f) return floor_;
        const float dx = from.x - goal.x, dy = from.y - goal.y;
        const float bound = scale_ * (std::sqrt(dx * dx + dy * dy) -
                                      rimWeight_ * (from.radius + goal.radius) + slack_);
        // A NaN (a broken position) gives the floor.
        return std::max(floor_, bound);
    }

private:
    // The bounds hold exactly; this keeps them below the costs that the
    // search sums in floats.
    static constexpr float kRoundingMargin = 0.9999f;

    RouteEstimate(float floor, float scale, float rimWeight, float slack)
        : floor_(floor), scale_(scale), rimWeight_(rimWeight), slack_(slack) {}

    float floor_ = 0.0f;
    float scale_ = 0.0f;
    float rimWeight_ = 0.0f;
    float slack_ = 0.0f;
};

}  // namespace Vantorin
