#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeClock.h"
#include "PauseMenuFixture.h"
#include "core/Handle.h"
#include "core/TwBar.h"
#include "core/TweakBar.h"
#include "flow/LevelEditor.h"
#include "flow/MainMenu.h"
#include "flow/PauseMenuState/ExitConfirm.h"

namespace Vantorin {
namespace {

using PauseMenuState::ExitConfirm;

// The pause menu (Escape) and the level editor (L) over the main level, as
// a player presses the keys, with the core's step mode off as in the game.
class PauseAndEditorTest : public PauseMenuFixture {
protected:
    PauseAndEditorTest() { stepMode_ = false; }

    // The stack from the bottom: M the main level, P the pause menu, E the
    // level editor, ? anything else.
    std::string Stack() const {
        std::string stack;
        for (const GameState* state : logic_->GetStates())
            stack += state == &logic_->GetMainLevel1()    ? 'M'
                     : state == &logic_->GetPauseMenu()   ? 'P'
                     : state == &logic_->GetLevelEditor() ? 'E'
                                                          : '?';
        return stack;
    }
    // Restart, then Yes in the question, clicked on the pause screen.
    void RestartYes() {
        Choose(4);
        ASSERT_EQ(Screen(), PauseMenu::kConfirm);
        auto& confirm = ScreenState<ExitConfirm>(PauseMenu::kConfirm);
        ClickAt(PositionOf(confirm.yesButton_.Get()));
    }

    // Frames take no time while the step mode is off.
    FakeClock clock_;
};

// Each key opens its own state or closes it when it is on top; L does
// nothing while the pause menu is open, so neither is ever left under the
// other; Restart takes off every state over the level and starts it
// again. After every step the flags say what the stack holds, there is one
// main level, and with nothing over it the step mode is off again.
TEST_F(PauseAndEditorTest, EscapeAndLNeverLeaveAStateTheOtherCannotTakeOff) {
    enum Action { Escape, L, Restart };
    struct Step {
        Action action;
        const char* stack;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"Escape, L, Escape, Escape, Escape",
         {{Escape, "MP"}, {L, "MP"}, {Escape, "M"}, {Escape, "MP"}, {Escape, "M"}}},
        {"L, Escape, Restart, L, L",
         {{L, "ME"}, {Escape, "MEP"}, {Restart, "M"}, {L, "ME"}, {L, "M"}}},
        {"Escape, L, L, Escape", {{Escape, "MP"}, {L, "MP"}, {L, "MP"}, {Escape, "M"}}},
        {"Escape, L, Restart", {{Escape, "MP"}, {L, "MP"}, {Restart, "M"}}},
        {"L, Escape, Escape, L", {{L, "ME"}, {Escape, "MEP"}, {Escape, "ME"}, {L, "M"}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Stack(), "M") << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.action == Escape) Open();
            if (step.action == L) Tap(KeyCode::Letter('L'));
            if (step.action == Restart) RestartYes();
            const std::string at = std::string(c.name) + ", step " + std::to_string(i + 1);
            const std::string stack = Stack();
            EXPECT_EQ(stack, step.stack) << at;
            EXPECT_EQ(Menu().IsOpen(), stack.find('P') != std::string::npos) << at;
            EXPECT_EQ(logic_->GetLevelEditor().IsOpen(), stack.find('E') != std::string::npos)
                << at;
            EXPECT_LE(std::count(stack.begin(), stack.end(), 'M'), 1) << at;
            if (stack == "M") {
                EXPECT_FALSE(stepMode_) << at;
            }
            if (stack.back() == 'P') {
                EXPECT_EQ(Screen(), PauseMenu::kPauseScreen) << at;
                EXPECT_EQ(CameraZ(), PauseMenu::kCameraZ) << at;
            }
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// The object bar's entries point into the selected object's components and
// are drawn every frame, while the editor is on top and while the pause menu
// over it holds its updates alike. A selection the game destroys (each frame
// here a single step of the paused world) takes the entries with it before
// the drawing reads them again; the Transform group is open, as a developer
// leaves it, so its values are read every frame.
TEST_F(PauseAndEditorTest, ASelectionDestroyedUnderAnyStateTakesTheObjectBarWithIt) {
    LevelEditor& editor = logic_->GetLevelEditor();
    for (const bool paused : {false, true}) {
        const char* const at = paused ? "under the pause menu" : "on top";
        const Handle<GameObject> crate = factory_.CreateObject("Objects/Crate.kvd", true, true);
        ASSERT_NE(crate.Get(), nullptr) << at;
        Tap(KeyCode::Letter('L'));
        ASSERT_EQ(Stack(), "ME") << at;
        const std::vector<InstanceEntry>& entries = editor.GetEntries();
        int index = 0;
        while (index < int(entries.size()) && entries[index].id != crate.GetId()) ++index;
        ASSERT_LT(index, int(entries.size())) << at;
        editor.GetLevelBar()->GetBar()->FindVar("Select Instance")->Write(&index);
        RunFrames(1);
        ASSERT_EQ(editor.GetSelected().GetId(), crate.GetId()) << at;
        TwDefine((std::string(LevelEditor::kObjectBarName) + "/Transform opened=true").c_str());
        RunFrames(1);
        if (paused) Open();
        ASSERT_EQ(Stack(), paused ? "MEP" : "ME") << at;

        crate.Get()->Destroy();
        RunFrames(2);
        EXPECT_EQ(factory_.Find(crate.GetId()), nullptr) << at;
        EXPECT_TRUE(editor.GetObjectBar()->GetBar()->GetVars().empty()) << at;

        if (paused) Open();
        Tap(KeyCode::Letter('L'));
        ASSERT_EQ(Stack(), "M") << at;
    }
}

// Escape in the frame after the won match's change to the main menu came
// due: the change runs first, then the pause menu's push, which would stand
// over a menu without a player to close it. It closes again at once and
// changes nothing.
TEST_F(PauseAndEditorTest, ThePauseMenuAskedForAsItsLevelIsChangedAwayClosesAtOnce) {
    GameState* mainMenu = &logic_->GetMainMenu();
    logic_->RequestChangeState(mainMenu);
    Open();
    EXPECT_EQ(logic_->GetStates(), std::vector<GameState*>{mainMenu});
    EXPECT_FALSE(Menu().IsOpen());
    EXPECT_FALSE(logic_->GetCombat().IsPaused());
    EXPECT_FALSE(stepMode_);
    EXPECT_FALSE(Menu().menuObject_.IsValid());
}

}  // namespace
}  // namespace Vantorin
