/*
 * Drives the input recorder through the tweak bar's entries, as a user would, and checks the
 * replay state, the button labels and the log file after each press. A press on one button can
 * also change the label of the other, because recording and playing exclude each other.
 * Development builds test the entries themselves; the other configuration tests that the bar stays
 * empty and the input defaults hold.
 */
#include "core/Replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/TwBar.h"
#include "input/InputFixture.h"

namespace Vantorin {
namespace {

class InputTweaksTest : public InputFixture {
protected:
    InputTweaksTest() : InputFixture(false, true) {}

    // Looks an entry up by its fixed name, not by its label, which changes with the state:
    // "Pause_Replay" may read "Play" or "Pause Replay". A missing entry is recorded as a failure
    // but the test goes on, so callers must handle null.
    TwVar* Entry(const char* name) {
        TwVar* var = bar_->GetBar()->FindVar(name);
        EXPECT_NE(var, nullptr) << name;
        return var;
    }
    std::string Label(const char* name) {
        TwVar* var = Entry(name);
        return var != nullptr ? var->label : "";
    }
    void Press(const char* name) {
        if (TwVar* var = Entry(name)) var->Press();
    }
};

#if VANTORIN_DEVELOPMENT

TEST_F(InputTweaksTest, TheInputGroupHoldsTheRecorderButtonsTheModeAndTheOffsets) {
    for (const char* name : {"Pause_Replay", "Restart_Replay", "Record_Input", "Debug Input",
                             "Mouse OffsetX", "Mouse OffsetY"}) {
        TwVar* var = Entry(name);
        // Entry's own check does not stop the test, so this one must, before var is dereferenced.
        ASSERT_NE(var, nullptr);
        ASSERT_NE(var->group, nullptr);
        EXPECT_EQ(var->group->name, "INPUT") << name;
    }
    EXPECT_EQ(Label("Pause_Replay"), "Play");
    EXPECT_EQ(Label("Restart_Replay"), "Restart Replay");
    EXPECT_EQ(Label("Record_Input"), "Start New Input Recording");
    EXPECT_EQ(Entry("Mouse OffsetX")->precision, 5);
    EXPECT_FALSE(bar_->GetBar()->FindGroup("INPUT")->opened);

    TwVar* mode = Entry("Debug Input");
    const TwEnumValues expected = {{0, "Game Only"}, {1, "Debug Only"}, {2, "Game And Debug"}};
    EXPECT_EQ(mode->GetEnumValues(), expected);
    EXPECT_EQ(mode->Format(), "Game And Debug");
    const int debugOnly = 1;  // as the bar's list writes a choice
    mode->Write(&debugOnly);
    // The choice lands in a static member of Controller, not in a copy held by the bar.
    EXPECT_EQ(Controller::debugInputMode_, Controller::DebugOnly);
}

TEST_F(InputTweaksTest, RecordingTwiceLeavesAnEmptyLogAndTheStartLabel) {
    folder_.Write("InputLog.txt", "old contents");
    Press("Record_Input");
    EXPECT_TRUE(input_->GetReplay().IsRecording());
    EXPECT_EQ(Label("Record_Input"), "Stop Input Recording");
    Press("Record_Input");
    EXPECT_FALSE(input_->GetReplay().IsRecording());
    EXPECT_EQ(Label("Record_Input"), "Start New Input Recording");
    EXPECT_TRUE(std::filesystem::exists("InputLog.txt"));
    // Starting a recording discards the old contents, and no input arrives between the two
    // presses, so nothing replaces them.
    EXPECT_EQ(folder_.Read("InputLog.txt"), "");
}

TEST_F(InputTweaksTest, TheButtonsMoveBetweenIdleRecordingAndPlaying) {
    // Held by reference, so the checks below see the state after each press.
    const Replay& replay = input_->GetReplay();
    Press("Record_Input");
    Press("Pause_Replay");  // recording -> playing
    EXPECT_FALSE(replay.IsRecording());
    EXPECT_TRUE(replay.IsPlaying());
    EXPECT_TRUE(replay.GetBuffer().empty());
    EXPECT_EQ(Label("Record_Input"), "Start New Input Recording");
    EXPECT_EQ(Label("Pause_Replay"), "Pause Replay");

    Press("Record_Input");  // playing -> recording
    EXPECT_TRUE(replay.IsRecording());
    EXPECT_FALSE(replay.IsPlaying());
    EXPECT_EQ(Label("Pause_Replay"), "Play");
    EXPECT_EQ(Label("Record_Input"), "Stop Input Recording");

    // Restart ends in idle, not in playing; playback needs a press on Pause_Replay afterwards.
    Press("Restart_Replay");  // any -> idle
    EXPECT_FALSE(replay.IsRecording());
    EXPECT_FALSE(replay.IsPlaying());
    EXPECT_EQ(Label("Record_Input"), "Start New Input Recording");

    Press("Pause_Replay");  // idle -> playing -> idle
    EXPECT_TRUE(replay.IsPlaying());
    Press("Pause_Replay");
    EXPECT_FALSE(replay.IsPlaying());
    EXPECT_EQ(Label("Pause_Replay"), "Play");
    // Restart from idle must stay idle and not act as a toggle.
    Press("Restart_Replay");
    EXPECT_FALSE(replay.IsPlaying());
}

#else

TEST_F(InputTweaksTest, TheFinalConfigurationAddsNoEntriesAndKeepsBothControllerKinds) {
    // The bar itself still exists here and only its entries are absent, so Entry, Label and Press
    // have nothing to find.
    EXPECT_TRUE(bar_->GetBar()->GetVars().empty());
    EXPECT_EQ(Controller::debugInputMode_, Controller::GameAndDebug);
    EXPECT_FALSE(input_->GetReplay().IsRecording());
    EXPECT_FALSE(input_->GetReplay().IsPlaying());
}

#endif

}  // namespace
}  // namespace Vantorin
