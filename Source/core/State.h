#pragma once

#include <set>

#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Memory.h"
#include "core/MemoryAllocator.h"

namespace Vantorin {

class Edge;
class Message;

// Edges in the order they were created (their events' ids), so a state's
// transitions are tested in the same order on every run.
struct EdgeOrder {
    bool operator()(const Edge* a, const Edge* b) const;
};

// Base of every state of a StateMachine. A state creates its transitions,
// the edges, in SetUp; only the current state's edges are active.
class State : public MemoryObject {
public:
    using EdgeSet = std::set<Edge*, EdgeOrder, MemoryAllocator<Edge*>>;

    State() = default;
    // Removes every edge's event, so no transition of a deleted state can fire.
    ~State() override = 0;

    // Once, when the state is added to its machine.
    virtual void SetUp() {}
    // Messages that reach the machine while this state is current.
    virtual void HandleMessage(Message*) {}
    virtual void Enter() {}
    virtual void Update() {}
    // When the state stops being current (and before it is entered again).
    virtual void Exit() {}

    void DisableEdges();
    // The edges go to the front of the active events, first edge first.
    void EnableEdges();
    // Takes ownership of an edge made with Edge::Create.
    void AddEdge(Edge* edge) { edges_.insert(edge); }

    // True while the machine holding the state has it as its current one:
    // it moves with the machine's index, so an edge can ask its own state
    // rather than the machine.
    bool IsCurrent() const { return isCurrent_; }

protected:
    Handle<GameObject> owner_;
    EdgeSet edges_;

private:
    friend class StateMachine;
    // Last, next to the fields of the derived state that its edges read.
    bool isCurrent_ = false;
};

}  // namespace Vantorin
