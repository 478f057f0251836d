#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Event.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/Singleton.h"
#include "core/System.h"

namespace Vantorin {

// The events system: evaluates every enabled event's condition once per frame
// and runs its action when the result differs from the event's idle value
// (and, for events so marked, also when it does not). Control bindings,
// state-machine transitions and delayed calls are all events.
class Events : public Singleton<Events>, public System {
public:
    using EventPair = std::pair<const uint32_t, Event*>;

    Events();
    ~Events() override;

    // Registers an enabled event at the back of the active list. A one-shot
    // event (removeAfterFiring) is deleted right after its action ran.
    Handle<Event> Create(Event::Condition condition, Event::Action action, bool idleValue,
                         bool removeAfterFiring, bool actWhileIdle);
    // Unregisters and deletes the event; an id that is not registered is
    // reported and nothing else happens.
    void Remove(uint32_t id);
    void Remove(const Handle<Event>& event) { Remove(event.GetId()); }
    // Deletes every event; ids go on counting from the last one handed out.
    void Clear();

    int GetActiveCount() const { return active_.Size(); }
    size_t GetEventCount() const { return events_.size(); }

    const char* GetName() const override { return "Events"; }
    void HandleMessage(Message*) override {}
    // One pass over the active list (see Events.cpp for the walk's rules).
    void Update() override;

private:
    friend class Event;
    void Unlink(Event* event);
    void Discard(Event* event);
    // Starts loading the events the walk reaches a few steps after `event`,
    // and notes where the walk reached it.
    void FetchAhead(Event* event, IntrusiveList<Event>::Node* end);

    std::unordered_map<uint32_t, Event*> events_;
    // The same events by id, for handles to resolve through.
    IdTable<Event> table_;
    IntrusiveList<Event> active_;
    uint32_t lastId_ = 0;
    bool walking_ = false;
    // The events in the order this walk reached them, and the last walk's:
    // the order changes little from one frame to the next, so the event that
    // came some steps after this one last time is a good one to start
    // loading. Only ever prefetched: entries may name events deleted since.
    std::vector<Event*> walked_;
    std::vector<Event*> walkedBefore_;
    // Events removed during a walk: the walk may still hold them, so they are
    // deleted only once it ends.
    std::vector<Event*> removedDuringWalk_;
};

}  // namespace Vantorin
