#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "physics/BodyStepRecord.h"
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
        auto record = std::make_unique<BodyStepRecord>(
            reinterpret_cast<Body*>(static_cast<uintptr_t>(records_.size() + 1) * 64));
        record->Enclose(position, type, shape);
        record->key_ = position.x + movedX;
        record->sequence_ = static_cast<uint32_t>(records_.size());
        record->collidable_ = collidable;
        record->compact_ = compact;
        records_.push_back(std::move(record));
        return records_.back()->body_;
    }
    Body* AddSphere(const Vector3& p, float r, float movedX = 0.0f, bool collidable = true) {
        return Add(ShapeSphere, new Sphere(r), p, movedX, collidable);
    }
    Body* AddPlane(const Vector3& normal, float offset, const Vector3& p = Vector3(),
                   bool collidable = true) {
        return Add(ShapePlane, new Plane(normal, offset), p, 0.0f, collidable);
    }
    // A compact sphere that moved by `moved` since its box was made, tight
    // around where it is now.
    Body* AddTight(const Vector3& p, float r, const Vector3& moved = Vector3()) {
        Body* body = Add(ShapeSphere, new Sphere(r), p, moved.x, true, /*compact=*/true);
        records_.back()->Tighten(p + moved, r);
        return body;
    }
    // Leaves a body without a shape in the scene.
    Body* AddShapeless(const Vector3& p) { return Add(ShapeSphere, nullptr, p); }

    std::vector<BodyStepRecord*> Records() const {
        std::vector<BodyStepRecord*> result;
        for (const auto& record : records_) result.push_back(record.get());
        return result;
    }
    std::vector<BodyPair> Sweep(bool tight = true) const {
        std::vector<BodyStepRecord*> records = Records();
        std::vector<BodyPair> pairs;
        BroadPhase broadPhase;
        broadPhase.FindPairs(records, pairs, tight);
        return pairs;
    }
    std::vector<BodyPair> BruteForce(bool tight = true) const {
        std::vector<BodyStepRecord*> records = Records();
        std::vector<BodyPair> pairs;
        BroadPhase::FindPairsBruteForce(records, pairs, tight);
        return pairs;
    }
    // The tight sweep's pairs, then, as after the pair at `done`, the wide
    // rule's pairs that follow it.
    std::vector<BodyPair> WideAfter(size_t done) const {
        std::vector<BodyStepRecord*> records = Records();
        std::vector<BodyPair> pairs;
        BroadPhase broadPhase;
        broadPhase.FindPairs(records, pairs);
        const BodyPair last = pairs.at(done);
        auto order = [&](Body* body) {
            for (const BodyStepRecord* record : records)
                if (record->body_ == body) return record->order_;
            return uint32_t(0);
        };
        const uint32_t a = order(last.first), b = order(last.second);
        broadPhase.FindWidePairsAfter(records, std::min(a, b), std::max(a, b), pairs);
        return pairs;
    }
    // The plain sweep that stops at the first box overlapping on neither axis.
    std::vector<BodyPair> StoppingSweep() const {
        std::vector<BodyStepRecord*> records = Records();
        BroadPhase::SortRecords(records);
        std::vector<BodyPair> pairs;
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i]->excluded_) continue;
            for (size_t j = i + 1; j < records.size(); ++j) {
                const BodyStepRecord& a = *records[i];
                const BodyStepRecord& b = *records[j];
                if (b.excluded_) continue;
                if (a.box_.OverlapsX(b.box_) || a.box_.OverlapsY(b.box_)) {
                    if (BroadPhase::IsPair(a, b)) pairs.emplace_back(a.body_, b.body_);
                } else if (a.plane_ || b.plane_) {
                    pairs.emplace_back(a.body_, b.body_);
                } else {
                    break;
                }
            }
        }
        return pairs;
    }

private:
    std::vector<std::unique_ptr<Shape>> shapes_;
    std::vector<std::unique_ptr<BodyStepRecord>> records_;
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
    BodyStepRecord record;
    const AxisAlignedBoundingBox& box = record.box_;
    Sphere sphere(2.0f);
    record.Enclose(Vector3(10, 20, 30), ShapeSphere, &sphere);
    EXPECT_EQ(box.min, Vector3(-92, -82, -72));
    EXPECT_EQ(box.max, Vector3(112, 122, 132));

    Cube cube(1.0f, 2.0f, 3.0f);
    record.Enclose(Vector3(0, 0, 0), ShapeCube, &cube);
    EXPECT_EQ(box.max, Vector3(101, 102, 103));

    // A plane that is not vertical reaches far along x; a vertical one along y.
    Plane floor(Vector3(0, 1, 0), -50.0f);
    record.Enclose(Vector3(0, 0, 0), ShapePlane, &floor);
    EXPECT_TRUE(record.plane_);
    EXPECT_EQ(box.max, Vector3(100000, 50, 100));
    EXPECT_EQ(box.min, Vector3(-100000, -50, -100));
    Plane wall(Vector3(1, 0, 0), 5.0f);
    record.Enclose(Vector3(0, 0, 0), ShapePlane, &wall);
    EXPECT_EQ(box.max, Vector3(105, 100000, 100));

    record.Enclose(Vector3(0, 0, 0), ShapeSphere, nullptr);
    EXPECT_TRUE(record.excluded_);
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

