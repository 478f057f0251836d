#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "AssertRecorder.h"
#include "PauseMenuFixture.h"
#include "flow/PauseMenuState/OptionsState.h"
#include "flow/Slider.h"
#include "platform/Display.h"
#include "rendering/Text.h"

namespace Vantorin {
namespace {

using PauseMenuState::OptionsState;

// The options screen of the pause menu over the main level, in its 320 by
// 240 window.
class PauseOptionsTest : public PauseMenuFixture {
protected:
    OptionsState& Options() { return ScreenState<OptionsState>(PauseMenu::kOptions); }
    Slider* Knob(int row) { return Options().Knob(row); }
    std::string Value(int row) {
        const Text* text = ComponentOf<Text>(Options().valueTexts_[row].Get());
        return text != nullptr ? text->GetText() : "(none)";
    }
    // Opens the menu, then the options by a click on their item.
    void OpenOptions() {
        if (!Menu().IsOpen()) Open();
        Choose(2);
        ASSERT_EQ(Screen(), PauseMenu::kOptions);
    }
    // Puts a knob on a stop as a drag would leave it, and lets its slider and
    // then the value take it up.
    void SetStop(int row, int stop) {
        Slider* knob = Knob(row);
        ComponentOf<Transform>(Options().items_[row].Get())->position_.x =
            knob->leftEnd_.x + float(stop) * knob->intervalLength_;
        RunFrames(2);
    }
    // Applies as a click on Apply Settings does, in the next frame.
    void Apply() {
        Options().applyRequested_ = true;
        RunFrames(1);
    }
    void UseModes(const std::vector<DisplaySize>& modes) {
        graphics_->BuildDisplayModes(modes, kWidth, kHeight);
    }
    std::pair<uint32_t, uint32_t> BackBuffer() const {
        return {graphics_->presentParams_.backBufferWidth,
                graphics_->presentParams_.backBufferHeight};
    }
    // Applies, and tells whether the resolution was changed: what the
    // development build's log says (the final build always answers false).
    bool ApplyChangedTheResolution() {
        testing::internal::CaptureStdout();
        Apply();
        return testing::internal::GetCapturedStdout().find("Attempting to change Resolutions") !=
               std::string::npos;
    }
    bool SettingsWritten() const { return std::filesystem::exists(settings_->GetSettingsFile()); }
    void ForgetSettingsFile() const { std::filesystem::remove(settings_->GetSettingsFile()); }
};

// Every stop of both volume sliders goes through Apply into the saved
// volumes and the settings, and comes back on the same stop when the options
// open again: tenths in single precision (7 stops are 0.7f, and 0.7f * 10.0f
// truncates to 7, not 6).
TEST_F(PauseOptionsTest, EveryVolumeStopComesBackThroughApplyAndReopening) {
    OpenOptions();
    EXPECT_EQ(Knob(OptionsState::kSound)->index_, 10);
    EXPECT_EQ(Knob(OptionsState::kMusic)->index_, 5);
    EXPECT_EQ(Value(OptionsState::kSound), "10");
    EXPECT_EQ(Value(OptionsState::kMusic), "5");
    Shot("options");
    for (int stop = 0; stop <= 10; ++stop) {
        SetStop(OptionsState::kSound, stop);
        SetStop(OptionsState::kMusic, 10 - stop);
        Apply();
        ASSERT_EQ(Screen(), PauseMenu::kPauseScreen) << stop;
        EXPECT_EQ(Menu().savedEffectsVolume_, float(stop) * 0.1f);
        EXPECT_EQ(Menu().savedMusicVolume_, float(10 - stop) * 0.1f);
        EXPECT_EQ(settings_->GetEffectsVolume(), Menu().savedEffectsVolume_);
        OpenOptions();
        EXPECT_EQ(Knob(OptionsState::kSound)->index_, stop);
        EXPECT_EQ(Knob(OptionsState::kMusic)->index_, 10 - stop);
        EXPECT_EQ(Value(OptionsState::kSound), std::to_string(stop));
    }
    EXPECT_EQ(OptionsState::VolumeStop(0.7f, 10), 7);
    EXPECT_EQ(OptionsState::VolumeStop(2.5f, 10), 10);
    EXPECT_EQ(OptionsState::VolumeStop(-1.0f, 10), 0);
    // The volumes chosen sound once the menu closes.
    Tap(KeyCode::Escape);
    EXPECT_EQ(sound_.GetEffectsVolume(), 1.0f);
    EXPECT_EQ(sound_.GetMusicVolume(), 0.0f);
}

// The full-screen row reads the present mode.
TEST_F(PauseOptionsTest, TheFullScreenRowShowsTheModeInUse) {
    for (bool windowed : {true, false}) {
        graphics_->presentParams_.windowed = windowed;
        OpenOptions();
        EXPECT_EQ(Knob(OptionsState::kFullScreen)->index_, windowed ? 0 : 1);
        EXPECT_EQ(Value(OptionsState::kFullScreen), windowed ? "Windowed" : "Full Screen");
        Options().backRequested_ = true;
        RunFrames(1);
    }
    graphics_->presentParams_.windowed = true;
}

// Apply on the mode in use writes the settings without resetting the
// device; the same width with another height changes the resolution, and
// the settings and the current mode follow.
TEST_F(PauseOptionsTest, ApplyChangesTheResolutionOnlyWhenTheModeDiffers) {
    UseModes({{kWidth, kHeight}, {kWidth, 200}});
    OpenOptions();
    EXPECT_EQ(Knob(OptionsState::kResolutions)->index_, 0);
    EXPECT_EQ(Value(OptionsState::kResolutions), "320 X 240");
    ForgetSettingsFile();
    EXPECT_FALSE(ApplyChangedTheResolution()) << "no reset for the mode in use";
    EXPECT_EQ(Screen(), PauseMenu::kPauseScreen);
    EXPECT_TRUE(SettingsWritten());

    OpenOptions();
    SetStop(OptionsState::kResolutions, 1);
    EXPECT_EQ(Value(OptionsState::kResolutions), "320 X 200");
    EXPECT_EQ(ApplyChangedTheResolution(), bool(VANTORIN_DEVELOPMENT));
    EXPECT_EQ(BackBuffer(), std::make_pair(uint32_t(kWidth), 200u));
    EXPECT_EQ(settings_->GetWindowHeight(), 200);
    EXPECT_EQ(settings_->GetWindowWidth(), kWidth);
    ASSERT_NE(graphics_->currentMode_, nullptr);
    EXPECT_EQ(graphics_->currentMode_, &graphics_->displayModes_.back());
    settings_->Load();
    EXPECT_EQ(settings_->GetWindowHeight(), 200);
}

// Return to Menu leaves the volumes, the resolution and the settings file
// alone; the options open again in the same pause.
TEST_F(PauseOptionsTest, ReturnChangesNothingAndTheOptionsOpenAgain) {
    OpenOptions();
    ForgetSettingsFile();
    SetStop(OptionsState::kSound, 3);
    SetStop(OptionsState::kFullScreen, 1);
    ClickAt(PositionOf(Options().items_[OptionsState::kReturn].Get()));
    EXPECT_EQ(Screen(), PauseMenu::kPauseScreen);
    EXPECT_EQ(Menu().savedEffectsVolume_, 1.0f);
    EXPECT_FALSE(SettingsWritten());
    EXPECT_TRUE(graphics_->presentParams_.windowed);
    OpenOptions();
    EXPECT_EQ(Knob(OptionsState::kSound)->index_, 10);
}

// Holding the select control on a knob drags it with the pointer, the value
// following in the same frame; the release snaps it to the nearest stop.
TEST_F(PauseOptionsTest, AKnobIsDraggedAndSnapsWithItsValueInTheSameFrame) {
    OpenOptions();
    Slider* knob = Knob(OptionsState::kSound);
    const Handle<GameObject> object = Options().items_[OptionsState::kSound];
    PointAt(PositionOf(object.Get()));
    Button(true);
    RunFrames(1);
    ASSERT_TRUE(Options().pressed_);
    for (float x : {-20.0f, -47.0f, -3.0f}) {
        PointAt(Vector3(knob->leftEnd_.x + knob->intervalLength_ * 10.0f + x,
                        PositionOf(object.Get()).y, 0.0f));
        EXPECT_EQ(Value(OptionsState::kSound), std::to_string(knob->index_));
        EXPECT_NE(PositionOf(object.Get()).x,
                  knob->leftEnd_.x + float(knob->index_) * knob->intervalLength_)
            << "held between stops";
    }
    const int held = knob->index_;
    Button(false);
    RunFrames(1);
    EXPECT_EQ(knob->index_, held);
    EXPECT_FLOAT_EQ(PositionOf(object.Get()).x,
                    knob->leftEnd_.x + float(held) * knob->intervalLength_);
    EXPECT_EQ(Value(OptionsState::kSound), std::to_string(held));
}

// The Resolutions row whatever the display offers: with no mode (as
// headless), or a window size that is no mode, it shows the size in use and
// Apply keeps it; a listed size puts the knob on it; moving the knob shows
// the mode under it.
TEST_F(PauseOptionsTest, TheResolutionRowCopesWithAnyListOfModes) {
    struct Case {
        std::vector<DisplaySize> modes;
        bool current;
        const char* shown;
        const char* afterMovingToStop1;
    };
    const Case cases[] = {
        {{}, false, "320 X 240", "320 X 240"},
        {{{640, 480}}, false, "320 X 240", "640 X 480"},
        {{{kWidth, kHeight}}, true, "320 X 240", "320 X 240"},
        {{{640, 480}, {800, 600}, {1024, 768}}, false, "320 X 240", "800 X 600"},
        {{{kWidth, kHeight}, {640, 480}, {800, 600}}, true, "320 X 240", "640 X 480"},
    };
    for (const Case& c : cases) {
        UseModes(c.modes);
        ASSERT_EQ(graphics_->currentMode_ != nullptr, c.current);
        OpenOptions();
        EXPECT_EQ(Value(OptionsState::kResolutions), c.shown) << c.modes.size();
        // Apply keeps the size, and the settings say so.
        EXPECT_FALSE(ApplyChangedTheResolution());
        EXPECT_EQ(BackBuffer(), std::make_pair(uint32_t(kWidth), uint32_t(kHeight)));
        EXPECT_EQ(settings_->GetWindowWidth(), kWidth);
        EXPECT_EQ(settings_->GetWindowHeight(), kHeight);
        EXPECT_EQ(graphics_->currentMode_ != nullptr, c.current);
        // A knob the player drags shows the mode it is on (the only one, on a
        // track of one stop).
        OpenOptions();
        const Handle<GameObject> object = Options().items_[OptionsState::kResolutions];
        PointAt(PositionOf(object.Get()));
        Button(true);
        RunFrames(1);
        Slider* knob = Knob(OptionsState::kResolutions);
        PointAt(
            Vector3(knob->leftEnd_.x + knob->intervalLength_, PositionOf(object.Get()).y, 0.0f));
        Button(false);
        RunFrames(1);
        EXPECT_EQ(Value(OptionsState::kResolutions), c.afterMovingToStop1) << c.modes.size();
        Options().backRequested_ = true;
        RunFrames(1);
    }
}

// A resolution the device refuses: the settings get the size in effect, and
// the current mode stays on it.
TEST_F(PauseOptionsTest, ARefusedResolutionLeavesTheSizeInEffectInTheSettings) {
    UseModes({{kWidth, kHeight}, {0, 100}});
    const DisplayMode* inUse = graphics_->currentMode_;
    ASSERT_NE(inUse, nullptr);
    OpenOptions();
    SetStop(OptionsState::kResolutions, 1);
    AssertRecorder recorder;
    Apply();
    EXPECT_EQ(BackBuffer(), std::make_pair(uint32_t(kWidth), uint32_t(kHeight)));
    EXPECT_EQ(settings_->GetWindowWidth(), kWidth);
    EXPECT_EQ(settings_->GetWindowHeight(), kHeight);
    EXPECT_EQ(graphics_->currentMode_, inUse);
    EXPECT_EQ(Screen(), PauseMenu::kPauseScreen);
}

}  // namespace
}  // namespace Vantorin
