#include <gtest/gtest.h>

#include <cmath>

#include "AssertRecorder.h"
#include "ShippedLevelFixture.h"
#include "combat/Health.h"
#include "combat/Selector.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "flow/SelectionScreen.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "rendering/Model.h"

namespace Vantorin {
namespace {

// The screen over the shipped data files, without a renderer.
class SelectionScreenTest : public ShippedLevelFixture {
protected:
    static bool Glows(GameObject* object) { return object->GetComponent<Model>()->endlessGlow_; }

    SelectionScreen screen_;
};

TEST_F(SelectionScreenTest, SelectsHitsAndBringsBackDestroyedTargets) {
    AssertRecorder recorder;
    screen_.Initialize();
    EXPECT_EQ(recorder.Count(), 0u);
    ASSERT_TRUE(screen_.GetCursor().IsValid());
    ASSERT_EQ(screen_.GetTargets().size(), 4u);
    EXPECT_EQ(logic_.GetWorld().GetSpawnPoints().GetAll().size(), 3u);
    EXPECT_EQ(logic_.GetCombat().GetPlayers().size(), 1u);
    EXPECT_NE(logic_.GetCombat().GetFirstPlayerController(), nullptr);
    EXPECT_EQ(logic_.GetWorld().GetViewCircles().size(), 1u);
    Selector* selector = screen_.GetCursor()->GetComponent<Selector>();

    screen_.Step(0.4f);
    EXPECT_FALSE(selector->selected_.IsValid());
    screen_.Step(0.2f);
    GameObject* first = screen_.GetTargets()[0].Get();
    EXPECT_EQ(selector->selected_.GetId(), first->GetId());
    EXPECT_TRUE(Glows(first));

    // A hit a second: the five-point crates go after five.
    const uint32_t doomed = screen_.GetTargets()[2].GetId();
    for (int second = 0; second < 5; ++second) {
        screen_.Step(1.0f);
        // The frame's own health steps, one second long.
        for (const Handle<GameObject>& target : screen_.GetTargets())
            target->GetComponent<Health>()->Step(1.0f);
        factory_.Update();
    }
    EXPECT_EQ(factory_.Find(doomed), nullptr);
    EXPECT_GT(screen_.GetTargets()[1]->GetComponent<Health>()->health_, 0);
    screen_.Step(0.0f);
    GameObject* back = screen_.GetTargets()[2].Get();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->GetId(), doomed);
    // At one of the spawn points, all of which lie 140 above or below the row.
    EXPECT_EQ(std::fabs(back->GetComponent<Transform>()->position_.y), 140.0f);
    EXPECT_EQ(recorder.Count(), 0u);

    screen_.Free();
    EXPECT_TRUE(factory_.GetObjects().empty());
    EXPECT_TRUE(logic_.GetWorld().GetSpawnPoints().GetAll().empty());
    EXPECT_TRUE(logic_.GetCombat().GetPlayers().empty());
    EXPECT_TRUE(logic_.GetWorld().GetViewCircles().empty());
}

TEST_F(SelectionScreenTest, AClickOverACrateSelectsItThroughThePhysicsStep) {
    screen_.Initialize();
    Selector* selector = screen_.GetCursor()->GetComponent<Selector>();
    Controller* controller = logic_.GetCombat().GetFirstPlayerController();
    ASSERT_NE(controller, nullptr);
    GameObject* crate = screen_.GetTargets()[1].Get();

    // The cursor over the crate, the left button going down in this frame.
    selector->Step(Vector3(-80, 10, 0), -1500.0f);
    controller->SetControl(GameControl::Select, 1.0f);
    controller->StepFrame();
    physics_.Step(0.0f);
    EXPECT_EQ(selector->selected_.GetId(), crate->GetId());
    EXPECT_TRUE(Glows(crate));

    // Away from every crate a click selects nothing new; the right button clears.
    controller->SetControl(GameControl::Select, 0.0f);
    controller->StepFrame();
    selector->Step(Vector3(0, 300, 0), -1500.0f);
    controller->SetControl(GameControl::Select, 1.0f);
    controller->StepFrame();
    physics_.Step(0.0f);
    EXPECT_EQ(selector->selected_.GetId(), crate->GetId());
    controller->SetControl(GameControl::Release, 1.0f);
    controller->StepFrame();
    selector->Step(Vector3(0, 300, 0), -1500.0f);
    EXPECT_FALSE(selector->selected_.IsValid());
    EXPECT_FALSE(Glows(crate));
}

}  // namespace
}  // namespace Vantorin
