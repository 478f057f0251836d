#pragma once

#include "core/Event.h"
#include "core/Handle.h"
#include "core/Memory.h"

namespace Vantorin {

class StateMachine;

// A transition of a state: a repeating event whose action changes the
// machine to the target state while the condition holds.
class Edge : public MemoryObject {
public:
    // Registers the edge's event (enabled); the caller adds the edge to its state.
    static Edge* Create(StateMachine* machine, Event::Condition condition, int target);

    const Handle<Event>& GetEvent() const { return event_; }

private:
    Edge() = default;

    int target_ = 0;
    Handle<Event> event_;
};

}  // namespace Vantorin
