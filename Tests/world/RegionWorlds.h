#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "world/Circle.h"
#include "world/Region.h"
#include "world/WorldArchetypes.h"

namespace Vantorin {

// Seeded layouts of region circles for the route search's tests and
// benchmarks.
namespace RegionWorlds {

// As the world generator places planets while a view circle sweeps the
// world: the cells of a square, row by row, each offers its centre once with
// a radius of 70-110 (one in three 170-210), kept only when its rim is at
// least 450 from every kept one. The `count` circles nearest the square's
// centre are kept, so the world is as packed as a generated one all the way
// to its edge.
inline std::vector<Circle> Generated(int count, unsigned seed) {
    constexpr float kCell = 128.0f;
    constexpr float kSpacing = 450.0f;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> small(70.0f, 110.0f), large(170.0f, 210.0f);
    // A generated world holds about one planet in 27 cells.
    const int side = int(std::ceil(std::sqrt(double(count) * 40.0)));
    std::vector<Circle> kept;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            Circle candidate{(float(x) - float(side) / 2) * kCell,
                             (float(y) - float(side) / 2) * kCell, 0.0f};
            candidate.radius = random() % 3 == 0 ? large(random) : small(random);
            const bool fits = std::all_of(kept.begin(), kept.end(), [&](const Circle& other) {
                return std::hypot(candidate.x - other.x, candidate.y - other.y) - candidate.radius -
                           other.radius >=
                       kSpacing;
            });
            if (fits) kept.push_back(candidate);
        }
    const auto nearer = [](const Circle& a, const Circle& b) {
        return std::hypot(a.x, a.y) < std::hypot(b.x, b.y);
    };
    std::sort(kept.begin(), kept.end(), nearer);
    if (int(kept.size()) > count) kept.resize(size_t(count));
    return kept;
}

// Circles of radius 30-210 thrown into a square of `size`: many overlap and
// most gaps are within reach of each other.
inline std::vector<Circle> Dense(int count, float size, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(0.0f, size), radius(30.0f, 210.0f);
    std::vector<Circle> circles;
    for (int i = 0; i < count; ++i) {
        const float x = position(random), y = position(random);
        circles.push_back({x, y, radius(random)});
    }
    return circles;
}

// side x side circles of one radius, `spacing` apart, row by row.
inline std::vector<Circle> Lattice(int side, float spacing, float radius) {
    std::vector<Circle> circles;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            circles.push_back({float(x) * spacing, float(y) * spacing, radius});
    return circles;
}

// The object PlaceRegion makes: a transform, a sphere body and a region.
inline void WriteRegionArchetype(const TempFolder& folder) {
    WriteWorldArchetypes(folder);
    folder.Write("Components/Bodys/Unit.kvd",
                 "[Mass] 1 [Restitution] 0 [Friction] 0 [Resistance] 0 [IsRigid] 1 "
                 "[IsPassable] 0 [Attenuate] 0 [ID] 0 [ShapeType] SPHERE [Radius] 1");
    folder.Write("Objects/RouteRegion.kvd", "Transform Zero.kvd Body Unit.kvd Region None.kvd");
}

// A region of the circle, registered with the current world registry (placed
// and sized before it initializes, as the world generator does).
inline Region* PlaceRegion(Factory& factory, const Circle& circle) {
    GameObject* object = factory.CreateObject("Objects/RouteRegion.kvd", false).Get();
    object->GetComponent<Transform>()->position_ = Vector3(circle.x, circle.y, 0.0f);
    object->GetComponent<Body>()->GetShape()->SetSize(0, circle.radius);
    object->Initialize();
    return object->GetComponent<Region>();
}

}  // namespace RegionWorlds

}  // namespace Vantorin
