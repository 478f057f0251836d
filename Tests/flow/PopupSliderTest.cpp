/*
 * Checks update by update how an animated pop-up pulses, fades and leaves the logic's list, and
 * how a slider knob's position becomes a stop number. Both fixtures write small object and
 * component files into the test folder and build real objects from them, so sizes and tracks are
 * chosen per case. The pop-up tests either step a pop-up they own and delete themselves, or hand
 * it to the logic, whose updates then remove it. The slider tests write the knob's position
 * straight into its transform and read back the position and index after one update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "combat/CombatFixture.h"
#include "combat/Player.h"
#include "core/Transform.h"
#include "flow/AnimatedPopup.h"
#include "flow/Slider.h"
#include "input/Controller.h"
#include "input/GameControl.h"

namespace Vantorin {
namespace {

class PopupTest : public CombatFixture {
protected:
    // A pop-up object whose sprite is width x height.
    AnimatedPopup* Popup(float width, float height, const Vector3& at = Vector3()) {
        // The counter gives each call its own file names, so pop-ups of different sizes in one
        // test don't overwrite each other's files.
        const std::string name = "Pop" + std::to_string(++files_);
        folder_.Write("Objects/" + name + ".kvd",
                      "Transform " + name + ".kvd\nSprite " + name + ".kvd\n");
        folder_.Write("Components/Transforms/" + name + ".kvd",
                      "[Position] 0 , 0 , 0\n[Rotation] 0 , 0 , 0\n");
        // The third line of the sprite file is the colour; its last 1 is the full opacity that the
        // fading test starts from.
        folder_.Write("Components/Sprites/" + name + ".kvd", "newplanet\n" + std::to_string(width) +
                                                                 " , " + std::to_string(height) +
                                                                 "\n1 , 1 , 1 , 1\n0\n");
        return new AnimatedPopup("Objects/" + name + ".kvd", at);
    }
    // The cast gives null if the object has no sprite, and the callers use the result unchecked.
    static Sprite* SpriteOf(const AnimatedPopup& popup) {
        return dynamic_cast<Sprite*>(popup.GetObject()->GetComponent("Sprite"));
    }

    int files_ = 0;
};

TEST_F(PopupTest, ItIsMadeAtItsPlaceAndPulsesBetweenTheTwoWidthsKeepingTheDifference) {
    struct Case {
        float width, height;
        int shrinkSteps;  // updates until the turn at 124
    };
    // Each update moves the width by 0.5, and the turn takes one update more than the way there:
    // from 128 it is 4 / 0.5 = 8 steps and the 9th turns, from 130 it is 12 and the 13th turns,
    // and at 124 the first update turns at once.
    const Case cases[] = {{128, 128, 9}, {130, 40, 13}, {124, 10, 1}};
    for (const Case& c : cases) {
        AnimatedPopup* popup = Popup(c.width, c.height, Vector3(5, 6, 7));
        EXPECT_EQ(popup->GetObject()->GetComponent<Transform>()->position_, Vector3(5, 6, 7));
        EXPECT_EQ(popup->baseWidth_, c.width);
        EXPECT_EQ(popup->baseHeight_, c.height);
        Sprite* sprite = SpriteOf(*popup);
        // The pulse advances per update, not per second, so a zero time step moves it without
        // using up the lifetime; fading_ is therefore still false at the end.
        for (int i = 0; i < c.shrinkSteps; ++i) popup->Update(0.0f);
        EXPECT_TRUE(popup->growing_) << c.width;
        EXPECT_FLOAT_EQ(sprite->size_.x, 124.0f);
        // The height changes by the same amount as the width, not in proportion: 130 by 40 shrinks
        // to 124 by 34 and grows to 132 by 42, a difference of 90 throughout.
        EXPECT_FLOAT_EQ(sprite->size_.y, c.height - (c.width - 124.0f));
        // 16 steps of 0.5 up to 132, the 17th turns there.
        for (int i = 0; i < 16; ++i) popup->Update(0.0f);
        EXPECT_TRUE(popup->growing_);
        popup->Update(0.0f);
        EXPECT_FALSE(popup->growing_);
        EXPECT_FLOAT_EQ(sprite->size_.x, 132.0f);
        EXPECT_FLOAT_EQ(sprite->size_.y, (132.0f - c.width) + c.height);
        EXPECT_FLOAT_EQ(sprite->size_.x - sprite->size_.y, c.width - c.height);
        EXPECT_FALSE(popup->fading_);
        // This pop-up was never added to the logic's list, so the test has to delete it.
        delete popup;
    }
}

TEST_F(PopupTest, AfterItsLifetimeItFadesOutInTwentyUpdatesAndIsDeletedWithItsObject) {
    logic_->AddPopup(Popup(128, 128));
    AnimatedPopup* popup = logic_->GetPopups().front();
    // The id is kept because the pop-up can't be asked for it once the list has dropped it.
    const uint32_t id = popup->GetObject().GetId();
    Sprite* sprite = SpriteOf(*popup);
    logic_->UpdatePopups(2.0f);
    // The time adds up to 2.9 s here, just short of the 3 s at which fading starts.
    logic_->UpdatePopups(0.9f);
    EXPECT_FALSE(popup->fading_);
    EXPECT_EQ(sprite->color_.w, 1.0f);
    logic_->UpdatePopups(0.1f);  // 3 s: the first fading step
    EXPECT_TRUE(popup->fading_);
    // The update above was fading step 1, so these 18 make 19; zero time steps show that the fade
    // also counts updates.
    for (int i = 2; i < 20; ++i) logic_->UpdatePopups(0.0f);
    ASSERT_EQ(logic_->GetPopups().size(), 1u) << "still there after 19 fading steps";
    EXPECT_GT(sprite->color_.w, 0.0f);
    logic_->UpdatePopups(0.0f);
    EXPECT_TRUE(logic_->GetPopups().empty());
    // The object is expected to be gone only after the factory has updated, so the lookup by id
    // comes after this.
    factory_.Update();
    EXPECT_EQ(factory_.Find(id), nullptr);
}

TEST_F(PopupTest, APopupWhoseObjectIsGoneFinishesQuietlyAndTheOthersKeepTheirOrder) {
    AssertRecorder recorder;
    AnimatedPopup* first = Popup(128, 128);
    AnimatedPopup* gone = Popup(128, 128);
    AnimatedPopup* last = Popup(128, 128);
    for (AnimatedPopup* popup : {first, gone, last}) logic_->AddPopup(popup);
    // The object goes while its pop-up is still listed; the next update must drop that pop-up
    // without an assert and without reordering its neighbours.
    Kill(gone->GetObject().Get());
    logic_->UpdatePopups(0.016f);
    EXPECT_EQ(logic_->GetPopups(), (std::vector<AnimatedPopup*>{first, last}));
    EXPECT_EQ(recorder.Count(), 0u);

    // Both ids are read before the list is cleared, while the pop-ups can still be asked for their
    // objects.
    const uint32_t ids[] = {first->GetObject().GetId(), last->GetObject().GetId()};
    logic_->ClearPopups();
    EXPECT_TRUE(logic_->GetPopups().empty());
    factory_.Update();
    for (uint32_t id : ids) EXPECT_EQ(factory_.Find(id), nullptr) << id;
    EXPECT_EQ(recorder.Count(), 0u);
}

// Builds knobs from files with a chosen track length and stop count; the position in the transform
// file is the middle of the track.
class SliderTest : public CombatFixture {
protected:
    // A knob at x = 0 on a track of `length` with `stops` stops.
    Slider* Knob(float length, int stops) {
        const std::string name = "Knob" + std::to_string(++files_);
        folder_.Write("Objects/" + name + ".kvd",
                      "Transform " + name + ".kvd\nSlider " + name + ".kvd\n");
        folder_.Write("Components/Transforms/" + name + ".kvd",
                      "[Position] 0 , 7 , 3\n[Rotation] 0 , 0 , 0\n");
        folder_.Write("Components/Sliders/" + name + ".kvd",
                      "[MaxDistance] " + std::to_string(length) + "\n[Intervals] " +
                          std::to_string(stops) + "\n");
        return Make("Objects/" + name + ".kvd")->GetComponent<Slider>();
    }

    int files_ = 0;
};

TEST_F(SliderTest, TheKnobSnapsToTheNearestStopUnlessHeldAndStaysOnTheTrack) {
    Controller* controller = Make("Objects/Hero.kvd")->GetComponent<Player>()->GetController();
    struct Case {
        float x;
        bool held;
        float expectedX;
        int index;
    };
    // With the left end at -1 and stops 0.5 apart, the index is the distance from the left end in
    // intervals, rounded: 0.3 gives 1.3 / 0.5 = 2.6, so stop 3 at 0.5. A held knob gets the same
    // index but stays at 0.3. Beyond the ends both are clamped, so 1.4 becomes 1 and stop 4.
    const Case cases[] = {
        {0.3f, false, 0.5f, 3},   {0.2f, false, 0.0f, 2},   {0.0f, false, 0.0f, 2},
        {-1.0f, false, -1.0f, 0}, {1.0f, false, 1.0f, 4},   {0.3f, true, 0.3f, 3},
        {-0.6f, true, -0.6f, 1},  {1.4f, true, 1.0f, 4},    {-3.0f, true, -1.0f, 0},
        {1.4f, false, 1.0f, 4},   {-3.0f, false, -1.0f, 0},
    };
    Slider* slider = Knob(2.0f, 5);
    EXPECT_EQ(slider->leftEnd_, Vector3(-1, 7, 3));
    EXPECT_EQ(slider->rightEnd_, Vector3(1, 7, 3));
    // Five stops leave four gaps, so the interval is 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(slider->intervalLength_, 0.5f);
    for (const Case& c : cases) {
        // The select control decides whether the knob counts as held, so it is set before each
        // update.
        controller->SetControl(GameControl::Select, c.held ? 1.0f : 0.0f);
        slider->transform_->position_.x = c.x;
        slider->Update();
        EXPECT_FLOAT_EQ(slider->transform_->position_.x, c.expectedX) << c.x << " " << c.held;
        EXPECT_EQ(slider->index_, c.index) << c.x << " " << c.held;
        EXPECT_EQ(slider->transform_->position_.y, 7.0f);
        EXPECT_EQ(slider->transform_->position_.z, 3.0f);
    }
}

TEST_F(SliderTest, ATrackOfOneStopOrNoLengthKeepsOneStopAtItsLeftEnd) {
    // No player either: the knob is never held.
    struct Case {
        float length;
        int stops;
    };
    // One stop leaves no gaps to divide the length by, and no length makes the interval zero;
    // counts of 0 and -3 must act like one stop. The finite check below catches a division by
    // zero.
    const Case cases[] = {{2.0f, 1}, {2.0f, 0}, {2.0f, -3}, {0.0f, 5}};
    for (const Case& c : cases) {
        Slider* slider = Knob(c.length, c.stops);
        // The second position is the left end itself, where the distance is zero as well.
        for (float x : {-5.0f, -0.5f * c.length, 0.0f, 0.4f, 5.0f}) {
            slider->transform_->position_.x = x;
            slider->Update();
            EXPECT_EQ(slider->index_, 0) << c.length << " " << c.stops << " " << x;
            EXPECT_FLOAT_EQ(slider->transform_->position_.x, -0.5f * c.length) << x;
            EXPECT_TRUE(std::isfinite(slider->intervalLength_));
        }
    }
}

}  // namespace
}  // namespace Vantorin
