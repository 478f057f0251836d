#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PauseMenuFixture.h"
#include "combat/CombatRegistry.h"
#include "combat/Player.h"
#include "core/Core.h"
#include "flow/PauseMenuState/CreditsState.h"
#include "flow/PauseMenuState/ExitConfirm.h"
#include "flow/PauseMenuState/HowToPlayState.h"
#include "flow/PauseMenuState/PageState.h"
#include "flow/PauseMenuState/PauseMenuState.h"
#include "input/Controller.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/Animation2D.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "world/AnnouncerList.h"

namespace Vantorin {
namespace {

using MenuScreen = PauseMenuState::PauseMenuState;

class PauseMenuTest : public PauseMenuFixture {
protected:
    MenuScreen& PauseScreen() { return ScreenState<MenuScreen>(PauseMenu::kPauseScreen); }
    Vector3 Camera() const { return graphics_->GetActiveCamera()->GetTransform()->position_; }
};

// Escape (the first player's GameControl::Pause) opens the menu over the
// level: the pause flag the cursor reads is set, both volumes drop to a
// fifth, the camera stands back at -1200, the six items stand beside it and
// the pointer is on the first; Escape again gives everything back, and the
// menu object goes at the end of that frame.
TEST_F(PauseMenuTest, EscapeOpensTheMenuAndEscapeAgainGivesEverythingBack) {
    const float cameraZ = CameraZ();
    ASSERT_NE(cameraZ, PauseMenu::kCameraZ);
    Open();
    ASSERT_EQ(logic_->GetTopState(), &Menu());
    EXPECT_TRUE(Menu().IsOpen());
    EXPECT_TRUE(logic_->GetCombat().IsPaused());
    EXPECT_FLOAT_EQ(sound_.GetEffectsVolume(), 0.2f);
    EXPECT_FLOAT_EQ(sound_.GetMusicVolume(), 0.1f);
    EXPECT_EQ(CameraZ(), PauseMenu::kCameraZ);
    ASSERT_EQ(Screen(), PauseMenu::kPauseScreen);
    for (int i = 0; i < MenuScreen::kItemCount; ++i) {
        const Text* text = ComponentOf<Text>(PauseScreen().items_[i].Get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), MenuScreen::kItemNames[i]);
        EXPECT_TRUE(text->worldSpace_);
        EXPECT_EQ(text->color_, Vector4(1, 1, 0, 1));
        EXPECT_FLOAT_EQ(PauseItem(i).y - Camera().y, MenuScreen::kItemDy[i]);
    }
    Shot("pause");

