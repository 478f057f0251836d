#include "core/State.h"

#include "core/Edge.h"
#include "core/Events.h"

namespace Vantorin {

bool EdgeOrder::operator()(const Edge* a, const Edge* b) const {
    return a->GetEvent().GetId() < b->GetEvent().GetId();
}

State::~State() {
    for (Edge* edge : edges_) {
        // The events may already be gone: a game state clears every event when it ends.
        if (Events::Exists() && edge->GetEvent().IsValid())
            Events::Instance()->Remove(edge->GetEvent());
        delete edge;
    }
    edges_.clear();
}

void State::DisableEdges() {
    for (Edge* edge : edges_)
        if (Event* event = edge->GetEvent().operator->()) event->Disable();
}

void State::EnableEdges() {
    // Each goes to the front: the last edge first, so the first ends up first.
    for (auto it = edges_.rbegin(); it != edges_.rend(); ++it)
        if (Event* event = (*it)->GetEvent().operator->()) event->Enable();
}

}  // namespace Vantorin
