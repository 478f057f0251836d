/*
 * Exercises the tweak bar from adding entries down to the key presses that act on them, then its
 * use by the core loop. Entries go in through TweakBar and are checked on the TwBar model behind
 * it, while keys arrive as input events, as they would from a window. The bar list, the main bar
 * pointer and the core's frame times are shared between tests, so the fixture's teardown resets
 * the library and the timing. The last test also unhooks its own locals from Core and TweakBar
 * before they go out of scope.
 */
#include <gtest/gtest.h>

#include "AssertRecorder.h"
#include "core/Core.h"
#include "core/CoreTweakEntries.h"
#include "core/KeyCodes.h"
#include "core/Message.h"
#include "core/TwBar.h"
#include "core/TweakBar.h"
#include "platform/TweakScreen.h"

namespace Vantorin {
namespace {

class TweakBarTest : public ::testing::Test {
protected:
    void TearDown() override {
        TwTerminate();
        // Frame times are static in Core, so values set through the bar would otherwise carry over
        // into the next test.
        Core::ResetFrameTiming();
    }
    // Sends the key down and then up, reusing one event, and returns only what the down event
    // gave: 1 when an entry took the key, 0 when none did.
    static int PressKey(int key) {
        TwInputEvent event;
        event.key = key;
        const int used = TwEventInput(event);
        event.kind = TwInputEvent::KeyUp;
        TwEventInput(event);
        return used;
    }
};

TEST_F(TweakBarTest, EntriesGoIntoTheCurrentGroup) {
    TweakBar bar("Quorvel");
    ASSERT_NE(bar.GetBar(), nullptr);
    float value = 1.0f;
    bar.AddVar(TweakBar::ReadWrite, "Before", TW_TYPE_FLOAT, &value, "precision=4");
    bar.SetGroup("PROFILER");
    EXPECT_EQ(bar.GetGroupDefinition(), "group=PROFILER");
    bar.AddVar(TweakBar::ReadOnly, "After", TW_TYPE_FLOAT, &value, "precision=4");
    // An access value of 2 adds no entry, which the null lookup below confirms.
    bar.AddVar(2, "Nothing", TW_TYPE_FLOAT, &value, "");
    bar.AddSeparator("", "");

    TwBar* model = bar.GetBar();
    EXPECT_EQ(model->FindVar("Before")->group, nullptr);
    EXPECT_EQ(model->FindVar("Before")->precision, 4);
    EXPECT_FALSE(model->FindVar("Before")->readOnly);
    EXPECT_EQ(model->FindVar("After")->group->name, "PROFILER");
    EXPECT_TRUE(model->FindVar("After")->readOnly);
    EXPECT_EQ(model->FindVar("Nothing"), nullptr);
    // The separator was added last and has no name to look up, so it is reached as the back of the
    // list.
    EXPECT_EQ(model->GetVars().back()->group->name, "PROFILER");

    // Users may set the definition directly, the empty group included.
    bar.SetGroupDefinition("");
    bar.AddVar(TweakBar::ReadWrite, "Root", TW_TYPE_FLOAT, &value, "");
    EXPECT_EQ(model->FindVar("Root")->group, nullptr);
}

TEST_F(TweakBarTest, ButtonsKeepTheirOwnCallables) {
    TweakBar bar("Bar");
    int first = 0, second = 0;
    bar.AddButton(
        "First", [&first] { ++first; }, "key=F5");
    bar.AddButton(
        "Second", [&second] { ++second; }, "key=F6");
    EXPECT_EQ(PressKey(KeyCode::Function(6)), 1);
    EXPECT_EQ(PressKey(KeyCode::Function(6)), 1);
    // First runs here without its key, so the two F6 presses must account for both counts of
    // second.
    bar.GetBar()->FindVar("First")->Press();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    // A button may clear the bar that holds it.
    bar.AddButton(
        "Clear", [&bar] { bar.Clear(); }, "key=F7");
    EXPECT_EQ(PressKey(KeyCode::Function(7)), 1);
    EXPECT_TRUE(bar.GetBar()->GetVars().empty());
    // F5 belonged to First, so an unused press shows that clearing the bar dropped its key too.
    EXPECT_EQ(PressKey(KeyCode::Function(5)), 0);
}

TEST_F(TweakBarTest, EmptyButtonIsReportedNotCalled) {
    AssertRecorder recorder;
    TweakBar bar("Bar");
    bar.AddButton("Empty", TweakBar::ButtonCallback(), "key=F8");
    // The key still counts as used, though there is nothing to call.
    EXPECT_EQ(PressKey(KeyCode::Function(8)), 1);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("Tweak button without an action."));
    }
}

