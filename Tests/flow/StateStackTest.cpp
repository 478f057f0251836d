#include "flow/StateStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "flow/GameState.h"

namespace Vantorin {
namespace {

using Log = std::vector<std::string>;

// Writes each call into a shared log; its update may run a hook.
class Recorded : public GameState {
public:
    Recorded(const char* name, Log& log) : GameState(name), tag_(name), log_(log) {}
    void Load() override { log_.push_back(tag_ + ".Load"); }
    void Initialize() override { log_.push_back(tag_ + ".Initialize"); }
    void Update() override {
        log_.push_back(tag_ + ".Update");
        if (onUpdate_) onUpdate_();
    }
    void Free() override { log_.push_back(tag_ + ".Free"); }
    void Unload() override { log_.push_back(tag_ + ".Unload"); }

    std::string tag_;
    Log& log_;
    std::function<void()> onUpdate_;
};

// The stack works on its own: no factory, game logic or other system exists.
TEST(StateStackTest, RequestsWaitForTheTopStatesUpdateAndRunInOrder) {
    Log log;
    Recorded menu("Menu", log), game("Game", log), pause("Pause", log);
    StateStack stack;
    stack.Push(&menu);
    menu.onUpdate_ = [&] {
        stack.RequestChange(&game);
        stack.RequestPush(&pause);
    };
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTop(), &menu);  // nothing changes inside the update
    stack.RunRequests();
    EXPECT_EQ(stack.GetStates(), (std::vector<GameState*>{&game, &pause}));
    EXPECT_EQ(log, (Log{"Menu.Load", "Menu.Initialize", "Menu.Update", "Menu.Free", "Menu.Unload",
                        "Game.Load", "Game.Initialize", "Pause.Load", "Pause.Initialize"}));

    log.clear();
    stack.Change(&pause);  // the top itself: a restart that keeps what it loaded
    stack.RequestPop();
    stack.RequestPop();
    stack.RunRequests();
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(log, (Log{"Pause.Free", "Pause.Initialize", "Pause.Free", "Pause.Unload", "Game.Free",
                        "Game.Unload"}));
}

// A state pops only itself, and only from the top; everything over the
// bottom goes top first.
TEST(StateStackTest, APopOfAStateTakesOnlyThatStateFromTheTop) {
    AssertRecorder recorder;
    Log log;
    Recorded level("Level", log), editor("Editor", log), pause("Pause", log);
    StateStack stack;
    for (Recorded* state : {&level, &editor, &pause}) stack.Push(state);
    EXPECT_TRUE(stack.IsBuried(&editor));
    EXPECT_FALSE(stack.IsBuried(&pause));
    log.clear();
    stack.RequestPopOf(&editor);
    stack.RunRequests();
    EXPECT_EQ(stack.GetStates(), (std::vector<GameState*>{&level, &editor, &pause}));
    EXPECT_TRUE(log.empty());
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("not on top"));
    }

    stack.RequestPopToBottom();
    stack.RunRequests();
    EXPECT_EQ(stack.GetStates(), (std::vector<GameState*>{&level}));
    EXPECT_EQ(log, (Log{"Pause.Free", "Pause.Unload", "Editor.Free", "Editor.Unload"}));
}

// Everything over the bottom goes, top first, with a state whose push was
// queued in the same pass before it; then the bottom is changed, or
// restarted when it is the state asked for, and stands alone.
TEST(StateStackTest, AReplaceAllLeavesTheOneStateWhateverWasPushedBeforeItRan) {
    Log log;
    Recorded level("Level", log), editor("Editor", log), pause("Pause", log), menu("Menu", log);
    struct Case {
        Recorded* to;
        Log calls;
    };
    const Case cases[] = {
        {&menu,
         {"Pause.Load", "Pause.Initialize", "Pause.Free", "Pause.Unload", "Editor.Free",
          "Editor.Unload", "Level.Free", "Level.Unload", "Menu.Load", "Menu.Initialize"}},
        {&level,
         {"Pause.Load", "Pause.Initialize", "Pause.Free", "Pause.Unload", "Editor.Free",
          "Editor.Unload", "Level.Free", "Level.Initialize"}},
    };
    for (const Case& c : cases) {
        StateStack stack;
        stack.Push(&level);
        stack.Push(&editor);
        log.clear();
        stack.RequestPush(&pause);
        stack.RequestReplaceAll(c.to);
        stack.RunRequests();
        EXPECT_EQ(stack.GetStates(), (std::vector<GameState*>{c.to})) << c.to->tag_;
        EXPECT_EQ(log, c.calls) << c.to->tag_;
    }
}

TEST(StateStackTest, MissingStatesAreReportedAndChangeNothing) {
    AssertRecorder recorder;
    Log log;
    StateStack stack;
    stack.Push(nullptr);
    stack.Change(nullptr);
    stack.Pop();
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_TRUE(log.empty());
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_EQ(recorder.Count(), 3u);
        EXPECT_TRUE(recorder.Saw("Cannot pop a state: the state stack is empty."));
    }
}

}  // namespace
}  // namespace Vantorin
