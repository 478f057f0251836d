#pragma once

#include <string>

#include "core/Component.h"

namespace Vantorin {

class Resource;

// The marker every resource object carries beside its resource component:
// it holds that component's name ("Housing", "Industry", ...), written by the
// resource's initialization, so code that knows only the object finds its
// Resource. The tooltip shows the name. The router takes the resources'
// actions only for objects that carry it.
//
// Data file: no values.
class BaseResource : public Component {
public:
    static constexpr const char* kTypeName = "BaseResource";

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}

    // The owner's component of the stored name as a Resource; null when
    // there is none (or it is no resource).
    Resource* GetResource() const;

    std::string name_;
};

// The resource of an object through its marker, or null.
Resource* ResourceOf(const class GameObject* object);

}  // namespace Vantorin
