#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "AssertRecorder.h"
#include "WorldFixture.h"
#include "core/Connector.h"
#include "world/RegionGeometry.h"

namespace Vantorin {
namespace {

class RegionRegistryTest : public WorldFixture {
protected:
    Region* Place(float x, float y, float radius) { return RegionOf(Make(x, y, radius, false)); }

    static std::vector<Region*> Order(const RegionLinkMap& links) {
        std::vector<Region*> order;
        for (const RegionLink& link : links) order.push_back(link.second.region);
        return order;
    }
};

TEST_F(RegionRegistryTest, NeighboursAreOrderedByTheGapBetweenRims) {
    Region* a = Place(0, 0, 100);
    Region* b = Place(500, 0, 100);
    Region* c = Place(0, 400, 50);
    ASSERT_EQ(logic_.GetRegions(), (std::vector<Region*>{a, b, c}));
    struct Case {
        Region* region;
        std::vector<Region*> order;
        std::vector<float> gaps;
        Vector3 firstPoint;
    };
    const float bc = std::sqrt(500.0f * 500.0f + 400.0f * 400.0f) - 150.0f;
    const Case cases[] = {
        {a, {c, b}, {250, 300}, Vector3(0, 100, 0)},
        {b, {a, c}, {300, bc}, Vector3(400, 0, 0)},
        {c, {a, b}, {250, bc}, Vector3(0, 350, 0)},
    };
    for (const Case& k : cases) {
        const RegionLinkMap& links = k.region->GetNeighbours();
        EXPECT_EQ(Order(links), k.order);
        size_t i = 0;
        for (const RegionLink& link : links) EXPECT_NEAR(link.first, k.gaps[i++], 1e-2f);
        EXPECT_NEAR(links.begin()->second.point.x, k.firstPoint.x, 1e-3f);
        EXPECT_NEAR(links.begin()->second.point.y, k.firstPoint.y, 1e-3f);
        EXPECT_EQ(links.begin()->second.point.z, 0.0f);
    }
    EXPECT_NEAR(a->FindConnection(b).x, 100.0f, 1e-3f);
    EXPECT_EQ(a->FindConnection(a), Vector3());
}

// Components join whichever registry is current when they initialize and
// leave that one; game logic's stays untouched while another is current, and
// with none current they stay unlisted.
TEST_F(RegionRegistryTest, RegionsJoinTheCurrentRegistryOnly) {
    Region* kept = Place(0, 0, 100);
    {
        WorldRegistry own;
        WorldRegistry::SetCurrent(&own);
        GameObject* elsewhere = Make(500, 0, 100, false);
        EXPECT_EQ(own.GetRegions(), (std::vector<Region*>{RegionOf(elsewhere)}));
        EXPECT_EQ(logic_.GetRegions(), (std::vector<Region*>{kept}));
        elsewhere->Destroy();
        factory_.Update();
        EXPECT_TRUE(own.GetRegions().empty());
    }
    EXPECT_EQ(WorldRegistry::Current(), nullptr);
    Region* unlisted = Place(0, 500, 100);
    EXPECT_TRUE(unlisted->GetNeighbours().empty());
    EXPECT_EQ(logic_.GetRegions(), (std::vector<Region*>{kept}));
    WorldRegistry::SetCurrent(&logic_.GetWorld());
}

TEST_F(RegionRegistryTest, EqualGapsKeepTheirInsertionOrder) {
    Region* centre = Place(0, 0, 50);
    Region* east = Place(300, 0, 50);
    Region* north = Place(0, 300, 50);
    Region* west = Place(-300, 0, 50);
    EXPECT_EQ(Order(centre->GetNeighbours()), (std::vector<Region*>{east, north, west}));
}

TEST_F(RegionRegistryTest, NearestRegionAndDistance) {
    AssertRecorder recorder;
    EXPECT_EQ(logic_.DistanceToNearestRegion(Vector3(), 50.0f),
              std::numeric_limits<float>::infinity());
    EXPECT_EQ(logic_.FindNearestRegion(Vector3()), nullptr);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("no region"));
    }