#if VANTORIN_DEVELOPMENT
TEST_F(TweakBarTest, CloseGroupCollapsesTheCurrentGroup) {
    TweakBar bar("Quorvel");
    float value = 0.0f;
    bar.CloseGroup();  // no group yet: nothing to close
    bar.SetGroup("NETWORK");
    bar.AddVar(TweakBar::ReadOnly, "Send KB/s", TW_TYPE_FLOAT, &value, "");
    bar.CloseGroup();
    EXPECT_FALSE(bar.GetBar()->FindGroup("NETWORK")->opened);
}
#endif

TEST_F(TweakBarTest, DestructionRemovesTheBarAndTheMainPointer) {
    // Allocated by hand so that the bar can end midway and the lookups be checked afterwards.
    auto* bar = new TweakBar("Quorvel");
    TweakBar::SetMainBar(bar);
    EXPECT_EQ(TweakBar::GetMainBar(), bar);
    EXPECT_NE(TwFindBar("Quorvel"), nullptr);
    delete bar;
    EXPECT_EQ(TwFindBar("Quorvel"), nullptr);
    EXPECT_EQ(TweakBar::GetMainBar(), nullptr);
}

// Asks the core to quit from its own update, so Run returns by itself. Its name is the one the
// profiler entry is looked up by.
class QuitSystem : public System {
public:
    const char* GetName() const override { return "Window"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        Message quit(MessageType::Quit);
        Singleton<Core>::Instance()->Broadcast(&quit);
    }
};

TEST_F(TweakBarTest, CoreLoopEntriesAndTheFrameTimeKeys) {
    TweakBar bar("Quorvel");
    TweakBar::SetMainBar(&bar);
    CoreTweakEntries entries;
    Core::SetTweaks(&entries);
    {
        Core core;
        QuitSystem system;
        core.AddSystem(&system);
        core.Run();

        TwBar* model = bar.GetBar();
        const char* profiler[] = {"Window", "Frame Rate", "Game Time"};
        for (const char* name : profiler) {
            ASSERT_NE(model->FindVar(name), nullptr) << name;
            EXPECT_EQ(model->FindVar(name)->group->name, "PROFILER") << name;
            EXPECT_TRUE(model->FindVar(name)->readOnly) << name;
            // Only "Game Time" starts with G and shows 2 decimals; the other two show 4.
            EXPECT_EQ(model->FindVar(name)->precision, name[0] == 'G' ? 2 : 4) << name;
        }
        const char* general[] = {"Locking Frame Rate", "Default Frame Rate", "Paused Treshhold",
                                 "Frame Time Multiplier"};
        for (const char* name : general) {
            ASSERT_NE(model->FindVar(name), nullptr) << name;
            EXPECT_EQ(model->FindVar(name)->group->name, "GENERAL") << name;
        }

        EXPECT_EQ(PressKey(KeyCode::Function(4)), 1);
        EXPECT_FLOAT_EQ(core.GetFrameTimeMultiplier(), 1.25f);
        EXPECT_EQ(PressKey(KeyCode::Function(3)), 1);
        EXPECT_EQ(PressKey(KeyCode::Function(3)), 1);
        // Two F3 presses take 1.25 down by 0.5 in all.
        EXPECT_FLOAT_EQ(core.GetFrameTimeMultiplier(), 0.75f);

        // The setters derive the frame times the way the core's own do.
        model->FindVar("Locking Frame Rate")->SetNumber(40.0);
        EXPECT_FLOAT_EQ(Core::GetLockFrameTime(), 1.0f / 40.0f);
        model->FindVar("Default Frame Rate")->SetNumber(90.0);  // max 60
        EXPECT_FLOAT_EQ(Core::GetDefaultFrameTime(), 1.0f / 60.0f);
        // Two frames at the default rate, just capped from 90 to 60, give 2/60; the locking rate
        // of 40 plays no part.
        model->FindVar("Paused Treshhold")->SetNumber(2.0);
        EXPECT_FLOAT_EQ(Core::GetPausedThresholdTime(), 2.0f / 60.0f);
        // The system is declared after the core and so destroyed first; the core must let go of it
        // before that.
        core.RemoveAllSystems();
    }
    // Core holds a plain pointer to the local entries, so it is cleared before they end.
    Core::SetTweaks(nullptr);
    TweakBar::SetMainBar(nullptr);
}

}  // namespace
}  // namespace Vantorin