// From any order the boxes come in (the last step's, nearly it, or far from
// it), the sort gives ascending keys, keys that are not numbers last and
// ties by order of addition.
TEST(BroadPhaseTest, SortsBoxesFromAnyOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(3);
    std::vector<std::unique_ptr<BodyStepRecord>> owned;
    for (uint32_t i = 0; i < 600; ++i) {
        owned.push_back(std::make_unique<BodyStepRecord>());
        // Few distinct keys, so that many tie.
        owned.back()->key_ = i % 97 == 0 ? nan : float(random() % 200);
        owned.back()->sequence_ = i;
    }
    auto before = [](const BodyStepRecord* a, const BodyStepRecord* b) {
        if (std::isnan(a->key_) != std::isnan(b->key_)) return !std::isnan(a->key_);
        if (!std::isnan(a->key_) && a->key_ != b->key_) return a->key_ < b->key_;
        return a->sequence_ < b->sequence_;
    };
    std::vector<BodyStepRecord*> expected;
    for (const auto& record : owned) expected.push_back(record.get());
    std::sort(expected.begin(), expected.end(), before);

    struct Case {
        const char* name;
        std::function<void(std::vector<BodyStepRecord*>&)> arrange;
    };
    const Case cases[] = {
        {"sorted", [](auto&) {}},
        {"a few out of place",
         [](auto& records) {
             std::swap(records[3], records[500]);
             std::rotate(records.begin() + 100, records.begin() + 101, records.begin() + 300);
         }},
        {"reversed", [](auto& records) { std::reverse(records.begin(), records.end()); }},
        {"shuffled", [&](auto& records) { std::shuffle(records.begin(), records.end(), random); }},
        {"sorted but the last far out of place",
         [](auto& records) { std::rotate(records.begin(), records.begin() + 1, records.end()); }},
    };
    for (const Case& c : cases) {
        std::vector<BodyStepRecord*> records = expected;
        c.arrange(records);
        BroadPhase::SortRecords(records);
        EXPECT_EQ(records, expected) << c.name;
        for (uint32_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i]->order_, i) << c.name;
    }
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

