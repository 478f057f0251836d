/*
 * Checks that a click of the cursor switches a stop light's state and its model's texture, while a
 * resting cursor, or another object touching it during a press, changes neither.
 */
#include <gtest/gtest.h>

#include <string>

#include "WaysideFixture.h"
#include "input/GameControl.h"
#include "world/StopLight.h"

namespace Vantorin {
namespace {

class StopLightTest : public WaysideFixture {};

TEST_F(StopLightTest, ClicksOfTheCursorToggleItAndNothingElseDoes) {
    GameObject* object = Make("Objects/StopLight.kvd", Vector3());
    StopLight* light = object->GetComponent<StopLight>();
    Model* model = object->GetComponent<Model>();
    ASSERT_NE(light, nullptr);
    // The light starts in state 0 but keeps this texture until the first click.
    const std::string dataTexture = model->textureName_;
    GameObject* house = Make("Objects/Housing.kvd", Vector3(0.0f, -300.0f, 0.0f));

    // A resting cursor, or a click while something else touches it: nothing.
    Touch(object, cursor_);
    Press(GameControl::Select);
    Touch(object, house);
    Lift(GameControl::Select);
    EXPECT_EQ(light->GetState(), 0);
    EXPECT_EQ(model->textureName_, dataTexture);

    const char* expected[] = {"stopLightRed", "stopLightGreen", "stopLightRed"};
    for (int click = 0; click < 3; ++click) {
        Click(object, cursor_);
        // The three clicks give states 1, 0 and 1, with red for 1 and green for 0.
        EXPECT_EQ(light->GetState(), (click + 1) % 2);
        EXPECT_EQ(model->textureName_, expected[click]);
    }
}

}  // namespace
}  // namespace Vantorin
