#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontScreenFixture.h"
#include "core/Core.h"
#include "core/GameObject.h"
#include "core/KeyCodes.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "flow/LevelEditor.h"
#include "flow/MainLevel1.h"
#include "flow/MainMenu.h"
#include "flow/MenuSelector.h"
#include "flow/MenuState/CreditsState.h"
#include "flow/MenuState/MainMenu.h"
#include "rendering/Camera.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// The main menu as the game runs it: the pointer reaches the items through
// the mouse ray and the selector's line in the physics world, keys through
// the selector's controller.
class MainMenuTest : public FrontScreenFixture {
protected:
    MainMenuTest() {
        sound_.LoadAll();
        logic_->PushState(&logic_->GetMainMenu());
        for (const auto& entry : factory_.GetObjects())
            if (entry.second->GetComponent<MenuSelector>() != nullptr)
                machine_ = entry.second->GetComponent<StateMachine>();
        // A frame drawn, so the mouse ray sees through the menu's camera.
        RunFrames(2);
    }

    MenuState::MainMenu& Menu() const {
        return *static_cast<MenuState::MainMenu*>(machine_->GetState(0));
    }
    Text* ItemText(int index) const { return Menu().items_[index].Get()->GetComponent<Text>(); }
    bool IsWhite(int index) const { return ItemText(index)->color_ == Vector4(1, 1, 1, 1); }
    // Points at the middle of an item.
    void PointAt(int index) {
        const auto pixel =
            PixelOf(Menu().items_[index].Get()->GetComponent<Transform>()->position_);
        MoveMouse(pixel.first, pixel.second);
    }
    // Presses and releases a key over two frames.
    void Tap(uint8_t key) {
        Key(key, true);
        RunFrames(1);
        Key(key, false);
        RunFrames(1);
    }

    // The volume of the menu music's channel.
    float MusicVolume() {
        const SoundEntry* music = sound_.Find(MenuState::MainMenu::kMusic);
        return music != nullptr ? sound_.GetDevice().GetVolume(music->channel_) : -1.0f;
    }

    // Muted: the menu's music plays on a channel whose volume tells the fade.
    Sound sound_{1.0f, 1.0f, AudioOutput::None};
    StateMachine* machine_ = nullptr;
};

// The screen as Initialize leaves it: three items kItemSpacing apart, the menu's
// machine with its three states, the pointer drawn only as the overlay.
TEST_F(MainMenuTest, TheMenuShowsThreeItemsAndAPointerDrawnLast) {
    ASSERT_NE(machine_, nullptr);
    EXPECT_EQ(machine_->GetStateCount(), 3);
    EXPECT_EQ(machine_->GetCurrentState(), 0);
    const char* names[] = {"Start", "Credits", "Exit"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ItemText(i)->GetText(), names[i]);
        EXPECT_TRUE(ItemText(i)->worldSpace_);
        EXPECT_FLOAT_EQ(Menu().items_[i].Get()->GetComponent<Transform>()->position_.y,
                        Menu().items_[0].Get()->GetComponent<Transform>()->position_.y -
                            MenuState::MainMenu::kItemSpacing * float(i));
    }
    MainMenu& menu = logic_->GetMainMenu();
    ASSERT_EQ(graphics_->overlay_, &menu.GetMouse());
    const Sprite* pointer = menu.GetMouse().Get()->GetComponent<Sprite>();
    for (const Sprite& sprite : graphics_->GetSprites()) EXPECT_NE(&sprite, pointer);
}

// The pointer sits 0.1 below the mouse in clip space: at the top edge of the
// window its y is 0.9.
TEST_F(MainMenuTest, ThePointerSitsATenthBelowTheMouse) {
    MoveMouse(0.0f, 0.0f);
    RunFrames(2);
    const Vector3& at =
        logic_->GetMainMenu().GetMouse().Get()->GetComponent<Transform>()->position_;
    EXPECT_FLOAT_EQ(at.x, -1.0f);
    EXPECT_FLOAT_EQ(at.y, 0.9f);
    MoveMouse(float(kWidth) * 0.75f, float(kHeight) * 0.5f);
    RunFrames(2);
    EXPECT_FLOAT_EQ(at.x, 0.5f);
    EXPECT_FLOAT_EQ(at.y, -0.1f);
}

