#include "core/Memory.h"

#include <cstdlib>

namespace Vantorin {

Memory::Memory(int, int maxObjectSize) : maxObjectSize_(maxObjectSize ? maxObjectSize : 8192) {}
Memory::~Memory() = default;

void* Memory::Allocate(int size) {
    ++liveCount_;
    return std::malloc(size > 0 ? size : 1);
}

void Memory::Free(void* block) {
    if (!block) return;
    --liveCount_;
    std::free(block);
}

Memory& EngineMemory() {
    static Memory* arena = new Memory(32 * 1024 * 1024, 0x8000);
    return *arena;
}

void* MemoryObject::operator new(size_t size) {
    return EngineMemory().Allocate(static_cast<int>(size));
}

void MemoryObject::operator delete(void* block) { EngineMemory().Free(block); }

}  // namespace Vantorin
