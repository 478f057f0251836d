#include <gtest/gtest.h>

#include <vector>

#include "WorldFixture.h"
#include "world/SpawnPoint.h"
#include "world/ViewCircle.h"
#include "world/WorldGrid.h"
#include "world/WorldRegistry.h"

namespace Vantorin {
namespace {

// The world's members join the registry current when they initialize and
// leave that one when they go, whichever registry is current by then; one
// that outlives its registry leaves none.
class JoinedRegistryTest : public WorldFixture {
protected:
    JoinedRegistryTest() {
        folder_.Write("Components/ViewCircles/Wide.kvd", "[ViewSize] 300");
        folder_.Write("Components/SpawnPoints/Team1.kvd", "[Team] 1");
        folder_.Write("Objects/Watcher.kvd",
                      "Transform Zero.kvd ViewCircle Wide.kvd SpawnPoint Team1.kvd");
    }
    ~JoinedRegistryTest() override { WorldRegistry::SetCurrent(&logic_.GetWorld()); }

    // A planet (a region and a planet) and a watcher (a view circle and a
    // spawn point), both initialized under the current registry.
    std::vector<GameObject*> MakeMembers(float x) {
        return {Make(x, 0, 100), factory_.CreateObject("Objects/Watcher.kvd").Get()};
    }
    void Kill(const std::vector<GameObject*>& objects) {
        for (GameObject* object : objects) object->Destroy();
        factory_.Update();
    }
    static size_t Listed(WorldRegistry& world) {
        return world.GetRegions().size() + world.GetPlanets().size() +
               world.GetViewCircles().size() + world.GetSpawnPoints().GetAll().size();
    }
};

TEST_F(JoinedRegistryTest, MembersLeaveTheRegistryTheyJoinedNotTheCurrentOne) {
    WorldRegistry& first = logic_.GetWorld();
    const std::vector<GameObject*> early = MakeMembers(0);
    ASSERT_EQ(Listed(first), 4u);

    WorldRegistry second;
    WorldRegistry::SetCurrent(&second);
    const std::vector<GameObject*> late = MakeMembers(500);
    ASSERT_EQ(Listed(second), 4u);

    Kill(early);
    EXPECT_EQ(Listed(first), 0u);
    EXPECT_EQ(Listed(second), 4u);
    EXPECT_EQ(second.GetRegions(), std::vector<Region*>{RegionOf(late[0])});
    EXPECT_TRUE(second.GetRegions()[0]->GetNeighbours().empty());

    WorldRegistry::SetCurrent(&first);
    Kill(late);
    EXPECT_EQ(Listed(second), 0u);
}

TEST_F(JoinedRegistryTest, AMemberThatOutlivesItsRegistryLeavesNone) {
    std::vector<GameObject*> orphans;
    {
        WorldRegistry brief;
        WorldRegistry::SetCurrent(&brief);
        orphans = MakeMembers(0);
    }
    WorldRegistry::SetCurrent(&logic_.GetWorld());
    const std::vector<GameObject*> kept = MakeMembers(500);
    Kill(orphans);
    EXPECT_EQ(Listed(logic_.GetWorld()), 4u);
}

// The grid clears the cells of its own registry's view circles before its
// cells go, not those of the registry current then.
TEST_F(JoinedRegistryTest, TheGridClearsTheCirclesOfTheRegistryItWasMadeUnder) {
    WorldGrid grid{WorldGrid::Hooks()};
    WorldCell* cell = grid.FindOrCreateCell(Vector3(300, 0, 0), true);
    ViewCircle* own = MakeMembers(0)[1]->GetComponent<ViewCircle>();
    own->cell_ = cell;

    WorldRegistry other;
    WorldRegistry::SetCurrent(&other);
    ViewCircle* stranger = MakeMembers(500)[1]->GetComponent<ViewCircle>();
    WorldGrid otherGrid{WorldGrid::Hooks()};
    stranger->cell_ = otherGrid.GetOrigin();

    grid.Reset();
    EXPECT_EQ(own->cell_, nullptr);
    EXPECT_EQ(stranger->cell_, otherGrid.GetOrigin());
    factory_.DestroyAll();
}

}  // namespace
}  // namespace Vantorin
