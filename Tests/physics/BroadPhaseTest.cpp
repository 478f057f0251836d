#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "physics/AxisAlignedBoundingBox.h"
#include "physics/BroadPhase.h"
#include "physics/Cube.h"
#include "physics/Plane.h"
#include "physics/Sphere.h"

namespace Vantorin {
namespace {

using BodyPair = BroadPhase::BodyPair;

// Boxes for the sweep alone: the bodies are stand-ins that are never touched.
class Scene {
public:
    Body* Add(int type, Shape* shape, const Vector3& position, float movedX = 0.0f,
              bool collidable = true, bool compact = false) {
        shapes_.emplace_back(shape);
        auto box = std::make_unique<AxisAlignedBoundingBox>(
            reinterpret_cast<Body*>(static_cast<uintptr_t>(boxes_.size() + 1) * 64));
        box->Refresh(position, type, shape);
        box->key = position.x + movedX;
        box->sequence = static_cast<uint32_t>(boxes_.size());
        box->collidable = collidable;
        box->compact = compact;
        boxes_.push_back(std::move(box));
        return boxes_.back()->body;
    }
    Body* AddSphere(const Vector3& p, float r, float movedX = 0.0f, bool collidable = true) {
        return Add(ShapeSphere, new Sphere(r), p, movedX, collidable);
    }
    Body* AddPlane(const Vector3& normal, float offset, const Vector3& p = Vector3(),
                   bool collidable = true) {
        return Add(ShapePlane, new Plane(normal, offset), p, 0.0f, collidable);
    }
    // Leaves a body without a shape in the scene.
    Body* AddShapeless(const Vector3& p) { return Add(ShapeSphere, nullptr, p); }

    std::vector<AxisAlignedBoundingBox*> Boxes() const {
        std::vector<AxisAlignedBoundingBox*> result;
        for (const auto& box : boxes_) result.push_back(box.get());
        return result;
    }
    std::vector<BodyPair> Sweep() const {
        std::vector<AxisAlignedBoundingBox*> boxes = Boxes();
        std::vector<BodyPair> pairs;
        BroadPhase broadPhase;
        broadPhase.FindPairs(boxes, pairs);
        return pairs;
    }
    std::vector<BodyPair> BruteForce() const {
        std::vector<AxisAlignedBoundingBox*> boxes = Boxes();
        std::vector<BodyPair> pairs;
        BroadPhase::FindPairsBruteForce(boxes, pairs);
        return pairs;
    }
    // The plain sweep that stops at the first box overlapping on neither axis.
    std::vector<BodyPair> StoppingSweep() const {
        std::vector<AxisAlignedBoundingBox*> boxes = Boxes();
        BroadPhase::SortBoxes(boxes);
        std::vector<BodyPair> pairs;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->excluded) continue;
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const AxisAlignedBoundingBox& a = *boxes[i];
                const AxisAlignedBoundingBox& b = *boxes[j];
                if (b.excluded) continue;
                if (a.OverlapsX(b) || a.OverlapsY(b)) {
                    if (BroadPhase::IsPair(a, b)) pairs.emplace_back(a.body, b.body);
                } else if (a.plane || b.plane) {
                    pairs.emplace_back(a.body, b.body);
                } else {
                    break;
                }
            }
        }
        return pairs;
    }

private:
    std::vector<std::unique_ptr<Shape>> shapes_;
    std::vector<std::unique_ptr<AxisAlignedBoundingBox>> boxes_;
};

bool Contains(const std::vector<BodyPair>& pairs, Body* a, Body* b) {
    return std::find(pairs.begin(), pairs.end(), BodyPair(a, b)) != pairs.end() ||
           std::find(pairs.begin(), pairs.end(), BodyPair(b, a)) != pairs.end();
}

// Whether `part` appears in `whole` in the same relative order.
bool IsSubsequence(const std::vector<BodyPair>& part, const std::vector<BodyPair>& whole) {
    size_t next = 0;
    for (const BodyPair& pair : whole)
        if (next < part.size() && part[next] == pair) ++next;
    return next == part.size();
}

