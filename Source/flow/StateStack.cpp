/*
 * Keeps a stack of state pointers and a queue of deferred changes to it. The Request methods only
 * append closures; RunRequests later runs them in order through the same Push, Pop and Change that
 * act at once. A state goes through Load, Initialize, Free and Unload in that order, except that a
 * restart repeats only Free and Initialize.
 */
#include "flow/StateStack.h"

#include <algorithm>
#include <utility>

#include "core/Assert.h"
#include "flow/GameState.h"

namespace Vantorin {

void StateStack::Push(GameState* state) {
    VANTORIN_FAIL_RETURN(state == nullptr, "Cannot push a state that does not exist.");
    // Stacked before it loads, so GetTop already returns the new state during its Load and
    // Initialize.
    states_.push_back(state);
    state->Load();
    state->Initialize();
}

void StateStack::Pop() {
    GameState* top = GetTop();
    VANTORIN_FAIL_RETURN(top == nullptr, "Cannot pop a state: the state stack is empty.");
    top->Free();
    top->Unload();
    states_.pop_back();
}

void StateStack::Change(GameState* state) {
    VANTORIN_FAIL_RETURN(state == nullptr, "Cannot change to a state that does not exist.");
    GameState* top = GetTop();
    if (top == state) {
        // A restart: it keeps what its Load read.
        top->Free();
        top->Initialize();
        return;
    }
    if (top) Pop();
    Push(state);
}

void StateStack::PopToBottom() {
    while (states_.size() > 1) Pop();
}

void StateStack::RequestPush(GameState* state) {
    commands_.push_back([this, state] { Push(state); });
}

void StateStack::RequestPop() {
    commands_.push_back([this] { Pop(); });
}

void StateStack::RequestChange(GameState* state) {
    commands_.push_back([this, state] { Change(state); });
}

void StateStack::RequestPopOf(GameState* state) {
    // The top is compared when the command runs, not when it is queued, since earlier requests may
    // change it.
    commands_.push_back([this, state] {
        VANTORIN_FAIL_RETURN(state == nullptr || GetTop() != state,
                             "Cannot pop a state that is not on top of the state stack.");
        Pop();
    });
}

void StateStack::RequestPopToBottom() {
    commands_.push_back([this] { PopToBottom(); });
}

void StateStack::RequestReplaceAll(GameState* state) {
    commands_.push_back([this, state] {
        // With A, B, C stacked and D asked for, C and B are popped, then Change pops A and pushes
        // D. If B is asked for, it is unloaded here and loaded again.
        PopToBottom();
        Change(state);
    });
}

bool StateStack::IsBuried(const GameState* state) const {
    const auto at = std::find(states_.begin(), states_.end(), state);
    return at != states_.end() && at + 1 != states_.end();
}

void StateStack::UpdateTop() {
    if (GameState* top = GetTop()) top->Update();
}

void StateStack::RunRequests() {
    // Commands a command appends run in this pass as well.
    while (!commands_.empty()) {
        // Taken off the list before it runs, so a command that calls RunRequests itself does not
        // find itself still queued.
        Command command = std::move(commands_.front());
        commands_.pop_front();
        command();
    }
}

}  // namespace Vantorin
