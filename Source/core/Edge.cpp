/*
 * Builds an edge around a registered event; its action captures the raw machine pointer, so the
 * machine must outlive the event.
 */
#include "core/Edge.h"

#include "core/Events.h"
#include "core/StateMachine.h"

namespace Vantorin {

Edge* Edge::Create(StateMachine* machine, Event::Condition condition, int target) {
    Edge* edge = new Edge;
    edge->target_ = target;
    edge->event_ = Events::Instance()->Create(
        std::move(condition), [machine, target] { machine->ChangeState(target); }, false, false,
        false);
    return edge;
}

}  // namespace Vantorin
