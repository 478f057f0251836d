#pragma once

#include <functional>
#include <list>
#include <vector>

#include "core/MemoryAllocator.h"

namespace Vantorin {

class GameState;

// The stack of game states and the queue of requests that change it, over
// plain data: no system or singleton is needed to drive it. Only the top
// state is updated. Requests are carried out by RunRequests, which the game
// logic calls right after the top state's update, so no state is replaced in
// the middle of its own update. The states belong to their owners: none is
// freed or unloaded when the stack goes.
class StateStack {
public:
    using Command = std::function<void()>;

    // At once: push and load and initialize the state.
    void Push(GameState* state);
    // At once: free and unload the top state and take it off the stack.
    void Pop();
    // At once: replace the top state; a change to the top state itself frees
    // and initializes it again, keeping what it loaded.
    void Change(GameState* state);

    // The same, queued until the next RunRequests.
    void RequestPush(GameState* state);
    void RequestPop();
    void RequestChange(GameState* state);
    // Queued: takes `state` off when it is on top then; a state that is not
    // on top is left where it is, with a report, so no caller ever pops a
    // state that is not its own.
    void RequestPopOf(GameState* state);
    // Queued: takes every state over the bottom one off, top first, so each
    // gives back what it changed in the order it changed it.
    void RequestPopToBottom();
    // Queued: takes every state over the bottom one off as RequestPopToBottom
    // does, then changes the bottom one to `state` (a restart when it is
    // `state` already), leaving `state` as the one state on the stack. A
    // change alone replaces only whatever is on top when it runs, which may
    // be a state pushed by an earlier request of the same pass.
    void RequestReplaceAll(GameState* state);

    // Updates the top state, if any.
    void UpdateTop();
    // Carries out the queued requests in order; requests a request makes run
    // in the same pass.
    void RunRequests();

    // The state on top of the stack, or null when the stack is empty.
    GameState* GetTop() const { return states_.empty() ? nullptr : states_.back(); }
    const std::vector<GameState*>& GetStates() const { return states_; }
    // Whether the state is on the stack with another state over it.
    bool IsBuried(const GameState* state) const;

private:
    // At once: free and unload every state over the bottom one, top first.
    void PopToBottom();

    std::vector<GameState*> states_;
    std::list<Command, MemoryAllocator<Command>> commands_;
};

}  // namespace Vantorin
