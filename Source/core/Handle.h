#pragma once

#include <cstdint>
#include <functional>

#include "core/Assert.h"

namespace Vantorin {

// A reference to a game object or an event by id. Every dereference resolves
// the id again, so a handle to something destroyed is caught, not followed.
template <class T>
class Handle {
public:
    using Resolver = std::function<T*(uint32_t)>;

    Handle() = default;
    Handle(uint32_t id, T* pointer) : id_(id), pointer_(pointer) {}
    Handle(const Handle& other) = default;

    // Copies the id and caches what it resolves to now (null for a dead id).
    Handle& operator=(const Handle& other) {
        id_ = other.id_;
        pointer_ = Resolve(id_);
        return *this;
    }

    T* operator->() const {
        T* value = Resolve(id_);
        VANTORIN_ASSERT(AssertError, value == nullptr, "Cannot dereference handle, invalid data.");
        return value;
    }
    T& operator*() const { return *operator->(); }

    bool IsValid() const { return Resolve(id_) != nullptr; }
    // The target, or null when it is gone; never reports.
    T* Get() const { return Resolve(id_); }
    uint32_t GetId() const { return id_; }
    T* GetCachedPointer() const { return pointer_; }

    bool operator==(const Handle& other) const { return id_ == other.id_; }
    bool operator!=(const Handle& other) const { return id_ != other.id_; }

    // The one resolver for T. Installed before anything can resolve, so it is
    // a function-local static rather than a static member initialised in
    // some translation unit's turn.
    static Resolver& GetResolver() {
        static Resolver resolver;
        return resolver;
    }
    static void SetResolver(Resolver resolver) { GetResolver() = std::move(resolver); }

private:
    static T* Resolve(uint32_t id) { return GetResolver()(id); }

    uint32_t id_ = 0;
    T* pointer_ = nullptr;
};

}  // namespace Vantorin
