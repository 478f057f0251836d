#include <gtest/gtest.h>

#include <string>

#include "ShippedLevelFixture.h"
#include "combat/Competitor.h"
#include "combat/Player.h"
#include "core/Events.h"
#include "core/GameObject.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "rendering/Sprite.h"
#include "sound/Sound.h"
#include "world/SpawnPoint.h"
#include "world/ViewCircle.h"

namespace Vantorin {
namespace {

// The main level over the shipped data files, without a renderer.
class MainLevel1Test : public ShippedLevelFixture {
protected:
    MainLevel1Test() { factory_.AddCreator<Sprite>(); }

    // The player's states change by events.
    Events events_;
};

TEST_F(MainLevel1Test, GameLogicHoldsTheOneLevelAndItsPathCounterOutlivesFree) {
    MainLevel1& level = logic_.GetMainLevel1();
    EXPECT_EQ(&level, MainLevel1::Instance());
    EXPECT_EQ(&logic_.GetMainLevel1(), &level);
    EXPECT_EQ(level.GetName(), "MainLevel1");
    EXPECT_EQ(level.GetLevelFile(), "Levels/MainLevel1/GameObjects.kvd");
    EXPECT_EQ(level.GetPathCounter(), 1);
    EXPECT_EQ(level.NextPathNumber(), 1);
    EXPECT_EQ(level.NextPathNumber(), 2);
    level.Free();
    EXPECT_EQ(level.GetPathCounter(), 3);
}

TEST_F(MainLevel1Test, TheLevelBringsAnExplorerAndFreeLeavesAFreshGrid) {
    MainLevel1& level = logic_.GetMainLevel1();
    level.Initialize();
    const Player* player = logic_.GetCombat().GetFirstPlayer();
    ASSERT_NE(player, nullptr);
    const ViewCircle* circle = player->GetOwner()->GetComponent<ViewCircle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_GT(circle->viewSize_, 128.0f);
    ASSERT_EQ(logic_.GetWorld().GetViewCircles().size(), 1u);

    WorldGrid& grid = level.GetWorldGrid();
    logic_.GetWorld().GetViewCircles()[0]->cell_ = grid.FindOrCreateCell(Vector3(300, 0, 0), true);
    ASSERT_GT(grid.GetCellCount(), 1);
    level.Free();
    EXPECT_TRUE(factory_.GetObjects().empty());
    EXPECT_TRUE(logic_.GetWorld().GetViewCircles().empty());
    EXPECT_EQ(logic_.GetCombat().GetFirstPlayer(), nullptr);
    EXPECT_EQ(grid.GetCellCount(), 1);
    EXPECT_TRUE(grid.GetCells().empty());
}

// The level's first player is the shipped "Player1" (its name in
// announcements), dead at first, waiting for a spawn point of its team that
// the level brings; it sees 300 around it.
TEST_F(MainLevel1Test, TheLevelBringsPlayerOneAndASpawnPointOfItsTeam) {
    MainLevel1& level = logic_.GetMainLevel1();
    level.Initialize();
    Player* player = logic_.GetCombat().GetFirstPlayer();
    ASSERT_NE(player, nullptr);
    GameObject* owner = player->GetOwner();
    EXPECT_EQ(Competitor::NameOf(owner), "Player1");
    EXPECT_EQ(owner->GetComponent<ViewCircle>()->viewSize_, 300.0f);
    ASSERT_NE(player->GetBody(), nullptr);
    ASSERT_NE(player->GetStateMachine(), nullptr);
    EXPECT_EQ(player->GetStateMachine()->GetCurrentState(), Player::kDead);
    const Competitor* competitor = owner->GetComponent<Competitor>();
    ASSERT_NE(competitor, nullptr);
    const GameObject* point = competitor->spawnPoint_.Get();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetComponent<SpawnPoint>()->team_, competitor->team_);
    level.Free();
}

// The level's music: listed by Load, played in turn from the first update
// (beginning with "Quorvel"), stopped by Free with the effects, taken up
// again after a restart with the next track, and emptied by Unload.
TEST_F(MainLevel1Test, TheLevelPlaysItsMusicInTurnAndStopsItWhenFreed) {
    Sound sound(1.0f, 1.0f, AudioOutput::None);
    sound.LoadAll();
    MainLevel1& level = logic_.GetMainLevel1();
    level.Load();
    EXPECT_EQ(level.GetMusic().GetTracks(), (std::vector<std::string>{"MajesticSpace", "Quorvel"}));
    level.Initialize();
    level.Update();
    EXPECT_TRUE(sound.IsPlaying("Quorvel"));
    EXPECT_TRUE(sound.GetDevice().Is2D(sound.Find("Quorvel")->channel_));
    ASSERT_NE(sound.Play("HeroEngine", true, false), nullptr);

    level.Free();
    EXPECT_FALSE(sound.IsPlaying("Quorvel"));
    EXPECT_FALSE(sound.IsPlaying("HeroEngine"));
    level.Initialize();
    level.Update();
    EXPECT_TRUE(sound.IsPlaying("MajesticSpace"));
    EXPECT_EQ(level.GetMusic().GetTracks().size(), 2u);

    level.Free();
    level.Unload();
    EXPECT_TRUE(level.GetMusic().GetTracks().empty());
}

// The fade from black and the title logo are level objects the editor may
// delete: the level's update reads nothing of them once they went.
TEST_F(MainLevel1Test, TheLevelReadsNoTitleObjectThatWent) {
    MainLevel1& level = logic_.GetMainLevel1();
    level.Initialize();
    level.Update();
    int gone = 0;
    for (const auto& pair : factory_.GetObjects()) {
        const std::string& file = pair.second->GetArchetypeFile();
        if (file != "Objects/GameLogo.kvd" && file != "Objects/BlackSprite.kvd") continue;
        pair.second->Destroy();
        ++gone;
    }
    EXPECT_EQ(gone, 2);
    factory_.Update();
    for (int frame = 0; frame < 3; ++frame) level.Update();
    level.Free();
}

}  // namespace
}  // namespace Vantorin
