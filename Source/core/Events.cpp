#include "core/Events.h"

#include "core/Assert.h"
#include "core/Prefetch.h"

namespace Vantorin {

namespace {

IntrusiveList<Event>::Node* NextNode(IntrusiveList<Event>::Node* node) {
    IntrusiveList<Event>::Iterator it(node);
    ++it;
    return it.GetNode();
}

// Starts loading what the walk reads of `target`, which may be gone: only
// its address is used, with the offsets of that part as the live event
// `walked` gives them.
void FetchWalked(const Event* walked, const Event* target) {
    if (target == nullptr) return;
    const char* start = reinterpret_cast<const char*>(walked);
    const auto front = static_cast<const char*>(walked->WalkedFront()) - start;
    const auto back = static_cast<const char*>(walked->WalkedBack()) - start;
    Prefetch(reinterpret_cast<const char*>(target) + front, size_t(back - front));
}

// Events lie scattered over memory in the list's order: while one is
// evaluated, the one after the next starts loading (the next one's link to
// it came in the same way a step earlier). Only the links of events on the
// list are read, before any action runs; nothing changes.
void FetchByLinks(Event* event, IntrusiveList<Event>::Node* end) {
    IntrusiveList<Event>::Node* next = NextNode(event);
    if (next == nullptr || next == end) return;
    IntrusiveList<Event>::Node* afterNext = NextNode(next);
    if (afterNext == nullptr || afterNext == end) return;
    FetchWalked(event, static_cast<Event*>(afterNext));
}

// How many events ahead of the walk the last walk's order is followed: far
// enough for an event from main memory to arrive before its turn.
constexpr uint32_t kFetchDistance = 8;

}  // namespace

void Event::Disable() {
    if (IsEnabled()) Events::Instance()->Unlink(this);
}

void Event::Enable() {
    if (IsEnabled() || removed_) return;
    Events::Instance()->active_.PushFront(this);
}

void Event::Destroy() {
    Events::Instance()->Remove(id_);
}

Events::Events() {
    Handle<Event>::SetTable(&table_);
}

Events::~Events() {
    Clear();
    for (Event* event : removedDuringWalk_) delete event;
    removedDuringWalk_.clear();
    if (Handle<Event>::GetTable() == &table_) Handle<Event>::SetTable(nullptr);
}

Handle<Event> Events::Create(Event::Condition condition, Event::Action action, bool idleValue,
                             bool removeAfterFiring, bool actWhileIdle) {
    Event* event = new Event;
    event->actWhileIdle_ = actWhileIdle;
    event->idleValue_ = idleValue;
    event->condition_ = std::move(condition);
    event->action_ = std::move(action);
    event->keep_ = !removeAfterFiring && !actWhileIdle;
    event->id_ = ++lastId_;
    const bool inserted = events_.insert(EventPair(event->id_, event)).second;
    if (VANTORIN_FAILED(!inserted, "Event failed to insert into events container.")) {
        delete event;
        return Handle<Event>();
    }
    table_.Insert(event->id_, event);
    active_.PushBack(event);
    return Handle<Event>(event->id_, event);
}

// The list is a chain through memory the walk could only follow one event at
// a time; the last walk's order lets it start loading events well ahead.
// That order reaches, some events earlier, the event after the next of
// every event it holds but those near its ends; the links fetch ahead for
// those and for the events new since (enabled ones wait at the front of
// the list, created ones at its back). An event came in the last walk when
// that walk's entry at its noted place is the event itself; only the part
// of each event that the walk reads is fetched.
void Events::FetchAhead(Event* event, IntrusiveList<Event>::Node* end) {
    const uint32_t index = event->walkIndex_;
    const bool walkedLast = index < walkedBefore_.size() && walkedBefore_[index] == event;
    const uint32_t ahead = index + kFetchDistance;
    if (walkedLast && ahead < walkedBefore_.size()) FetchWalked(event, walkedBefore_[ahead]);
    const uint32_t afterNext = index + 2;
    if (!walkedLast || afterNext < kFetchDistance || afterNext >= walkedBefore_.size())
        FetchByLinks(event, end);
    const auto place = static_cast<uint32_t>(walked_.size());
    if (event->walkIndex_ != place) event->walkIndex_ = place;
    walked_.push_back(event);
}

void Events::Unlink(Event* event) {
    if (!event->IsEnabled()) return;
    // The event keeps its place in a walk that already holds it.
    event->walkNext_ = NextNode(event);
    active_.Remove(event);
}

void Events::Discard(Event* event) {
    Unlink(event);
    if (walking_) {
        event->removed_ = true;
        removedDuringWalk_.push_back(event);
    } else {
        delete event;
    }
}

void Events::Remove(uint32_t id) {
    auto find = events_.find(id);
    VANTORIN_FAIL_RETURN(find == events_.end(), "Event with ID of %d does not exist.",
                         static_cast<int>(id));
    Event* event = find->second;
    events_.erase(find);
    table_.Erase(id);
    Discard(event);
}

void Events::Clear() {
    // From the back, as the list empties itself.
    while (!active_.Empty()) Unlink(&*active_.Last());
    for (EventPair& pair : events_) Discard(pair.second);
    events_.clear();
    table_.Clear();
    walked_.clear();
    walkedBefore_.clear();
}

// The walk, from the front of the active list:
// - an event whose condition gives its idle value runs its action only when
//   it acts while idle; a repeating event runs its action; either way the
//   walk goes on with the event that now follows it, or, when the action
//   took it off the list, with the event that followed it then;
// - a one-shot event is unlinked before its action and deleted after it; the
//   walk goes on with the event that followed it before the action;
// - events created during the pass are appended and reached in this pass;
//   events enabled during the pass go to the front and wait for the next;
//   an event disabled during the pass that the walk already holds is still
//   visited, which lets a state machine's old edges after the firing one
//   be evaluated in the same pass.
// Events removed during the walk are deleted only after it, so no step of
// the walk can reach freed memory; the walk skips them.
void Events::Update() {
    if (walking_) return;
    walking_ = true;
    walked_.swap(walkedBefore_);
    walked_.clear();
    IntrusiveList<Event>::Node* end = active_.End().GetNode();
    IntrusiveList<Event>::Node* node = active_.Begin().GetNode();
    while (node != nullptr && node != end) {
        Event* event = static_cast<Event*>(node);
        if (event->removed_) {
            node = event->walkNext_;
            continue;
        }
        FetchAhead(event, end);
        const bool result = event->condition_();
        if (result == event->idleValue_ || event->keep_) {
            if (result != event->idleValue_ || event->actWhileIdle_) event->action_();
            node = event->IsEnabled() ? NextNode(event) : event->walkNext_;
        } else {
            node = event->IsEnabled() ? NextNode(event) : event->walkNext_;
            Unlink(event);
            event->action_();
            // An action that removed its own event leaves nothing to remove:
            // reported, and nothing else happens.
            Remove(event->id_);
        }
    }
    walking_ = false;
    for (Event* event : removedDuringWalk_) delete event;
    removedDuringWalk_.clear();
}

}  // namespace Vantorin
