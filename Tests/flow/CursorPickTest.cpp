#include <gtest/gtest.h>

#include "FrontScreenFixture.h"
#include "OfflineNetwork.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "core/KeyCodes.h"
#include "core/WindowMessages.h"
#include "flow/EconomyScreen.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Resource.h"

namespace Vantorin {
namespace {

// The Economy screen played through the window's input alone: the pointer
// moved over a waiting building, the mouse button and the space bar, with
// physics reporting the cursor's contacts.
class CursorPickTest : public FrontScreenFixture {
protected:
    CursorPickTest() { screen_.Initialize(); }
    ~CursorPickTest() override {
        screen_.Free();
        factory_->DestroyAll();
        offline_.Stop();
    }

    PlayerHud& Hud() { return *logic_->GetFirstPlayer()->GetOwner()->GetComponent<PlayerHud>(); }
    void Click() {
        MouseButton down(MouseButton::Left, MouseButton::Pressed);
        input_->HandleMessage(&down);
        RunFrames(2);
        MouseButton up(MouseButton::Left, MouseButton::Released);
        input_->HandleMessage(&up);
        RunFrames(2);
    }

    OfflineNetwork offline_;
    EconomyScreen screen_;
};

// The cursor is drawn in front of the planets, far from the waiting
// buildings' depth, yet a click on one lifts it.
TEST_F(CursorPickTest, AClickOnAWaitingBuildingLiftsIt) {
    RunFrames(3);
    ASSERT_FALSE(Hud().GetItems().empty());
    GameObject* building = Hud().GetItems().back().Get();
    ASSERT_NE(building, nullptr);
    const Vector3 at = building->GetComponent<Transform>()->position_;
    EXPECT_FLOAT_EQ(at.z, PlayerHud::kWaitingDepth);
    const auto [x, y] = PixelOf(at);
    MoveMouse(x, y);
    RunFrames(3);
    EXPECT_FALSE(ResourceOf(building)->IsHeld());
    Click();
    EXPECT_TRUE(ResourceOf(building)->IsHeld());
    EXPECT_EQ(logic_->GetEconomy().GetResourcesOnMouse(), 1);
}

TEST_F(CursorPickTest, SpaceLiftsTheOldestWaitingBuildingOntoTheCursor) {
    RunFrames(3);
    ASSERT_GE(Hud().GetItems().size(), 2u);
    GameObject* oldest = Hud().GetItems().front().Get();
    GameObject* next = Hud().GetItems()[1].Get();
    Key(KeyCode::Space, true);
    RunFrames(3);
    Key(KeyCode::Space, false);
    RunFrames(1);
    EXPECT_TRUE(ResourceOf(oldest)->IsHeld());
    EXPECT_FALSE(ResourceOf(next)->IsHeld());
    EXPECT_EQ(Hud().GetItems().front().Get(), next);
}

}  // namespace
}  // namespace Vantorin
