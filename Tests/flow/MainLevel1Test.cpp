#include <gtest/gtest.h>

#include "ShippedLevelFixture.h"
#include "combat/Player.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "input/Controller.h"
#include "rendering/Sprite.h"
#include "sound/Sound.h"
#include "world/ViewCircle.h"

namespace Vantorin {
namespace {

// The main level over the shipped data files, without a renderer.
class MainLevel1Test : public ShippedLevelFixture {
protected:
    MainLevel1Test() { factory_.AddCreator<Sprite>(); }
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
    const Player* player = logic_.GetFirstPlayer();
    ASSERT_NE(player, nullptr);
    const ViewCircle* circle = player->GetOwner()->GetComponent<ViewCircle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_GT(circle->viewSize_, 128.0f);
    ASSERT_EQ(logic_.GetViewCircles().size(), 1u);

    WorldGrid& grid = level.GetWorldGrid();
    logic_.GetViewCircles()[0]->cell_ = grid.FindOrCreateCell(Vector3(300, 0, 0), true);
    ASSERT_GT(grid.GetCellCount(), 1);
    level.Free();
    EXPECT_TRUE(factory_.GetObjects().empty());
    EXPECT_TRUE(logic_.GetViewCircles().empty());
    EXPECT_EQ(logic_.GetFirstPlayer(), nullptr);
    EXPECT_EQ(grid.GetCellCount(), 1);
    EXPECT_TRUE(grid.GetCells().empty());
}

TEST_F(MainLevel1Test, TheExplorerFliesByItsLeftStick) {
    MainLevel1& level = logic_.GetMainLevel1();
    level.Initialize();
    Player* player = logic_.GetFirstPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetController(), nullptr);
    Transform* transform = player->GetOwner()->GetComponent<Transform>();
    const Vector3 start = transform->position_;
    level.Explore(0.5f);
    EXPECT_EQ(transform->position_, start);
    player->GetController()->SetControl(Controller::LeftStickRight, 1.0f);
    player->GetController()->SetControl(Controller::LeftStickUp, 1.0f);
    level.Explore(0.5f);
    EXPECT_GT(transform->position_.x, start.x + 100.0f);
    EXPECT_FLOAT_EQ(transform->position_.y - start.y, transform->position_.x - start.x);
    EXPECT_EQ(transform->position_.z, start.z);
    player->GetController()->SetControl(Controller::LeftStickRight, 0.0f);
    player->GetController()->SetControl(Controller::LeftStickLeft, 1.0f);
    const float x = transform->position_.x;
    level.Explore(0.5f);
    EXPECT_FLOAT_EQ(transform->position_.x, x - (x - start.x));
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

}  // namespace
}  // namespace Vantorin
