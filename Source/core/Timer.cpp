#include "core/Timer.h"

#include "core/Core.h"
#include "core/Events.h"

namespace Vantorin {

namespace {

float GameTime() {
    Core* core = Singleton<Core>::Instance();
    return core ? core->GetGameTime() : 0.0f;
}

}  // namespace

Handle<Event> Timer::CallAfter(float seconds, bool actWhileIdle, Event::Action action) {
    // A component made outside a running game (a data-file check, a tool)
    // has no events system: its call is left out, as a Timer's is.
    if (!Events::Exists()) return Handle<Event>();
    const float deadline = GameTime() + seconds;
    auto gameTimeReached = [deadline] { return deadline <= GameTime(); };
    return Events::Instance()->Create(gameTimeReached, std::move(action), false, true,
                                      actWhileIdle);
}

void Timer::Cancel(Handle<Event>& call) {
    if (Events::Exists() && call.IsValid()) Events::Instance()->Remove(call);
    call = Handle<Event>();
}

Timer::Timer() {
    if (!Events::Exists()) return;
    event_ = Events::Instance()->Create([this] { return IsDue(); }, [this] { Fire(); }, false,
                                        false, false);
    if (Event* event = event_.Get()) event->Disable();
}

Timer::~Timer() {
    // The event may already be gone: a game state clears every event when it ends.
    if (Events::Exists() && event_.IsValid()) Events::Instance()->Remove(event_);
}

void Timer::Start(float interval, bool repeating, Callback callback) {
    interval_ = interval;
    startTime_ = GameTime();
    repeating_ = repeating;
    callback_ = std::move(callback);
    if (Event* event = event_.Get()) event->Enable();
}

bool Timer::IsDue() const {
    return startTime_ + interval_ <= GameTime();
}

void Timer::Fire() {
    if (callback_) callback_();
    Event* event = event_.Get();
    if (repeating_) {
        startTime_ = GameTime();
        if (event != nullptr) event->Enable();
    } else if (event != nullptr) {
        // A one-shot timer fires once; Start begins it again.
        event->Disable();
    }
}

}  // namespace Vantorin