// Compact spheres whose tight boxes (the sphere where it is now, and a
// little room for rounding) are apart on either axis do not pair; with any
// other kind of box the wide rule decides alone.
TEST(BroadPhaseTest, TightBoxesLeaveOutSpheresThatCannotTouch) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vector3 b;
        float radiusB;
        Vector3 movedB;
        bool paired;
    };
    const Case cases[] = {
        {"overlapping", {11, 0, 0}, 6, {}, true},
        {"touching", {12, 0, 0}, 6, {}, true},
        {"within the room for rounding", {12.0005f, 0, 0}, 6, {}, true},
        {"apart along x", {12.1f, 0, 0}, 6, {}, false},
        {"apart along y", {0, -12.1f, 0}, 6, {}, false},
        {"apart along both, diagonal", {9, 9, 0}, 6, {}, true},  // the boxes meet
        {"apart in depth only", {0, 0, 50}, 6, {}, true},
        {"moved into touch", {90, 0, 0}, 6, {-80, 0, 0}, true},
        {"moved out of touch", {1, 0, 0}, 6, {-40, 0, 0}, false},
        {"moved nearly the margin", {101, 0, 0}, 1, {-98.5f, 0, 0}, true},
        {"negative radius counts by its size", {0, 11, 0}, -6, {}, true},
        {"a large sphere", {400, 0, 0}, 395, {}, true},
        {"moved to a place that is not a number", {20, 0, 0}, 6, {nan, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Scene scene;
        Body* a = scene.AddTight({0, 0, 0}, 6);
        Body* b = scene.AddTight(c.b, c.radiusB, c.movedB);
        EXPECT_EQ(Contains(scene.Sweep(), a, b), c.paired) << c.what;
        EXPECT_EQ(scene.Sweep(), scene.BruteForce()) << c.what;
        EXPECT_TRUE(Contains(scene.Sweep(false), a, b)) << c.what;
    }

    // Beside other kinds of boxes: a loose sphere (a planet, a fast body), a
    // compact cube and a plane pair as the wide rule says.
    Scene scene;
    Body* tight = scene.AddTight({0, 0, 0}, 1);
    Body* loose = scene.AddSphere({0, 50, 0}, 1);
    Body* cube = scene.Add(ShapeCube, new Cube(1, 1, 1), {50, 50, 0}, 0.0f, true, true);
    Body* plane = scene.AddPlane({0, 1, 0}, 0, {0, 60, 0});
    Body* far = scene.AddTight({40, 0, 0}, 1);
    const std::vector<BodyPair> pairs = scene.Sweep();
    for (Body* other : {loose, cube, plane}) EXPECT_TRUE(Contains(pairs, tight, other));
    EXPECT_FALSE(Contains(pairs, tight, far));
    EXPECT_EQ(pairs, scene.BruteForce());
}

// Seeded crowds of compact spheres (tight), compact cubes and loose bodies,
// some moved up to the margin since their boxes were made: the sweep gives
// the brute force's pairs by either rule, and the tight rule's pairs are the
// wide rule's less some, in the same order.
TEST(BroadPhaseTest, TightPairsAreWidePairsLessSomeInTheSameOrder) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        Scene scene;
        const int count = 50 + static_cast<int>(random() % 300);
        const float side = 100.0f + unit(random) * 2000.0f;
        const float origin = unit(random) < 0.3f ? 50000.0f : 0.0f;
        for (int i = 0; i < count; ++i) {
            const Vector3 p(origin + unit(random) * side, unit(random) * side, 0);
            const Vector3 moved((unit(random) - 0.5f) * 198.0f, (unit(random) - 0.5f) * 198.0f, 0);
            const float r = unit(random) < 0.05f ? 200.0f * unit(random) : 1.0f + unit(random) * 9;
            const float kind = unit(random);
            if (kind < 0.7f)
                scene.AddTight(p, r, moved);
            else if (kind < 0.8f)
                scene.Add(ShapeCube, new Cube(r, r, r), p, moved.x, true, true);
            else
                scene.Add(ShapeSphere, new Sphere(r), p, moved.x, unit(random) > 0.2f, false);
        }
        if (random() % 2) scene.AddPlane({0, 1, 0}, side * 0.5f);

        const std::vector<BodyPair> tight = scene.Sweep();
        const std::vector<BodyPair> wide = scene.Sweep(false);
        EXPECT_EQ(tight, scene.BruteForce()) << "seed " << seed;
        EXPECT_EQ(wide, scene.BruteForce(false)) << "seed " << seed;
        EXPECT_TRUE(IsSubsequence(tight, wide)) << "seed " << seed;
        EXPECT_LT(tight.size(), wide.size()) << "seed " << seed;

        // Taking the wide rule after any pair gives the wide pairs from there.
        for (size_t done : {size_t(0), tight.size() / 2, tight.size() - 1}) {
            const std::vector<BodyPair> after = scene.WideAfter(done);
            const auto at = std::find(wide.begin(), wide.end(), tight[done]);
            ASSERT_NE(at, wide.end());
            EXPECT_EQ(after, std::vector<BodyPair>(at + 1, wide.end())) << "seed " << seed;
        }
    }
}

// Crowds of small tight spheres around the rims of planets on a ring, as the
// game's ships gather, many boxes to a row along y and many rows: the sweep
// gives the brute force's pairs, also for spheres that touch across a row's
// edge, in a crowd far from the origin, and in crowds of spheres of no size
// or so far apart that rows would say nothing.
TEST(BroadPhaseTest, MatchesBruteForceInCrowdsAroundPlanets) {
    struct Case {
        const char* what;
        int planets;
        int perPlanet;
        float rim;
        float largest;
        Vector3 origin;
    };
    const Case cases[] = {
        {"ring of crowds", 12, 40, 72.0f, 12.0f, {}},
        {"dense crowd", 2, 300, 30.0f, 6.0f, {}},
        {"far from the origin", 6, 50, 72.0f, 10.0f, {60000.0f, -40000.0f, 0.0f}},
        {"spheres of no size", 4, 30, 5.0f, 0.0f, {}},
        {"crowds far apart", 3, 10, 72.0f, 1.0f, {}},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            std::mt19937 random(seed);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            Scene scene;
            const float ring = c.planets == 3 ? 1e6f : 400.0f * float(c.planets) / 6.2831855f;
            for (int p = 0; p < c.planets; ++p) {
                const float angle = 6.2831855f * float(p) / float(c.planets);
                const Vector3 centre =
                    c.origin + Vector3(ring * std::cos(angle), ring * std::sin(angle), 0.0f);
                for (int i = 0; i < c.perPlanet; ++i) {
                    const float around = unit(random) * 6.2831855f;
                    const float r = c.largest * unit(random);
                    const Vector3 at =
                        centre + Vector3(std::cos(around), std::sin(around), 0.0f) * c.rim;
                    scene.AddTight(at, r, Vector3((unit(random) - 0.5f) * 4.0f, 0, 0));
                }
            }
            // Two spheres that touch exactly across the edge of a row.
            scene.AddTight(c.origin + Vector3(0.0f, 24.0f, 0.0f), 6.0f);
            scene.AddTight(c.origin + Vector3(0.0f, 36.0f, 0.0f), 6.0f);
            const std::vector<BodyPair> pairs = scene.Sweep();
            EXPECT_EQ(pairs, scene.BruteForce()) << c.what << ", seed " << seed;
            EXPECT_FALSE(pairs.empty()) << c.what;
        }
    }
}

}  // namespace
}  // namespace Vantorin
