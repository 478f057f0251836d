#pragma once

#include "core/State.h"

namespace Vantorin {

class AIBot;

namespace GenericAIStates {

// A state of a bot's "StateMachine" that picks where to go, searches the
// route there and hands straight back to the machine's first state (its one
// edge, always true, leads to state 0 at the next poll of the events).
//
// On entering: a bot that still holds a route drops it and searches again
// towards the same target region; otherwise a bot that has touched a region
// picks a target among the world registry's regions (Random() % count) and
// searches the route there; an alien ship returning home (mode 4) targets
// the alien mind's home region instead. A bot without a region, a world
// without regions, or a ship returning to no home searches nothing. The route is AIBot::GetPath:
// empty means none.
class PathFindingState : public State {
public:
    // The edge to state 0 on the owner's "StateMachine"; none, with a report,
    // when the owner has no machine.
    void SetUp() override;
    void Enter() override;

private:
    // The owner's AIBot, looked up on entering.
    AIBot* bot_ = nullptr;
};

}  // namespace GenericAIStates
}  // namespace Vantorin
