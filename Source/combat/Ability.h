#pragma once

#include "core/Event.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/Memory.h"
#include "input/GameControl.h"

namespace Vantorin {

class GameObject;

// An action bound to one control of its object's Controller: OnPressed runs
// in the frame the control's triggered value exceeds pressThreshold_, OnHeld
// in every frame its value exceeds holdThreshold_, OnReleased in the frame it
// is let go. A Class owns its abilities and lists them.
//
// RegisterEvents makes the three events (none without a Controller);
// Unregister removes those that still exist. Whoever registers an ability
// unregisters it before it is destroyed, so no event outlives it.
class Ability : public MemoryObject, public IntrusiveList<Ability>::Node {
public:
    Ability() = default;
    // Reports when still listed by a class.
    ~Ability() override = default;
    Ability(const Ability&) = delete;
    Ability& operator=(const Ability&) = delete;

    // The ability's own set-up, before its events are registered.
    virtual void Initialize() {}
    virtual void OnPressed() {}
    virtual void OnHeld() {}
    virtual void OnReleased() {}

    // Finds the owner's Controller and makes the pressed, held and released
    // events; without an owner or a Controller it makes none. True when made.
    bool RegisterEvents();
    // Removes each of the three events that still exists.
    void Unregister();

    const Handle<Event>& GetHeldEvent() const { return held_; }

    int control_ = GameControl::Take;
    float pressThreshold_ = 0.0f;
    float holdThreshold_ = 0.0f;
    GameObject* owner_ = nullptr;

private:
    Handle<Event> pressed_;
    Handle<Event> held_;
    Handle<Event> released_;
};

}  // namespace Vantorin
