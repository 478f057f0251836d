/*
 * Tests a cursor object that selects and follows other objects, and a mouse that drives it.
 * Contacts are not simulated: the tests send collision messages by hand, and a click takes effect
 * in two places. Select and Follow presses act when a contact message arrives, at the cursor for
 * Select and at the touched object for Follow, while a Release press acts in the selector's Step.
 * So a test sets the controller first, then sends the message or steps. The selection shows in the
 * selector's handle and in the endless glow of the selected object's model.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CombatFixture.h"
#include "combat/Followable.h"
#include "combat/Player.h"
#include "combat/Selector.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "physics/PhysicsWorld.h"
#include "physics/Shape.h"
#include "rendering/Model.h"

namespace Vantorin {
namespace {

// A cursor, objects it can touch, and a first player whose controller the
// test presses.
class SelectorTest : public CombatFixture {
protected:
    SelectorTest() {
        factory_.AddCreator<Model>();
        // An object file names a component type and a file per line, and the file is looked up in
        // the folder of that type, so "Body Cursor.kvd" leads to Components/Bodys/Cursor.kvd.
        folder_.Write("Components/Transforms/At.kvd", "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0");
        folder_.Write("Components/Bodys/Cursor.kvd",
                      "[Mass] 1 [Restitution] 1 [Friction] 0 [Resistance] 1 [IsRigid] 1 "
                      "[IsPassable] 1 [Attenuate] 0 [ID] 0 [ShapeType] SPHERE [Radius] 4");
        folder_.Write("Components/Selectors/Cursor.kvd", "");
        folder_.Write("Components/Followables/Target.kvd", "");
        folder_.Write("Components/Models/Target.kvd",
                      "[ModelName] Crate [TextureName] rock [Size] 1 1 1 [Color] 1 , 1 , 1 , 1 "
                      "[GlowColor] 3 , 3 , 3 , 1 [GlowFrequency] 2 [Deformable] 0");
        folder_.Write("Objects/Cursor.kvd",
                      "Transform At.kvd\nBody Cursor.kvd\nSelector Cursor.kvd\n");
        folder_.Write("Objects/Target.kvd",
                      "Transform At.kvd\nModel Target.kvd\nFollowable Target.kvd\n");
        // Same transform and model as Target, without Followable, so a different outcome can only
        // come from that component.
        folder_.Write("Objects/Rock.kvd", "Transform At.kvd\nModel Target.kvd\n");
        // The world exists before the cursor, whose Body is made next.
        physics_ = std::make_unique<PhysicsWorld>();
        cursor_ = Make("Objects/Cursor.kvd");
        selector_ = cursor_->GetComponent<Selector>();
    }
    // Destroys the objects while physics_ still exists, since members go only after this body has
    // run.
    ~SelectorTest() override { factory_.DestroyAll(); }
    // Kept out of the constructor so that a test can also run with no player at all.
    Controller* AddPlayer() {
        player_ = Make("Objects/Hero.kvd")->GetComponent<Player>();
        return player_->GetController();
    }
    // One frame of the controller with `control` at `value`.
    static void Press(Controller* controller, int control, float value = 1.0f) {
        // A press is a change, not a level: a second call with 1 counts as held, so a new click
        // needs a call with 0 in between.
        controller->SetControl(control, value);
        controller->StepFrame();
    }
    // The physics step's message to `to` about touching `other`.
    static void Touch(GameObject* to, GameObject* other) {
        CollisionMessage message;
        // The receiver comes first and the object it touched second, so swapping the arguments
        // tests the other side of the contact.
        message.handles_[0] = to->GetHandle();
        message.handles_[1] = other->GetHandle();
        to->SendMessage(&message);
    }
    static bool Glows(GameObject* object) { return object->GetComponent<Model>()->endlessGlow_; }

    std::unique_ptr<PhysicsWorld> physics_;
    GameObject* cursor_ = nullptr;
    Selector* selector_ = nullptr;
    // Null until AddPlayer is called.
    Player* player_ = nullptr;
};

TEST_F(SelectorTest, ALeftClickSelectsTheFollowableObjectsTouchedAndTheLastStays) {
    Controller* controller = AddPlayer();
    ASSERT_NE(controller, nullptr);
    GameObject* a = Make("Objects/Target.kvd");
    GameObject* b = Make("Objects/Target.kvd");
    GameObject* rock = Make("Objects/Rock.kvd");

    // Touching without a click, and a message of another kind, select nothing.
    Touch(cursor_, a);
    // Sent to the cursor to show that the message's type is checked before it is treated as a
    // contact.
    Message other(MessageType::TransportEvent);
    cursor_->SendMessage(&other);
    EXPECT_FALSE(selector_->selected_.IsValid());

    Press(controller, GameControl::Select);
    Touch(cursor_, a);
    EXPECT_EQ(selector_->selected_.GetId(), a->GetId());
    // No controller frame has passed since the press, so the same click still counts and the later
    // contact replaces the earlier one, taking the glow from a.
    Touch(cursor_, b);
    EXPECT_EQ(selector_->selected_.GetId(), b->GetId());
    EXPECT_FALSE(Glows(a));
    EXPECT_TRUE(Glows(b));
    // An object without Followable keeps the selection.
    Touch(cursor_, rock);
    EXPECT_EQ(selector_->selected_.GetId(), b->GetId());
    EXPECT_FALSE(Glows(rock));

    // Held down, the button selects nothing more.
    Press(controller, GameControl::Select);
    Touch(cursor_, a);
    EXPECT_EQ(selector_->selected_.GetId(), b->GetId());
}

TEST_F(SelectorTest, ARightClickClearsTheSelectionTouchingNothing) {
    Controller* controller = AddPlayer();
    GameObject* a = Make("Objects/Target.kvd");
    // Selecting directly needs neither a click nor a contact, which leaves only the clearing to
    // test.
    selector_->Select(a->GetHandle());
    EXPECT_TRUE(Glows(a));
    selector_->Step(Vector3(), 0.0f);
    EXPECT_EQ(selector_->selected_.GetId(), a->GetId());

    Press(controller, GameControl::Release);
    selector_->Step(Vector3(), 0.0f);
    EXPECT_FALSE(selector_->selected_.IsValid());
    // An id of 0 shows that the handle was reset; being invalid alone would also fit a handle
    // whose object is gone.
    EXPECT_EQ(selector_->selected_.GetId(), 0u);
    EXPECT_FALSE(Glows(a));
    // A selected object destroyed meanwhile is cleared just the same.
    selector_->Select(a->GetHandle());
    Kill(a);
    // Lets the button up first, as it is still down from the click above.
    Press(controller, GameControl::Release, 0.0f);
    Press(controller, GameControl::Release);
    selector_->Step(Vector3(), 0.0f);
    EXPECT_EQ(selector_->selected_.GetId(), 0u);
}

// A right click in the pause menu is not one on the world: the selection
// stays, and the same click in play clears it.
TEST_F(SelectorTest, ARightClickInAPausedMatchKeepsTheSelection) {
    Controller* controller = AddPlayer();
    GameObject* a = Make("Objects/Target.kvd");
    selector_->Select(a->GetHandle());
    logic_->SetPaused(true);
    Press(controller, GameControl::Release);
    selector_->Step(Vector3(), 0.0f);
    EXPECT_EQ(selector_->selected_.GetId(), a->GetId());
    EXPECT_TRUE(Glows(a));

    logic_->SetPaused(false);
    // The button went down during the pause, so it must come up before it can click again.
    Press(controller, GameControl::Release, 0.0f);
    Press(controller, GameControl::Release);
    selector_->Step(Vector3(), 0.0f);
    EXPECT_FALSE(selector_->selected_.IsValid());
}

TEST_F(SelectorTest, WithoutAPlayerClicksAreIgnored) {
    GameObject* a = Make("Objects/Target.kvd");
    Touch(cursor_, a);
    EXPECT_FALSE(selector_->selected_.IsValid());
    selector_->Select(a->GetHandle());
    // With no controller to ask, the step still runs and keeps the selection.
    selector_->Step(Vector3(5, 5, 0), 0.0f);
    EXPECT_EQ(selector_->selected_.GetId(), a->GetId());
}

TEST_F(SelectorTest, TheCursorFollowsAMovingMouseUnlessPaused) {
    Body* body = cursor_->GetComponent<Body>();
    struct Case {
        Vector3 mouse;
        float rayZ;
        bool paused;
        Vector3 expected;
        float size;
    };
    // The sizes grow evenly with the distance of rayZ below 0: 3.88 at 0 plus 0.00222 per unit, so
    // -500 gives 3.88 + 1.11 = 4.99 and -2000 gives 3.88 + 4.44 = 8.32. The paused row keeps the
    // 3.88 of the row before. The last row repeats the paused row's mouse and still moves the
    // body, so a paused step must not record the mouse as seen.
    const Case cases[] = {
        {Vector3(10, 20, 0), -500.0f, false, Vector3(10, 20, 0), 4.99f},
        // A still mouse: the body stays where physics moved it.
        {Vector3(10, 20, 0), -500.0f, false, Vector3(99, 99, -70), 4.99f},
        {Vector3(-30, 5, 0), 0.0f, false, Vector3(-30, 5, 0), 3.88f},
        {Vector3(-30, 6, 0), -2000.0f, true, Vector3(99, 99, -70), 3.88f},
        {Vector3(-30, 6, 0), -2000.0f, false, Vector3(-30, 6, 0), 8.32f},
    };
    for (const Case& c : cases) {
        // Puts the body somewhere no row's mouse is, so a step that leaves it alone can be told
        // from one that moves it.
        body->SetPosition(Vector3(99, 99, -70));
        logic_->SetPaused(c.paused);
        selector_->Step(c.mouse, c.rayZ);
        EXPECT_EQ(body->position_, c.expected) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(body->fixedZ_, Selector::kCursorZ);
        EXPECT_NEAR(body->GetShape()->GetSize(0), c.size, 1e-4f);
        EXPECT_NEAR(body->GetShape()->GetSize(1), c.size, 1e-4f);
    }
    logic_->SetPaused(false);
}

TEST_F(SelectorTest, TheFollowControlOnAFollowableTouchedByTheCursorFollowsIt) {
    Controller* controller = AddPlayer();
    GameObject* target = Make("Objects/Target.kvd");
    GameObject* rock = Make("Objects/Rock.kvd");

    Touch(target, cursor_);  // no press yet
    EXPECT_FALSE(player_->following_);
    Press(controller, GameControl::Follow);
    // The press outlasts this contact, so the cursor's touch below works without another one.
    Touch(target, rock);  // touched by something that is not a cursor
    EXPECT_FALSE(player_->following_);
    Touch(target, cursor_);
    EXPECT_TRUE(player_->following_);
    EXPECT_EQ(player_->followed_.GetId(), target->GetId());
}

}  // namespace
}  // namespace Vantorin
