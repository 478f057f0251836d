#pragma once

#include <new>
#include <type_traits>

#include "core/Component.h"
#include "core/DeclaringClass.h"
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

// Whether T, or a class between it and Component, overrides Update.
template <class T>
inline constexpr bool kOverridesUpdate =
    !std::is_same_v<decltype(DeclaringClassOf<void()>(&T::Update)), Component*>;

// Whether T, or a class between it and Component, overrides HandleMessage.
template <class T>
inline constexpr bool kOverridesHandleMessage =
    !std::is_same_v<decltype(DeclaringClassOf<void(Message*)>(&T::HandleMessage)), Component*>;

template <class T>
class ComponentTypeCreator : public ComponentCreator {
public:
    Component* Create() override {
        // Components of one type share a pool of their own, so that a walk
        // over every component of a type reads them side by side.
        static const int kind = EngineMemory().AddKindPool(static_cast<int>(sizeof(T)));
        void* block = kind >= 0 ? EngineMemory().AllocateOfKind(kind)
                                : EngineMemory().Allocate(static_cast<int>(sizeof(T)));
        if (block == nullptr) return nullptr;
        T* component = ::new (block) T();
        static_cast<Component*>(component)->hasUpdate_ = kOverridesUpdate<T>;
        static_cast<Component*>(component)->hearsMessages_ = kOverridesHandleMessage<T>;
        return component;
    }
};

}  // namespace Vantorin
