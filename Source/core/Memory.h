#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorin {

// An arena of fixed-size pools.
// NOTE: provisional: blocks come from the C heap until the pools land. The
// public calls below are the ones the rest of the engine may use.
class Memory {
public:
    Memory(int size, int maxObjectSize);
    virtual ~Memory();

    // A block of at least `size` bytes, or null when no pool is large enough.
    void* Allocate(int size);
    // Returns a block to the pool named by its header.
    void Free(void* block);
    int GetLiveCount() const { return liveCount_; }
    int GetMaxObjectSize() const { return maxObjectSize_; }

private:
    int liveCount_ = 0;
    int maxObjectSize_ = 0;
};

// The engine arena (32 MiB, largest pool 32768 bytes). Built on first use, so
// it exists before any static object that allocates from it.
Memory& EngineMemory();

// Base of every engine object that lives in the engine arena.
class MemoryObject {
public:
    virtual ~MemoryObject() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
};

}  // namespace Vantorin