// Over "Credits" the item pulses in green and blue and the others are
// white; off every item nothing is selected and all three are white.
TEST_F(MainMenuTest, TheItemUnderThePointerIsSelectedAndPulses) {
    PointAt(1);
    // The line follows the ray at the end of the frame that saw the move and
    // touches the item at the next physics step.
    RunFrames(2);
    bool pulsed = false;
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(Menu().selected_, 1) << frame;
        EXPECT_TRUE(IsWhite(0));
        EXPECT_TRUE(IsWhite(2));
        const Vector4& colour = ItemText(1)->color_;
        EXPECT_EQ(colour.x, 1.0f);
        EXPECT_EQ(colour.y, colour.z);
        EXPECT_GE(colour.y, 0.2f);
        pulsed = pulsed || colour.y < 0.9f;
        RunFrames(1);
    }
    EXPECT_TRUE(pulsed);
    MoveMouse(2.0f, 2.0f);
    RunFrames(3);
    EXPECT_EQ(Menu().selected_, MenuState::MainMenu::kNoItem);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsWhite(i)) << i;
}

// Up and Down move the selection round the three items, once a press: from
// no selection Down selects "Credits", Up then "Start", Up again "Exit".
TEST_F(MainMenuTest, UpAndDownMoveTheSelectionOnceAPress) {
    MoveMouse(2.0f, 2.0f);
    RunFrames(3);
    ASSERT_EQ(Menu().selected_, MenuState::MainMenu::kNoItem);
    struct Step {
        uint8_t key;
        int selected;
    };
    const Step steps[] = {{KeyCode::Down, 1},
                          {KeyCode::Up, 0},
                          {KeyCode::Up, 2},
                          {KeyCode::Down, 0},
                          {KeyCode::Down, 1}};
    for (const Step& step : steps) {
        Tap(step.key);
        RunFrames(2);
        EXPECT_EQ(Menu().selected_, step.selected) << int(step.key);
    }
    // Held for half a second: one move.
    Key(KeyCode::Down, true);
    RunFrames(30);
    EXPECT_EQ(Menu().selected_, 2);
    Key(KeyCode::Down, false);
    RunFrames(2);
    EXPECT_EQ(Menu().selected_, 2);
}

// A choice made by the keys holds while the camera moves (the developer
// arrows, which share the menu's, move it and with it the mouse ray's
// origin) and ends when the pointer moves.
TEST_F(MainMenuTest, AKeysChoiceHoldsWhileTheCameraMovesUntilThePointerMoves) {
    MoveMouse(2.0f, 2.0f);
    RunFrames(3);
    ASSERT_EQ(Menu().selected_, MenuState::MainMenu::kNoItem);
    Tap(KeyCode::Down);
    ASSERT_EQ(Menu().selected_, 1);
    Transform* eye = graphics_->GetActiveCamera()->GetTransform();
    for (int frame = 0; frame < 5; ++frame) {
        eye->position_.z -= 0.5f;
        RunFrames(1);
        EXPECT_EQ(Menu().selected_, 1) << frame;
    }
    MoveMouse(3.0f, 3.0f);
    RunFrames(3);
    EXPECT_EQ(Menu().selected_, MenuState::MainMenu::kNoItem);
}

// Enter on "Start" fades the screen to black over 2 s; the main level takes
// over in the frame the cover is opaque.
TEST_F(MainMenuTest, StartFadesIntoTheMainLevel) {
    PointAt(0);
    RunFrames(2);
    ASSERT_EQ(Menu().selected_, 0);
    Key(KeyCode::Return, true);
    Sprite* cover = Menu().blackSprite_;
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->color_.w, 0.0f);
    RunFrames(61);
    EXPECT_TRUE(Menu().startChosen_);
    EXPECT_NEAR(cover->color_.w, 0.5f, 0.02f);
    EXPECT_NEAR(Menu().musicVolume_, 0.5f, 0.02f);
    float alphaBefore = 0.0f;
    const bool changed = Run(120, [&] {
        if (logic_->GetTopState() == &logic_->GetMainLevel1()) return true;
        alphaBefore = cover->color_.w;
        return false;
    });
    ASSERT_TRUE(changed);
    EXPECT_LT(alphaBefore, 1.0f);
    EXPECT_GT(alphaBefore, 0.99f);
    EXPECT_FALSE(logic_->GetMainMenu().GetMouse().IsValid());
    // The level's own cursor is the overlay now.
    EXPECT_EQ(graphics_->overlay_, &logic_->GetMainLevel1().mouseCursor_);
}

