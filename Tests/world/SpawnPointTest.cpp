/*
 * Checks how spawn points read their team from data, enter the world's registry and are drawn from
 * it at random by type. The fixture writes a pair of data files for each point and creates the
 * object through the factory, and the tests then compare the ids the registry hands out with those
 * of the objects made. To take a point away, they call Destroy and then the factory's Update
 * before looking again. The last test does without the fixture and loads the shipped archetypes
 * with its own factory and game logic.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "TestPaths.h"
#include "WorldFixture.h"
#include "WriteAndReadBack.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/TextStream.h"
#include "rendering/Sparkle.h"
#include "world/SpawnPoint.h"
#include "world/SpawnPoints.h"

namespace Vantorin {
namespace {

class SpawnPointTest : public RegistryFixture {
protected:
    // A fixed seed gives each run the same draws, so the results do not vary by chance.
    SpawnPointTest() { RandomSeed(7); }

    // A spawn-point object whose data file gives `team` as written.
    GameObject* Point(const std::string& team) {
        // The counter gives each point its own files (Point0, then Point1), so a later point does
        // not overwrite an earlier one's.
        const std::string name = "Point" + std::to_string(files_++);
        folder_.Write("Objects/" + name + ".kvd", "SpawnPoint " + name + ".kvd\n");
        folder_.Write("Components/SpawnPoints/" + name + ".kvd", "[Team] " + team);
        return factory_.CreateObject("Objects/" + name + ".kvd").Get();
    }
    // The ids of the objects the registry gives for `type` in many draws.
    std::set<uint32_t> Drawn(int type) {
        std::set<uint32_t> ids;
        // Enough draws to meet every candidate: with three in the list, one given point is missed
        // with a chance of (2/3)^200, which is practically nil. A draw that finds no point adds id
        // 0.
        for (int i = 0; i < 200; ++i)
            ids.insert(logic_.GetWorld().GetSpawnPoints().GetRandomSpawnPoint(type).GetId());
        return ids;
    }

    int files_ = 0;
};

TEST_F(SpawnPointTest, ReadsTeamsZeroToTwoAndServesTeamZeroForAnythingElse) {
    struct Case {
        const char* text;
        int team;
        bool reported;
    };
    const Case cases[] = {{"0", 0, false}, {"1", 1, false}, {"2", 2, false},
                          {"3", 0, true},  {"-1", 0, true}, {"100", 0, true}};
    for (const Case& c : cases) {
        AssertRecorder recorder;
        GameObject* object = Point(c.text);
        ASSERT_NE(object, nullptr);
        SpawnPoint* point = object->GetComponent<SpawnPoint>();
        EXPECT_EQ(point->team_, c.team) << c.text;
        EXPECT_EQ(recorder.Saw("only 0, 1 and 2 exist"), c.reported) << c.text;
    }
    // What a point writes reads back as its team.
    SpawnPoint* point = Point("2")->GetComponent<SpawnPoint>();
    SpawnPoint copy;
    WriteAndReadBack<TextStream>(*point, copy, "Written.kvd");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the tag.
    EXPECT_EQ(folder_.Read("Written.kvd").rfind("[Team] ", 0), 0u);
    EXPECT_EQ(copy.team_, 2);
}

TEST_F(SpawnPointTest, TeamZeroPointsServeEveryTypeButTheTwoTeams) {
    EXPECT_FALSE(logic_.GetWorld().GetSpawnPoints().GetRandomSpawnPoint(0).IsValid());
    EXPECT_EQ(logic_.GetWorld().GetSpawnPoints().GetRandomSpawnPoint(0).GetId(), 0u);

    const uint32_t a = Point("0")->GetId();
    const uint32_t b = Point("0")->GetId();
    for (int type : {0, 3, -1}) EXPECT_EQ(Drawn(type), (std::set<uint32_t>{a, b})) << type;
    // Teams 1 and 2 do not fall back on team zero points: the set holds just 0, the id of an empty
    // handle.
    for (int type : {1, 2}) EXPECT_EQ(Drawn(type), (std::set<uint32_t>{0u})) << type;
}

TEST_F(SpawnPointTest, ATeamPointServesItsTeamAndAnyOtherTypeButTheOtherTeam) {
    const uint32_t general = Point("0")->GetId();
    const uint32_t one = Point("1")->GetId();
    const uint32_t two = Point("2")->GetId();
    EXPECT_EQ(Drawn(1), (std::set<uint32_t>{one}));
    EXPECT_EQ(Drawn(2), (std::set<uint32_t>{two}));
    EXPECT_EQ(Drawn(0), (std::set<uint32_t>{general, one, two}));

    // The pick is entry Random() % count of the chosen list.
    const SpawnPoints& points = logic_.GetWorld().GetSpawnPoints();
    RandomSeed(11);
    std::vector<uint32_t> picks;
    for (int i = 0; i < 20; ++i) picks.push_back(points.GetRandomSpawnPoint(0).GetId());
    // The same seed replays the same numbers. The two loops agree only while each pick takes
    // exactly one number from Random(); a second one would shift the picks after it. The 3 is the
    // number of points made above.
    RandomSeed(11);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(picks[i], points.GetAll()[Random() % 3]->GetOwner()->GetId()) << i;
}

TEST_F(SpawnPointTest, DestroyedAndClearedPointsLeaveTheRegistry) {
    GameObject* one = Point("1");
    GameObject* other = Point("1");
    SpawnPoints& points = logic_.GetWorld().GetSpawnPoints();
    ASSERT_EQ(points.GetAll().size(), 2u);

    one->Destroy();
    factory_.Update();
    EXPECT_EQ(points.GetAll().size(), 1u);
    EXPECT_EQ(Drawn(1), (std::set<uint32_t>{other->GetId()}));

    // A point whose team changed after it registered still leaves every list.
    SpawnPoint* moved = other->GetComponent<SpawnPoint>();
    // The point was listed under team 1, so a removal that trusted the current team alone would
    // leave it behind in that list.
    moved->team_ = 2;
    points.Remove(moved);
    EXPECT_TRUE(points.GetAll().empty());
    EXPECT_TRUE(points.GetTeam(1).empty());
    points.Remove(moved);  // not listed: nothing changes

    // A level's clean-up empties the registry.
    points.Add(moved);
    logic_.ClearLevelRegistries();
    EXPECT_TRUE(points.GetAll().empty() && points.GetTeam(1).empty() && points.GetTeam(2).empty());
    // Its destruction after the clear finds nothing to remove.
    other->Destroy();
    factory_.Update();
}

TEST(SpawnPointArchetypeTest, TheShippedArchetypesServeTheirTeams) {
    const std::filesystem::path previous = std::filesystem::current_path();
    // The archetype names below are relative paths, and the current directory belongs to the whole
    // process, not just to this test.
    std::filesystem::current_path(TestPaths::kSourceFolder);
    {
        DataManager cache;
        Factory factory;
        GameLogic logic;
        // Graphics registers it; nothing draws here.
        factory.AddCreator<Sparkle>();
        AssertRecorder recorder;
        const char* files[] = {"Objects/SpawnPoint.kvd", "Objects/SpawnPointTeam1.kvd",
                               "Objects/SpawnPointTeam2.kvd"};
        for (int team = 0; team < 3; ++team) {
            GameObject* object = factory.CreateObject(files[team]).Get();
            ASSERT_NE(object, nullptr) << files[team];
            EXPECT_EQ(object->GetComponent<SpawnPoint>()->team_, team) << files[team];
            // Put out until a competitor waits there.
            ASSERT_NE(object->GetComponent<Sparkle>(), nullptr) << files[team];
            EXPECT_FALSE(object->GetComponent<Sparkle>()->emitting_) << files[team];
        }
        EXPECT_EQ(recorder.Count(), 0u);
        EXPECT_EQ(logic.GetWorld().GetSpawnPoints().GetAll().size(), 3u);
        // Locals are destroyed in reverse order, the game logic before the factory, so the objects
        // go now, while the registry their points are listed in still exists.
        factory.DestroyAll();
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace Vantorin
