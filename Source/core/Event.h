#pragma once

#include <cstdint>
#include <functional>

#include "core/IntrusiveList.h"
#include "core/Memory.h"

namespace Vantorin {

class Events;

// A condition paired with an action, polled once per frame by Events while
// the event is enabled (on the active list).
class Event : public MemoryObject, public IntrusiveList<Event>::Node {
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    // Takes the event off the active list; it stays registered under its id.
    void Disable();
    // Puts a disabled event at the front of the active list: it is first
    // evaluated in the next pass.
    void Enable();
    // Removes and deletes the event (Events::Remove).
    void Destroy();

    bool IsEnabled() const { return GetList() != nullptr; }

    // The first byte the events' walk reads of the event and the byte after
    // the last (see the fields): what the walk fetches ahead. Only addresses:
    // nothing of the event is read.
    const void* WalkedFront() const { return static_cast<const IntrusiveList<Event>::Node*>(this); }
    const void* WalkedBack() const { return &walkIndex_ + 1; }

    // What the walk reads of every event comes first, right after the list
    // links: the condition, then the flags and where the event came in the
    // last walk. An event whose condition gives its idle value takes those
    // and the links: most often two cache lines, at times one.
    Condition condition_;
    bool actWhileIdle_ = false;
    bool idleValue_ = false;
    bool keep_ = true;

private:
    friend class Events;
    Event() = default;

    // Removed during a walk: no longer registered, deleted once the walk ends.
    bool removed_ = false;
    // Where the event came in the last walk that reached it (Events::walked_).
    // Written only when it changed: the order changes little from one walk
    // to the next.
    uint32_t walkIndex_ = 0;

public:
    // What the walk reads only when the event is due, or when it changed.
    uint32_t id_ = 0;
    Action action_;

private:
    // Where a walk that holds this event goes on once it was taken off the
    // list during the walk: the event that followed it then.
    IntrusiveList<Event>::Node* walkNext_ = nullptr;
};

}  // namespace Vantorin
