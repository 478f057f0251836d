#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace Vantorin {

class Body;
class GameObject;
class Planet;
class Train;
class Transform;

// The components of an object a cart reads every step (any may be null),
// found by name once.
struct ObjectParts {
    uint32_t id = 0;
    const GameObject* object = nullptr;
    uint64_t revision = 0;
    Planet* planet = nullptr;
    Transform* transform = nullptr;
    Body* body = nullptr;
    Train* train = nullptr;
};

// A few objects' parts, kept while each handle still gives the same object
// and that object's components have not changed (its revision), so that a
// step asks the id table once instead of looking components up by name. An
// object that goes or changes is looked up again; one the handle no longer
// gives has no parts.
class ObjectPartsCache {
public:
    static constexpr int kSlots = 4;

    // The parts of the object the handle gives; all null when none.
    const ObjectParts& Of(const Handle<GameObject>& handle);

private:
    ObjectParts slots_[kSlots];
    int replace_ = 0;
    ObjectParts none_;
};

}  // namespace Vantorin
