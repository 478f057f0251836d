#pragma once

#include <cstdint>

#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

// Which object, as of which revision, its holder last found things on. The
// revision moves whenever a component joins, leaves, rests, wakes or starts
// or stops listening, so what was found by name stays the object's while
// neither moved. The object is known by its place and its id together: a
// new object made where a deleted one lay has another id. Objects made
// outside the factory all have id 0: one made where a deleted one lay, at
// the same revision, passes for it, so such objects must outlive the
// holders that keep them.
class RevisionKey {
public:
    // False while `object` is the one of the last call and has not changed
    // since; otherwise true, and the key is now the object's: the holder
    // finds what it keeps again.
    bool Renew(const GameObject& object) {
        if (object_ == &object && id_ == object.GetId() && revision_ == object.GetRevision())
            return false;
        object_ = &object;
        id_ = object.GetId();
        revision_ = object.GetRevision();
        return true;
    }

private:
    const GameObject* object_ = nullptr;
    uint64_t revision_ = 0;
    uint32_t id_ = 0;
};

// T's component of an object, looked up by name only when the object is
// another or its components changed: for what reads one every frame.
template <class T>
class CachedComponent {
public:
    // T's component of `object`; null when it has none.
    T* Of(const GameObject& object) {
        if (key_.Renew(object)) component_ = object.GetComponent<T>();
        return component_;
    }
    // T's component of the object the handle gives; null when it gives none
    // (the object went) or the object has none.
    T* Of(const Handle<GameObject>& handle) {
        const GameObject* object = handle.Get();
        return object != nullptr ? Of(*object) : nullptr;
    }
    // What the last call gave, which may have gone since: only to be
    // prefetched, or read where the caller knows nothing changed since.
    T* Kept() const { return component_; }

private:
    T* component_ = nullptr;
    RevisionKey key_;
};

}  // namespace Vantorin