    Tap(KeyCode::Escape);
    EXPECT_EQ(logic_->GetTopState(), &logic_->GetMainLevel1());
    EXPECT_FALSE(Menu().IsOpen());
    EXPECT_FALSE(logic_->GetCombat().IsPaused());
    EXPECT_FLOAT_EQ(sound_.GetEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound_.GetMusicVolume(), 0.5f);
    EXPECT_EQ(CameraZ(), cameraZ);
    EXPECT_FALSE(Menu().menuObject_.IsValid());
    // Opened again, it works the same.
    Open();
    EXPECT_TRUE(Menu().IsOpen());
    EXPECT_EQ(Screen(), PauseMenu::kPauseScreen);
}

// The core's step mode, whichever it was, is on while the menu is open (game
// time stands still) and comes back; the volumes come back as the options
// screen left them in the saved volumes.
TEST_F(PauseMenuTest, StepModeAndTheSavedVolumesComeBackOnClosing) {
    for (bool stepMode : {false, true}) {
        Core core;
        core.SetStepMode(stepMode);
        logic_->PushState(&Menu());
        EXPECT_TRUE(core.GetStepMode());
        Menu().savedEffectsVolume_ = 0.7f;
        Menu().savedMusicVolume_ = 0.3f;
        logic_->PopState();
        EXPECT_EQ(core.GetStepMode(), stepMode);
        EXPECT_EQ(sound_.GetEffectsVolume(), 0.7f);
        EXPECT_EQ(sound_.GetMusicVolume(), 0.3f);
        sound_.SetEffectsVolume(1.0f);
        sound_.SetMusicVolume(0.5f);
        core.RemoveAllSystems();
    }
}

// Two toggles before game logic runs its requests: a push and a pop, in that
// order, and the menu is closed again with everything given back.
TEST_F(PauseMenuTest, TwoTogglesInOneFrameOpenAndCloseTheMenu) {
    const float cameraZ = CameraZ();
    const uint32_t lastId = factory_.GetLastId();
    CombatRegistry& combat = logic_->GetCombat();
    combat.TogglePause();
    combat.TogglePause();
    RunFrames(1);
    EXPECT_EQ(logic_->GetTopState(), &logic_->GetMainLevel1());
    EXPECT_FALSE(Menu().IsOpen());
    EXPECT_FALSE(logic_->GetCombat().IsPaused());
    EXPECT_EQ(CameraZ(), cameraZ);
    EXPECT_FLOAT_EQ(sound_.GetEffectsVolume(), 1.0f);
    // The menu was made (ids moved on) and is gone.
    EXPECT_GT(factory_.GetLastId(), lastId);
    EXPECT_FALSE(Menu().menuObject_.IsValid());
}

// In the level's first seconds its black cover fades out and its title
// logo fades in, both on the screen, and the announcer speaks: every screen
// of the menu draws over them and over every other picture and text of the
// level.
TEST_F(PauseMenuTest, EveryScreenDrawsOverEveryPictureAndTextOfTheLevel) {
    AnnouncerList::Announce(MainLevel1::kWelcomeText);
    // The player has come; the cover and the logo both show.
    RunFrames(10);
    const MainLevel1& level = logic_->GetMainLevel1();
    const Sprite* cover = level.blackScreen_.Get();
    const Sprite* logo = level.gameLogo_.Get();
    ASSERT_TRUE(cover != nullptr && logo != nullptr);
    EXPECT_GT(cover->color_.w, 0.5f);
    EXPECT_GT(logo->color_.w, 0.0f);
    const uint32_t levelObjects = factory_.GetLastId();
    Open();
    for (int screen : {PauseMenu::kPauseScreen, PauseMenu::kHowToPlay, PauseMenu::kOptions,
                       PauseMenu::kCredits, PauseMenu::kConfirm}) {
        if (Screen() != screen) {
            Machine()->ChangeState(screen);
            RunFrames(1);
        }
        ASSERT_EQ(Screen(), screen);
        int menuPictures = 0, levelTexts = 0;
        // The level's pictures drawn after one of the menu's.
        std::vector<std::string> over;
        for (const Graphics::DrawnPicture& drawn : graphics_->GetPictureOrder()) {
            const bool ofLevel = drawn.owner.GetId() <= levelObjects;
            if (!ofLevel)
                ++menuPictures;
            else if (menuPictures > 0)
                over.push_back(drawn.owner.IsValid() ? drawn.owner->GetArchetypeFile() : "gone");
            if (ofLevel && drawn.text) ++levelTexts;
        }
        EXPECT_GT(menuPictures, 0) << screen;
        EXPECT_GT(levelTexts, 0) << screen;
        EXPECT_EQ(over, std::vector<std::string>()) << screen;
    }
    Shot("pause-first-seconds");
}

// A speech bubble zooms the camera in on its speaker while the cursor shows
// a building's name: Escape opens the menu at its depth, which it keeps
// (the zoom waits), with the tooltip and its backdrop hidden; closing gives
// the depth back and the zoom goes on.
TEST_F(PauseMenuTest, AfterABubblesZoomTheMenuKeepsItsDepthAndHidesTheTooltip) {
    MainLevel1& level = logic_->GetMainLevel1();
    level.ShowSpeechBubble(logic_->GetCombat().GetFirstPlayer()->GetOwner()->GetHandle(), 50.0f,
                           35.0f, "Housing");
    ASSERT_TRUE(Run(
        300, [&] { return CameraZ() > -800.0f; }, [&](int) { level.ShowTooltip("Housing"); }))
        << "the bubble zooms in";
    const float zoomed = CameraZ();
    Open();
    const Text* tooltip = ComponentOf<Text>(level.mouseText_.Get());
    const Sprite* backdrop = ComponentOf<Sprite>(level.mouseTextBackground_.Get());
    ASSERT_TRUE(tooltip != nullptr && backdrop != nullptr);
    // What each frame drew with.
    RunFrames(60, [&](int frame) {
        EXPECT_EQ(CameraZ(), PauseMenu::kCameraZ) << frame;
        EXPECT_EQ(tooltip->color_.w, 0.0f) << frame;
        EXPECT_EQ(backdrop->color_.w, 0.0f) << frame;
    });
    Shot("pause-after-bubble");
    Tap(KeyCode::Escape);
    EXPECT_GE(CameraZ(), zoomed);
}

// The pointer is the menu object's body: with no item under it for a frame,
// moving onto How To Play plays "Move" once and puts the train beside it
// (+85 from the camera); sliding on to the next item plays nothing more.
TEST_F(PauseMenuTest, MovePlaysOnceAfterAFrameWithoutAnItem) {
    Open();
    EXPECT_EQ(Played("Move"), 1) << "the pointer starts on Resume Game";
    PointAt(Camera() + Vector3(0.0f, -170.0f, 0.0f));
    EXPECT_EQ(Played("Move"), 1);
    PointAt(PauseItem(1));
    EXPECT_EQ(Played("Move"), 2);
    EXPECT_EQ(PauseScreen().selected_, 1);
    EXPECT_FLOAT_EQ(PositionOf(PauseScreen().trainSprite_.Get()).y - Camera().y, 85.0f);
    // Straight on to the next item: the frame in between still touched one.
    const Vector3 between = (PauseItem(1) + PauseItem(2)) * 0.5f;
    PointAt(Vector3(between.x, PauseItem(1).y - 15.0f, 0.0f));
    PointAt(PauseItem(2));
    EXPECT_EQ(PauseScreen().selected_, 2);
    EXPECT_FLOAT_EQ(PositionOf(PauseScreen().trainSprite_.Get()).y - Camera().y, 40.0f);
    Shot("pause-options-hovered");
}

// A click on Resume Game plays "pop" once and closes the menu at the end of
// that frame's game logic: the frame's own update already runs the level.
TEST_F(PauseMenuTest, AClickOnResumeClosesTheMenuInThatFrame) {
    Open();
    PointAt(PauseItem(0));
    const int pops = Played("pop");
    Button(true);
    RunFrames(1);
    EXPECT_EQ(Played("pop"), pops + 1);
    EXPECT_EQ(logic_->GetTopState(), &logic_->GetMainLevel1());
    EXPECT_FALSE(Menu().IsOpen());
    EXPECT_FALSE(logic_->GetCombat().IsPaused());
    Button(false);
    RunFrames(1);
    EXPECT_FALSE(Menu().menuObject_.IsValid());
}

// How To Play and Credits show their pages; a click anywhere plays "Back"
// and the pause screen comes back with its six items made again.
TEST_F(PauseMenuTest, HowToPlayAndCreditsGoBackByAClick) {
    Open();
    struct Case {
        int item;
        int screen;
        const char* file;
    };
    const Case cases[] = {
        {1, PauseMenu::kHowToPlay, PauseMenuState::HowToPlayState::kScreenFile},
        {3, PauseMenu::kCredits, PauseMenuState::CreditsState::kScreenFile},
    };
    for (const Case& c : cases) {
        const Handle<GameObject> oldItem = PauseScreen().items_[0];
        Choose(c.item);
        ASSERT_EQ(Screen(), c.screen) << c.file;
        auto& page = ScreenState<PauseMenuState::PageState>(c.screen);
        ASSERT_TRUE(page.screen_.IsValid()) << c.file;
        EXPECT_EQ(page.screen_.Get()->GetArchetypeFile(), c.file);
        EXPECT_FALSE(oldItem.IsValid());
        Shot(c.screen == PauseMenu::kHowToPlay ? "howtoplay" : "credits");
        const Handle<GameObject> shown = page.screen_;
        const int backs = Played("Back");
        Click();
        EXPECT_EQ(Played("Back"), backs + 1);
        EXPECT_EQ(Screen(), PauseMenu::kPauseScreen) << c.file;
        EXPECT_FALSE(shown.IsValid());
        for (const Handle<GameObject>& item : PauseScreen().items_) EXPECT_TRUE(item.IsValid());
    }
}

using PauseMenuState::ExitConfirm;

class ExitConfirmTest : public PauseMenuTest {
protected:
    ExitConfirm& Confirm() { return ScreenState<ExitConfirm>(PauseMenu::kConfirm); }
    int BoxRow() { return ComponentOf<Animation2D>(Confirm().box_.Get())->row_; }
    Vector3 Yes() { return PositionOf(Confirm().yesButton_.Get()); }
    Vector3 No() { return PositionOf(Confirm().noButton_.Get()); }
};

// Exit asks first: the box opens with No lit and the pointer's body on No;
// the buttons are 80 by 80 whatever their file says; moving onto Yes plays
// "Move" once and lights Yes.
TEST_F(ExitConfirmTest, TheQuestionOpensOnNoAndMoveSoundsOnTheWayToYes) {
    Open();
    PointAt(PauseItem(5));
    Button(true);
    RunFrames(1);
    ASSERT_EQ(Screen(), PauseMenu::kConfirm);
    EXPECT_FALSE(Menu().restartRequested_);
    EXPECT_EQ(Confirm().selected_, ExitConfirm::kNo);
    EXPECT_EQ(BoxRow(), ExitConfirm::kNo);
    EXPECT_EQ(PositionOf(Menu().menuObject_.Get()), No());
    for (const Handle<GameObject>* button : {&Confirm().yesButton_, &Confirm().noButton_}) {
        const Body* body = ComponentOf<Body>(button->Get());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetShape()->GetSize(0), ExitConfirm::kButtonSize);
        EXPECT_EQ(body->GetShape()->GetSize(1), ExitConfirm::kButtonSize);
    }
    Button(false);
    RunFrames(2);
    Shot("confirm");
    const int moves = Played("Move");
    PointAt(Yes());
    EXPECT_EQ(Played("Move"), moves + 1);
    EXPECT_EQ(Confirm().selected_, ExitConfirm::kYes);
    EXPECT_EQ(BoxRow(), ExitConfirm::kYes);
    Shot("confirm-yes");
}

