#pragma once

#include "core/CachedComponent.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

// A component of another object, kept from frame to frame through that
// object's handle, as everything that may go is kept: Get() gives null once
// the object is destroyed or the component has left it, never a freed one.
// The component is found by its type's name again only when the object's
// components changed, so a frame's Get() costs one resolution of the handle.
//
//     ComponentLink<Region> from_;
//     from_.Set(leg.from);                     // on entering
//     if (Region* from = from_.Get()) ...      // in any later frame
template <class T>
class ComponentLink {
public:
    ComponentLink() = default;

    // Keeps `component`, the one its object holds under T's name; null, or
    // a component on no object, keeps none.
    void Set(T* component) {
        GameObject* object = component != nullptr ? component->GetOwner() : nullptr;
        object_ = object != nullptr ? object->GetHandle() : Handle<GameObject>();
        found_ = CachedComponent<T>();
        if (object != nullptr) found_.Of(*object);
    }
    void Reset() { Set(nullptr); }

    // The component; null when none is kept or it went.
    T* Get() const { return found_.Of(object_); }
    // The object the component was kept on (it may be gone): its id tells it
    // from any object made later, even where it lay.
    const Handle<GameObject>& GetObject() const { return object_; }

private:
    Handle<GameObject> object_;
    mutable CachedComponent<T> found_;
};

}  // namespace Vantorin