TEST(BroadPhaseTest, BoxesAroundShapes) {
    AxisAlignedBoundingBox box;
    Sphere sphere(2.0f);
    box.Refresh(Vector3(10, 20, 30), ShapeSphere, &sphere);
    EXPECT_EQ(box.min.point, Vector3(-92, -82, -72));
    EXPECT_EQ(box.max.point, Vector3(112, 122, 132));

    Cube cube(1.0f, 2.0f, 3.0f);
    box.Refresh(Vector3(0, 0, 0), ShapeCube, &cube);
    EXPECT_EQ(box.max.point, Vector3(101, 102, 103));

    // A plane that is not vertical reaches far along x; a vertical one along y.
    Plane floor(Vector3(0, 1, 0), -50.0f);
    box.Refresh(Vector3(0, 0, 0), ShapePlane, &floor);
    EXPECT_TRUE(box.plane);
    EXPECT_EQ(box.max.point, Vector3(100000, 50, 100));
    EXPECT_EQ(box.min.point, Vector3(-100000, -50, -100));
    Plane wall(Vector3(1, 0, 0), 5.0f);
    box.Refresh(Vector3(0, 0, 0), ShapePlane, &wall);
    EXPECT_EQ(box.max.point, Vector3(105, 100000, 100));

    box.Refresh(Vector3(0, 0, 0), ShapeSphere, nullptr);
    EXPECT_TRUE(box.excluded);
}

TEST(BroadPhaseTest, PairRules) {
    Scene scene;
    // Overlapping only along x, only along y, along neither.
    Body* origin = scene.AddSphere({0, 0, 0}, 1);
    Body* above = scene.AddSphere({50, 5000, 0}, 1);
    Body* beside = scene.AddSphere({5000, 50, 0}, 1);
    Body* far = scene.AddSphere({9000, 9000, 0}, 1);
    // A body that does not collide pairs only with planes it does not overlap.
    Body* ghost = scene.AddSphere({10, 10, 0}, 1, 0.0f, /*collidable=*/false);
    Body* floor = scene.AddPlane({0, 1, 0}, 0, {0, 0, 0});
    Body* wall = scene.AddPlane({1, 0, 0}, 0, {-3000, 200000, 0});
    Body* shapeless = scene.AddShapeless({0, 0, 0});

    const std::vector<BodyPair> pairs = scene.Sweep();
    EXPECT_TRUE(Contains(pairs, origin, above));
    EXPECT_TRUE(Contains(pairs, origin, beside));
    EXPECT_FALSE(Contains(pairs, origin, far));
    EXPECT_FALSE(Contains(pairs, origin, ghost));
    EXPECT_TRUE(Contains(pairs, origin, floor));
    EXPECT_TRUE(Contains(pairs, far, floor));  // overlapping along x
    EXPECT_FALSE(Contains(pairs, ghost, floor));
    EXPECT_TRUE(Contains(pairs, ghost, wall));  // no overlap: paired regardless
    EXPECT_TRUE(Contains(pairs, floor, wall));
    for (const BodyPair& pair : pairs) {
        EXPECT_NE(pair.first, shapeless);
        EXPECT_NE(pair.second, shapeless);
    }
    EXPECT_EQ(pairs, scene.BruteForce());
}

TEST(BroadPhaseTest, CompactBoxesMustOverlapAlongBothAxes) {
    Scene scene;
    Body* a = scene.AddSphere({0, 0, 0}, 1);
    Body* b = scene.AddSphere({50, 5000, 0}, 1);
    Body* c = scene.Add(ShapeSphere, new Sphere(1), {50, 5000, 0}, 0.0f, true, /*compact=*/true);
    Body* d = scene.Add(ShapeSphere, new Sphere(1), {60, 0, 0}, 0.0f, true, /*compact=*/true);
    Body* e = scene.Add(ShapeSphere, new Sphere(1), {5000, 30, 0}, 0.0f, true, /*compact=*/true);
    const std::vector<BodyPair> pairs = scene.Sweep();
    EXPECT_TRUE(Contains(pairs, a, b));  // neither compact: one axis is enough
    EXPECT_TRUE(Contains(pairs, a, c));  // one compact: still
    EXPECT_TRUE(Contains(pairs, d, a));
    EXPECT_FALSE(Contains(pairs, c, d));  // both compact, apart along y
    EXPECT_FALSE(Contains(pairs, d, e));  // both compact, apart along x
    EXPECT_TRUE(Contains(pairs, a, e));
    EXPECT_EQ(pairs, scene.BruteForce());
}

