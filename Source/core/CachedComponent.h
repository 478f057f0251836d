#pragma once

#include <cstdint>

#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

// T's component of an object, looked up by name only when the object is
// another or its components changed: for what reads one every frame, of
// another object or of its own owner. Kept through the object's handle
// (Of(handle), or ComponentLink) it also gives null once the object went.
//
// The cache knows the object by its place, its id and its revision. The
// revision moves whenever a component joins, leaves, rests, wakes or starts
// or stops listening, so what was found by name stays the object's while
// it did not move; a new object made where a deleted one lay has another
// id. Objects made outside the factory all have id 0: one made where a
// deleted one lay, at the same revision, passes for it, so such objects
// must outlive the caches that keep them.
template <class T>
class CachedComponent {
public:
    // T's component of `object`; null when it has none.
    T* Of(const GameObject& object) {
        Refresh(object);
        return component_;
    }
    // T's component of `object`; null without the object or when it has none.
    T* Of(const GameObject* object) { return object != nullptr ? Of(*object) : nullptr; }
    // T's component of the object the handle gives; null when it gives none
    // (the object went) or the object has none.
    T* Of(const Handle<GameObject>& handle) {
        return Of(static_cast<const GameObject*>(handle.Get()));
    }
    // Looks T's component up again when `object` is another than the last
    // call's or has changed since; true then, so that a holder finds what
    // else it keeps of the object (other components, what they tell) in the
    // same turn, under the same check.
    bool Refresh(const GameObject& object) {
        if (object_ == &object && id_ == object.GetId() && revision_ == object.GetRevision())
            return false;
        object_ = &object;
        id_ = object.GetId();
        revision_ = object.GetRevision();
        component_ = object.GetComponent<T>();
        return true;
    }
    // What the last call gave, which may have gone since: only to be
    // prefetched, or read where the caller knows nothing changed since.
    T* Kept() const { return component_; }

private:
    T* component_ = nullptr;
    const GameObject* object_ = nullptr;
    uint64_t revision_ = 0;
    uint32_t id_ = 0;
};

}  // namespace Vantorin