    Region* first = Place(500, 0, 100);
    EXPECT_FLOAT_EQ(logic_.DistanceToNearestRegion(Vector3(), 50.0f), 350.0f);
    Region* tie = Place(-500, 0, 10);
    Region* far = Place(0, 900, 10);
    EXPECT_EQ(logic_.FindNearestRegion(Vector3()), first);  // equal: the first registered
    EXPECT_EQ(logic_.FindNearestRegion(Vector3(0, 800, 0)), far);
    EXPECT_FLOAT_EQ(logic_.DistanceToNearestRegion(Vector3(), 50.0f), 350.0f);
    EXPECT_FLOAT_EQ(logic_.DistanceToNearestRegion(Vector3(-200, 0, 0), 50.0f), 240.0f);
    (void)tie;
}

// Regions that cannot be nearest are passed over without their gap; the
// answer must stay bit for bit the least gap over every region, with
// overlapping circles, equal gaps, tiny and huge radii and coordinates far
// from the origin.
TEST_F(RegionRegistryTest, DistanceToNearestRegionIsTheLeastGapOverEveryRegion) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float scale : {500.0f, 20000.0f, 3.0e7f}) {
        factory_.DestroyAll();
        factory_.Update();
        std::vector<Circle> circles;
        for (int i = 0; i < 60; ++i) {
            const float x = (unit(random) - 0.5f) * scale, y = (unit(random) - 0.5f) * scale;
            const float radius = i % 7 == 0 ? 1.0f : 10.0f + 300.0f * unit(random);
            Region* region = Place(x, y, std::round(radius));
            circles.push_back(CircleOf(*region));
        }
        for (int i = 0; i < 400; ++i) {
            const Vector3 probe((unit(random) - 0.5f) * scale, (unit(random) - 0.5f) * scale, 0);
            const float radius = i % 2 == 0 ? 70.0f : 210.0f * unit(random);
            float least = std::numeric_limits<float>::infinity();
            for (const Circle& circle : circles)
                least = std::min(least, CircleGap(Circle{probe.x, probe.y, radius}, circle));
            ASSERT_EQ(logic_.DistanceToNearestRegion(probe, radius), least)
                << "scale " << scale << " probe " << i;
        }
    }
}

// Registering links only the newcomer; the maps must stay exactly what a
// rebuild of every pair gives, equal gaps in region order included, also
// after a region left, and after one moved (which makes the next
// registration rebuild).
TEST_F(RegionRegistryTest, RegisteringLeavesTheMapsAsARebuildWould) {
    struct Link {
        float gap;
        Region* region;
        Vector3 point;
        bool operator==(const Link& o) const {
            return gap == o.gap && region == o.region && point == o.point;
        }
    };
    auto snapshot = [&] {
        std::vector<std::vector<Link>> maps;
        for (Region* region : logic_.GetRegions()) {
            maps.emplace_back();
            for (const RegionLink& link : region->GetNeighbours())
                maps.back().push_back({link.first, link.second.region, link.second.point});
        }
        return maps;
    };
    // A rebuild is only made when a region has moved: the first one moves
    // and comes back, so the second rebuild starts from the circles the
    // registered links were made from.
    auto expectRebuildChangesNothing = [&](const char* when) {
        const auto registered = snapshot();
        Transform* moved = logic_.GetRegions().front()->GetTransform();
        const Vector3 at = moved->position_;
        moved->position_ = at + Vector3(1, 0, 0);
        logic_.ComputeRegionDistances();
        moved->position_ = at;
        logic_.ComputeRegionDistances();
        EXPECT_TRUE(registered == snapshot()) << when;
    };
    // A lattice, so many pairs lie at equal gaps, and a few odd sizes.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 16; ++i)
        objects.push_back(
            Make(float(i % 4) * 400.0f, float(i / 4) * 400.0f, i % 5 == 0 ? 90 : 50, i % 3 == 0));
    ASSERT_EQ(logic_.GetRegions().size(), 16u);
    expectRebuildChangesNothing("after registering a lattice");

    factory_.Destroy(objects[5]);
    factory_.Update();
    Make(2000, 0, 50);
    expectRebuildChangesNothing("after a region left");

    objects[2]->GetComponent<Transform>()->position_ = Vector3(-700, 300, 0);
    Make(2000, 2000, 50);
    expectRebuildChangesNothing("after a region moved");
}