// Restart, then Yes: the menu closes and the level starts again in the same
// frame (its objects made anew), with the volumes back; the old run's
// objects, the menu's among them, are deleted by the level's teardown.
TEST_F(ExitConfirmTest, YesAfterRestartRestartsTheLevel) {
    const uint32_t explorer = logic_->GetCombat().GetFirstPlayer()->GetOwner()->GetId();
    Open();
    Choose(4);
    ASSERT_EQ(Screen(), PauseMenu::kConfirm);
    EXPECT_TRUE(Menu().restartRequested_);
    PointAt(Yes());
    const int pops = Played("pop");
    Button(true);
    RunFrames(1);
    EXPECT_EQ(Played("pop"), pops + 1);
    EXPECT_EQ(logic_->GetTopState(), &logic_->GetMainLevel1());
    EXPECT_EQ(logic_->GetStates().size(), 1u);
    EXPECT_FALSE(Menu().IsOpen());
    EXPECT_FALSE(Menu().restartRequested_);
    EXPECT_FALSE(logic_->GetCombat().IsPaused());
    EXPECT_FLOAT_EQ(sound_.GetEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound_.GetMusicVolume(), 0.5f);
    EXPECT_FALSE(Menu().menuObject_.IsValid());
    ASSERT_NE(logic_->GetCombat().GetFirstPlayer(), nullptr);
    EXPECT_NE(logic_->GetCombat().GetFirstPlayer()->GetOwner()->GetId(), explorer);
    EXPECT_EQ(factory_.Find(explorer), nullptr);
    Button(false);
    RunFrames(2);
    // The level plays on and pauses again.
    Open();
    EXPECT_TRUE(Menu().IsOpen());
}

// Restart and No leave the question; Exit clears the restart, and its Yes
// ends the program after that frame.
TEST_F(ExitConfirmTest, NoAfterRestartThenYesAfterExitQuits) {
    Open();
    Choose(4);
    ASSERT_EQ(Screen(), PauseMenu::kConfirm);
    ClickAt(No());
    EXPECT_EQ(Screen(), PauseMenu::kPauseScreen);
    EXPECT_TRUE(Menu().IsOpen());
    Choose(5);
    ASSERT_EQ(Screen(), PauseMenu::kConfirm);
    EXPECT_FALSE(Menu().restartRequested_);
    PointAt(Yes());
    Button(true);
    int frames = 0;
    Run(
        5, [] { return false; }, [&](int) { ++frames; });
    EXPECT_EQ(frames, 1) << "the quit ends the loop after its frame";
    EXPECT_EQ(logic_->GetTopState(), &Menu()) << "quitting changes no state";
}

}  // namespace
}  // namespace Vantorin
