#pragma once

#include <vector>

#include "core/Handle.h"
#include "core/Memory.h"
#include "world/CircleTangentPoints.h"

namespace Vantorin {

class GameObject;

// The track between two planets: two straight rails along the two outer
// tangents of the planets' circles, each shown as one long bridge link
// ("Objects/BridgeLink.kvd", its Model only) with a row of arches
// ("Objects/BridgeArch.kvd") standing edge to edge beside it, symmetric about
// the middle of the rail.
//
// Side 0 runs from planet A's circle to B's, side 1 from B's to A's; each
// side's normal (-dy, dx) points away from the line between the centres. A
// pathway from a planet to itself (a planet's loop path) has its sides' points
// but no objects. The circles are taken once, at construction.
//
// Planets own pathways (Planet::CreatePath) and delete them; the link and
// arch objects stay in the level and go with it.
class Pathway : public MemoryObject {
public:
    struct Side {
        float x1 = 0.0f, y1 = 0.0f;
        float x2 = 0.0f, y2 = 0.0f;
        float dx = 0.0f, dy = 0.0f;
    };

    // Builds both sides between the planet objects `a` and `b`.
    Pathway(Handle<GameObject> a, Handle<GameObject> b);
    // The rails alone between two circles, with no planets and no objects
    // (a record to compute with).
    Pathway(const Circle& a, const Circle& b);
    ~Pathway() override = default;

    // The side's rail points and, unless both ends are one planet, its link
    // and arches; the link's handle (empty for a loop path).
    Handle<GameObject> BuildSide(int side);
    // The arches beside the side's rail: one in the middle and as many pairs
    // as fit between the planets; none when even the middle one does not fit,
    // an arch has no width, or more than kMostArchPairs pairs would fit (the
    // arch file is reported).
    void BuildArches(int side);
    // One arch standing on `point`, its back to the rail, facing `normal`.
    Handle<GameObject> AddArch(const Vector2& point, const Vector2& normal, int side);

    // The most pairs of arches a rail takes. A rail across the largest map
    // holds about a hundred pairs of the 30-wide arch; an arch model far
    // narrower (or a rail far longer) would make thousands of objects, and
    // a width under about a ten-millionth of the room left no longer
    // shortens it when taken away, so the count would never end.
    static constexpr int kMostArchPairs = 1024;

    // How many pairs of arches stand beside the middle one on a rail of
    // `length` between planets whose radii add up to `reach`, with arches
    // `width` wide: -1 when not even the middle arch fits (or the width is
    // not positive), else floor(K / width) with K = (length - width - reach) / 2,
    // but kMostArchPairs + 1 once more than kMostArchPairs fit (the count
    // stops there).
    static int ArchPairs(float length, float width, float reach);

    // The planet's circle: its position in x and y and its body shape's
    // radius (0 without either). The position comes from the Transform, which
    // is already in place when a level has just been loaded (the body copies
    // it at its first step); without a Transform, from the body.
    static Circle CircleOfPlanet(Handle<GameObject> planet);

    const Circle& GetCircleA() const { return circleA_; }
    const Circle& GetCircleB() const { return circleB_; }
    const Side& GetSide(int side) const { return sides_[side]; }
    Handle<GameObject> GetPlanetA() const { return planetA_; }
    Handle<GameObject> GetPlanetB() const { return planetB_; }
    Handle<GameObject> GetLink(int side) const { return links_[side]; }
    const std::vector<Handle<GameObject>>& GetArches(int side) const { return arches_[side]; }

private:
    Circle circleA_;
    Circle circleB_;
    Side sides_[2];
    Handle<GameObject> planetA_;
    Handle<GameObject> planetB_;
    Handle<GameObject> links_[2];
    std::vector<Handle<GameObject>> arches_[2];
};

}  // namespace Vantorin