// A lookup rebuilds the links only when a rebuild would change something:
// a region moved, or one left (the bounds it set stay until a rebuild).
TEST_F(RegionRegistryTest, ALookupRebuildsOnlyWhatChanged) {
    Region* a = Place(0, 0, 50);
    Region* b = Place(300, 0, 50);
    GameObject* close = Make(0, 150, 50, false);
    EXPECT_FLOAT_EQ(logic_.GetWorld().GetSmallestGap(), 50.0f);
    factory_.Destroy(close);
    factory_.Update();
    EXPECT_FLOAT_EQ(logic_.GetWorld().GetSmallestGap(), 50.0f);
    EXPECT_EQ(a->FindConnection(b), Vector3(50, 0, 0));
    EXPECT_FLOAT_EQ(logic_.GetWorld().GetSmallestGap(), 200.0f);

    b->GetTransform()->position_ = Vector3(0, 400, 0);
    EXPECT_NEAR(a->FindConnection(b).y, 50.0f, 1e-4f);
    EXPECT_FLOAT_EQ(a->GetNeighbours().begin()->first, 300.0f);
}

TEST_F(RegionRegistryTest, ADestroyedRegionLeavesTheListAndEveryMap) {
    GameObject* a = Make(0, 0, 50);
    GameObject* b = Make(1000, 0, 50);
    GameObject* c = Make(0, 1000, 50);
    ASSERT_EQ(PlanetOf(a)->CreatePath(PlanetOf(b)), 0);
    Region* gone = RegionOf(b);
    factory_.Destroy(b);
    factory_.Update();
    EXPECT_EQ(logic_.GetRegions(), (std::vector<Region*>{RegionOf(a), RegionOf(c)}));
    for (GameObject* left : {a, c}) {
        for (const RegionLink& link : RegionOf(left)->GetNeighbours())
            EXPECT_NE(link.second.region, gone);
        for (const RegionLink& link : RegionOf(left)->GetPathways())
            EXPECT_NE(link.second.region, gone);
    }
    // Nothing left reads the freed region.
    EXPECT_FLOAT_EQ(logic_.DistanceToNearestRegion(Vector3(1000, 0, 0), 50.0f), 900.0f);
    EXPECT_EQ(RegionOf(a)->FindConnection(RegionOf(c)).y, 50.0f);
}

TEST_F(RegionRegistryTest, InitializeRegistersOnceAndLiftsTheCarriedObject) {
    folder_.Write("Components/Connectors/Carry.kvd",
                  "[NumberOfObjects] 1 [ObjectName] Place.kvd [OffsetPosition] 0 , 0 , 0 "
                  "[OffsetRotation] 0 , 0 , 0");
    folder_.Write("Objects/Carrier.kvd",
                  "Transform Zero.kvd Connector Carry.kvd Model R40.kvd Region None.kvd");
    Make(0, 0, 40, false);  // writes R40, registers one region (and Place's)
    const size_t before = logic_.GetRegions().size();
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd").Get();
    ASSERT_NE(carrier, nullptr);
    Region* region = RegionOf(carrier);
    // The connector's own object has a region too.
    EXPECT_EQ(logic_.GetRegions().size(), before + 2);
    region->Initialize();
    EXPECT_EQ(logic_.GetRegions().size(), before + 2);
    EXPECT_FLOAT_EQ(carrier->GetComponent<Connector>()->GetOwned().front().offset_.position_.y,
                    45.0f);

    // A region without a connector initialises all the same.
    EXPECT_TRUE(RegionOf(Make(0, 0, 40, false))->IsInitialized());
}

TEST_F(RegionRegistryTest, ClearLevelRegistriesLetsGoOfRegionsAndPlanets) {
    Make(0, 0, 50);
    Make(900, 0, 50, false);
    ASSERT_EQ(logic_.GetRegions().size(), 2u);
    ASSERT_EQ(logic_.GetPlanets().size(), 1u);
    factory_.DestroyAll();
    logic_.ClearLevelRegistries();
    EXPECT_TRUE(logic_.GetRegions().empty());
    EXPECT_TRUE(logic_.GetPlanets().empty());
    // The planet kinds are never reset.
    EXPECT_EQ(logic_.GetPlanetTypes().Size(), 4u);
}

}  // namespace
}  // namespace Vantorin