// L in the frame before the cover turns opaque: the editor's push is queued
// ahead of the change to the level and runs first, so the editor stands over
// the menu as the change comes. The menu goes with every state over it: the
// level is the one state, and nothing of the menu stays.
TEST_F(MainMenuTest, TheEditorOpenedAsTheFadeEndsGoesWithTheMenu) {
    PointAt(0);
    RunFrames(2);
    Key(KeyCode::Return, true);
    Sprite* cover = Menu().blackSprite_;
    ASSERT_NE(cover, nullptr);
    LevelEditor& editor = logic_->GetLevelEditor();
    MainLevel1& level = logic_->GetMainLevel1();
    const float lastStep = MenuState::MainMenu::kFadeRate * Core::GetDefaultFrameTime();
    bool opened = false;
    ASSERT_TRUE(Run(240, [&] {
        if (logic_->GetTopState() == &level) return true;
        if (!opened && cover->color_.w >= 1.0f - lastStep) {
            editor.Toggle();
            opened = true;
        }
        return false;
    }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(logic_->GetStates(), std::vector<GameState*>{&level});
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_FALSE(logic_->GetMainMenu().GetMouse().IsValid());
}

// "Credits" shows the credits page in place of the items until Enter, a
// click or Backspace; back, the items are there again and the menu does
// not bounce back to the credits.
TEST_F(MainMenuTest, CreditsShowUntilAKeyAndLeadBackToTheItems) {
    for (uint8_t back : {KeyCode::Return, KeyCode::Backspace}) {
        Tap(KeyCode::Down);
        ASSERT_EQ(Menu().selected_, 1);
        Tap(KeyCode::Return);
        RunFrames(2);
        ASSERT_EQ(machine_->GetCurrentState(), 1);
        const auto* credits = static_cast<MenuState::CreditsState*>(machine_->GetState(1));
        ASSERT_TRUE(credits->screen_.IsValid());
        EXPECT_EQ(credits->screen_.Get()->GetArchetypeFile(), "Objects/Credits.kvd");
        EXPECT_FALSE(Menu().items_[0].IsValid());
        RunFrames(10);
        EXPECT_EQ(machine_->GetCurrentState(), 1);

        const Handle<GameObject> page = credits->screen_;
        Tap(back);
        RunFrames(3);
        EXPECT_EQ(machine_->GetCurrentState(), 0) << int(back);
        EXPECT_FALSE(page.IsValid());
        EXPECT_FALSE(Menu().creditsChosen_);
        ASSERT_TRUE(Menu().items_[1].IsValid());
        RunFrames(10);
        EXPECT_EQ(machine_->GetCurrentState(), 0);
    }
}

// "Credits" chosen while "Start" fades the music calls the fade off: the
// music plays at full volume again, and a later "Start" fades it from there.
TEST_F(MainMenuTest, CreditsChosenDuringTheFadeGiveTheMusicItsFullVolumeBack) {
    ASSERT_TRUE(sound_.IsPlaying(MenuState::MainMenu::kMusic));
    ASSERT_EQ(Menu().selected_, 0);
    Tap(KeyCode::Return);
    RunFrames(30);
    ASSERT_TRUE(Menu().startChosen_);
    ASSERT_LT(MusicVolume(), 0.9f);

    Tap(KeyCode::Down);
    ASSERT_EQ(Menu().selected_, 1);
    Tap(KeyCode::Return);
    RunFrames(2);
    ASSERT_EQ(machine_->GetCurrentState(), 1);
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
    Tap(KeyCode::Backspace);
    RunFrames(3);
    ASSERT_EQ(machine_->GetCurrentState(), 0);
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Menu().musicVolume_, 1.0f);

    // The fade starts over with the cover: music and cover keep step.
    ASSERT_EQ(Menu().selected_, 0);
    Tap(KeyCode::Return);
    RunFrames(30);
    ASSERT_TRUE(Menu().startChosen_);
    EXPECT_NEAR(MusicVolume(), 1.0f - Menu().blackSprite_->color_.w, 1e-4f);
}

// "Exit" ends the program as closing the window does: the core stops after
// the frame.
TEST_F(MainMenuTest, ExitEndsTheProgram) {
    Tap(KeyCode::Up);
    ASSERT_EQ(Menu().selected_, 2);
    Key(KeyCode::Return, true);
    int frames = 0;
    RunFrames(60, [&](int) { ++frames; });
    EXPECT_LT(frames, 5);
    EXPECT_EQ(machine_->GetCurrentState(), 2);
}

}  // namespace
}  // namespace Vantorin