TEST(BroadPhaseTest, FindsLargeBodiesSortedBehindSmallFarOnes) {
    Scene scene;
    Body* small = scene.AddSphere({0, 0, 0}, 1);
    // Sorted between the two and overlapping neither.
    scene.AddSphere({300, 5000, 0}, 1);
    // Its box reaches back over the first body.
    Body* large = scene.AddSphere({400, 3000, 0}, 500);

    EXPECT_FALSE(Contains(scene.StoppingSweep(), small, large));
    EXPECT_TRUE(Contains(scene.Sweep(), small, large));
    EXPECT_EQ(scene.Sweep(), scene.BruteForce());
}

TEST(BroadPhaseTest, EveryPairOnceInTheOrderOfTheDoubleLoop) {
    Scene scene;
    for (int i = 0; i < 6; ++i) scene.AddSphere({i * 10.0f, 0, 0}, 1);
    const std::vector<BodyPair> pairs = scene.Sweep();
    ASSERT_EQ(pairs.size(), 15u);
    EXPECT_EQ(pairs, scene.BruteForce());
    EXPECT_EQ(pairs, scene.StoppingSweep());
}

TEST(BroadPhaseTest, SortsByPositionAfterTheMove) {
    Scene scene;
    // Boxes from the positions before the move, order from after it.
    Body* a = scene.AddSphere({0, 0, 0}, 1, /*movedX=*/50.0f);
    Body* b = scene.AddSphere({10, 0, 0}, 1);
    const std::vector<BodyPair> pairs = scene.Sweep();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0], BodyPair(b, a));
}

TEST(BroadPhaseTest, PositionsThatAreNotNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Scene scene;
    scene.AddSphere({0, 0, 0}, 1);
    scene.AddSphere({nan, 0, 0}, 1);
    scene.AddSphere({0, nan, 0}, 1);
    scene.AddSphere({nan, nan, nan}, 1);
    scene.AddSphere({inf, 0, 0}, 1);
    scene.AddSphere({-inf, inf, 0}, 1);
    scene.AddPlane({0, 1, 0}, 0);
    for (int i = 0; i < 40; ++i) scene.AddSphere({i * 7.0f, i * 3.0f, 0}, 2);
    EXPECT_EQ(scene.Sweep(), scene.BruteForce());
}

// Seeded scenes of spheres, cubes and planes of mixed sizes, some bodies moved
// far since their boxes were made and some not collidable.
TEST(BroadPhaseTest, MatchesBruteForceOnRandomScenes) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        Scene scene;
        const int count = 20 + static_cast<int>(random() % 200);
        const float side = 200.0f + unit(random) * 4000.0f;
        for (int i = 0; i < count; ++i) {
            const Vector3 p(unit(random) * side, unit(random) * side, unit(random) * 20.0f);
            const float moved = unit(random) < 0.1f ? (unit(random) - 0.5f) * 2000.0f
                                                    : (unit(random) - 0.5f) * 20.0f;
            const bool collidable = unit(random) > 0.1f;
            const bool compact = unit(random) < 0.7f;
            const float r =
                unit(random) < 0.05f ? 300.0f * unit(random) : 1.0f + unit(random) * 20.0f;
            if (unit(random) < 0.5f)
                scene.Add(ShapeSphere, new Sphere(r), p, moved, collidable, compact);
            else
                scene.Add(ShapeCube, new Cube(r, 2.0f * r * unit(random), r), p, moved, collidable,
                          compact);
        }
        const int planes = static_cast<int>(random() % 3);
        for (int i = 0; i < planes; ++i) {
            const Vector3 normal = i == 0 ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
            scene.AddPlane(normal, (unit(random) - 0.5f) * side, Vector3(), unit(random) > 0.3f);
        }

        const std::vector<BodyPair> pairs = scene.Sweep();
        EXPECT_EQ(pairs, scene.BruteForce()) << "seed " << seed;
        // The pairs that the stopping sweep finds come in the same order.
        EXPECT_TRUE(IsSubsequence(scene.StoppingSweep(), pairs)) << "seed " << seed;
    }
}

}  // namespace
}  // namespace Vantorin
