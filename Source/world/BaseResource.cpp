/*
 * Goes from an object to its marker to its Resource by name, so a missing object, marker, name or
 * matching component gives null.
 */
#include "world/BaseResource.h"

#include "core/GameObject.h"
#include "world/Resource.h"

namespace Vantorin {

Resource* BaseResource::GetResource() const {
    if (owner_ == nullptr || name_.empty()) return nullptr;
    return dynamic_cast<Resource*>(owner_->GetComponent(name_));
}

Resource* ResourceOf(const GameObject* object) {
    const BaseResource* marker = object != nullptr ? object->GetComponent<BaseResource>() : nullptr;
    return marker != nullptr ? marker->GetResource() : nullptr;
}

}  // namespace Vantorin
