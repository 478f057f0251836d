/*
 * Takes the memory of network objects from the arena; noexcept makes `new` skip the constructor on
 * null.
 */
#include "network/NetworkMemoryObject.h"

#include "core/NetworkMemory.h"

namespace Vantorin {

void* NetworkMemoryObject::operator new(size_t size) noexcept {
    return NetworkMemory::Allocate(static_cast<int>(size));
}

void NetworkMemoryObject::operator delete(void* block) {
    if (block != nullptr) NetworkMemory::Free(block);
}

}  // namespace Vantorin
