#pragma once

#include <cstddef>

namespace Vantorin {

// Base of the network layer's objects: they live in the network arena, so
// the network thread never touches the engine arena. When the arena refuses
// a block (it has reported why), `new` yields null instead of an object:
// callers check.
class NetworkMemoryObject {
public:
    virtual ~NetworkMemoryObject() = default;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);
};

}  // namespace Vantorin
