#pragma once

#include <new>

#include "core/Component.h"
#include "core/Memory.h"

namespace Vantorin {

// The factory's registry entry that makes components of one type.
class ComponentCreator : public MemoryObject {
public:
    ~ComponentCreator() override = default;
    // A new component with its constructor's defaults, or null when the
    // engine arena has no block for it.
    virtual Component* Create() = 0;
};

template <class T>
class ComponentTypeCreator : public ComponentCreator {
public:
    Component* Create() override {
        void* block = EngineMemory().Allocate(static_cast<int>(sizeof(T)));
        if (block == nullptr) return nullptr;
        return ::new (block) T();
    }
};

}  // namespace Vantorin
