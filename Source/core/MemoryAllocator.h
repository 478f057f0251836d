#pragma once

#include <climits>
#include <cstddef>
#include <new>

#include "core/Memory.h"
#include "core/PoolAllocator.h"

namespace Vantorin {

// Allocator for standard containers of engine types: their nodes come from the
// engine arena and go back to the pool named in each block's header.
template <class T>
class MemoryAllocator {
public:
    using value_type = T;

    MemoryAllocator() noexcept = default;
    template <class U>
    MemoryAllocator(const MemoryAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= PoolAllocator::kObjectAlignment,
                      "pool blocks are aligned to 16 bytes only");
        if (count > static_cast<size_t>(INT_MAX) / sizeof(T)) throw std::bad_alloc();
        void* block = EngineMemory().Allocate(static_cast<int>(count * sizeof(T)));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { EngineMemory().Free(block); }

    template <class U>
    bool operator==(const MemoryAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const MemoryAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace Vantorin
