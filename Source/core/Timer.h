#pragma once

#include <functional>

#include "core/Event.h"
#include "core/Handle.h"
#include "core/Memory.h"

namespace Vantorin {

// Delayed calls and repeating timers: events whose condition compares the
// core's game time with a deadline.
class Timer : public MemoryObject {
public:
    using Callback = std::function<void()>;

    // A stopped timer: its event exists but is disabled until Start. Without
    // an events system it has no event and never fires.
    Timer();
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // A one-shot call of `action` once the game time has advanced by
    // `seconds`; with actWhileIdle the action also runs in every frame before.
    // Without an events system the call is left out and the handle is empty.
    static Handle<Event> CallAfter(float seconds, bool actWhileIdle, Event::Action action);
    // Removes a pending call (nothing when it ran or went already) and
    // empties the handle: what a component does for its calls when it goes.
    static void Cancel(Handle<Event>& call);

    // Calls `callback` once `interval` seconds of game time have passed;
    // a repeating timer then waits the interval again, counted from the game
    // time at which it fired, so the period drifts by up to a frame. The
    // callback may change the interval for the waits that follow.
    void Start(float interval, bool repeating, Callback callback);
    void SetInterval(float seconds) { interval_ = seconds; }
    float GetInterval() const { return interval_; }
    bool IsDue() const;
    void Fire();

    const Handle<Event>& GetEvent() const { return event_; }

private:
    float interval_ = 0.0f;
    float startTime_ = 0.0f;
    bool repeating_ = false;
    Callback callback_;
    Handle<Event> event_;
};

}  // namespace Vantorin
