#include <gtest/gtest.h>

#include "WaysideFixture.h"
#include "input/GameControl.h"
#include "world/Bridge.h"

namespace Vantorin {
namespace {

class HeldResourcePauseTest : public WaysideFixture {
protected:
    // One frame of the object with the release control going down in it.
    void ReleaseClick(GameObject* object) {
        Press(GameControl::Release);
        object->Update();
        Lift(GameControl::Release);
    }
};

// The release control pressed in the pause menu leaves what is carried on
// the mouse, whether its release is routed (a house) or local (a bridge);
// the same click in play lets it go.
TEST_F(HeldResourcePauseTest, TheReleaseControlInAPausedMatchLeavesTheResourceHeld) {
    struct Case {
        const char* file;
        bool bridge;
    };
    const Case cases[] = {{"Objects/Housing.kvd", false}, {"Objects/Bridge.kvd", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GameObject* object = Make(c.file, Vector3(0.0f, -400.0f, 0.0f));
        Resource* resource = ResourceIn(object);
        ASSERT_NE(resource, nullptr);
        if (c.bridge)
            ASSERT_TRUE(object->GetComponent<Bridge>()->Lift());
        else
            Select(object);
        ASSERT_TRUE(resource->IsHeld());

        logic_->SetPaused(true);
        ReleaseClick(object);
        EXPECT_TRUE(resource->IsHeld());
        EXPECT_EQ(Economy().GetResourcesOnMouse(), 1);

        logic_->SetPaused(false);
        ReleaseClick(object);
        EXPECT_FALSE(resource->IsHeld());
        EXPECT_EQ(Economy().GetResourcesOnMouse(), 0);
        Restart();
    }
}

}  // namespace
}  // namespace Vantorin
