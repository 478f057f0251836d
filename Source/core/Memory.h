#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/PoolAllocator.h"
#include "core/StackAllocator.h"

namespace Vantorin {

// An arena: one heap block serving ten pools of fixed block sizes (8 to 2048
// bytes, and one large pool), whose pool objects and pages are all carved
// from the block. Pages are never returned before the arena is destroyed.
//
// Besides the pools by size, an arena can hold pools of one kind of object
// each (AddKindPool): their blocks are exactly as large as the object, and
// objects of the kind lie side by side in their pages instead of among other
// objects of the same size class, so a walk over every object of a kind
// reads dense, consecutive memory.
//
// What happens when a pool needs a page and the block is full: a stopping
// arena ends the program with a message; a growing arena takes a further
// chunk of the same size from the heap and carves pages from it, so it is
// bounded only by the heap; a refusing arena hands out null (reported once
// a burst) until blocks come back, so that what outside input makes it
// hold stays within its size and the caller drops what it cannot keep.
class Memory {
public:
    static constexpr int MAX_POOLS = 10;
    // Pool ids are one byte: the kind pools take the ids after the size pools.
    static constexpr int MAX_KIND_POOLS = 255 - MAX_POOLS;

    enum class WhenFull { Stop, Grow, Refuse };

    // `maxObjectSize` is the tenth pool's object size; 0 means 8192.
    Memory(int size, int maxObjectSize, WhenFull whenFull = WhenFull::Stop);
    virtual ~Memory();

    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // A block of at least `size` bytes from the smallest pool that fits, or
    // null when no pool is large enough or a refusing arena is full.
    void* Allocate(int size) {
        // The first pool whose objects are large enough. Pools 1 to 9 hold
        // 8 << (id - 1) bytes, so the bit width of the request names the pool;
        // this is the choice a binary search over the ascending sizes makes.
        int first;
        if (size <= 8) {
            first = 0;
        } else if (size <= 2048) {
            first = 29 - __builtin_clz(static_cast<unsigned>(size - 1));
        } else {
            first = size <= maxObjectSize_ ? MAX_POOLS - 1 : MAX_POOLS;
        }
        if (first >= MAX_POOLS) return RefuseAllocation(first, size);
        return Counted(pools_[first]->Allocate());
    }

    // A pool for objects of one kind, `size` bytes each: its index for
    // AllocateOfKind, or -1 when the size is past the largest pool's or every
    // kind pool id is taken (the caller then allocates by size).
    int AddKindPool(int size);

    // A block from kind pool `kind`; null when a refusing arena is full.
    void* AllocateOfKind(int kind) { return Counted(kindPools_[kind]->Allocate()); }

    // Returns a block to the pool named by its header.
    void Free(void* block) {
        if (block == nullptr) return;
        const int poolId = static_cast<const unsigned char*>(block)[PoolAllocator::kPoolIdOffset];
        // A byte that names no pool means the block never came from an arena;
        // indexing with it would read outside the pool tables.
        if (poolId < 1 || poolId > MAX_POOLS + kindPoolCount_) return RefuseFree(poolId);
        PoolAllocator* pool =
            poolId <= MAX_POOLS ? pools_[poolId - 1] : kindPools_[poolId - MAX_POOLS - 1];
        if (pool->Free(block)) --liveCount_;
    }

    // Blocks handed out and not yet freed.
    int GetLiveCount() const { return liveCount_; }
    int GetMaxObjectSize() const { return maxObjectSize_; }
    // Pool `index` (0 to MAX_POOLS - 1; its pool id is index + 1).
    const PoolAllocator& GetPool(int index) const { return *pools_[index]; }
    int GetKindPoolCount() const { return kindPoolCount_; }
    const PoolAllocator& GetKindPool(int kind) const { return *kindPools_[kind]; }
    // The bytes of the blocks handed out now, over every pool.
    long long GetLiveBlockBytes() const;
    const StackAllocator& GetStack() const { return stack_; }
    bool Grows() const { return whenFull_ == WhenFull::Grow; }
    bool Refuses() const { return whenFull_ == WhenFull::Refuse; }
    // Requests a full refusing arena answered with null.
    int GetRefusedCount() const { return refusedCount_; }
    // The chunks a growing arena added after its first block.
    int GetChunkCount() const { return static_cast<int>(chunks_.size()); }
    // Every byte taken from the heap: the first block and the added chunks.
    long long GetReservedBytes() const;
    // Room for one page of a pool: from the first block, else from an added
    // chunk with room, else from a new chunk (growing arenas only); null when
    // none can be had (a refusing arena makes no report: its pool does).
    void* TakePage(int bytes);

private:
    // `block` as a pool handed it out, counted as live, or as refused (null).
    void* Counted(void* block) {
        if (block == nullptr) {
            ++refusedCount_;
        } else {
            ++liveCount_;
        }
        return block;
    }
    // The pool with id `poolId`, its object part `objectSize` bytes; null
    // only for a kind pool that a full refusing arena has no room for.
    PoolAllocator* CreatePool(int poolId, int objectSize);
    // Report a request no pool can serve (returning null) and a block whose
    // header names no pool.
    void* RefuseAllocation(int best, int size) const;
    void RefuseFree(int poolId) const;

    StackAllocator stack_;
    PoolAllocator* pools_[MAX_POOLS];
    PoolAllocator* kindPools_[MAX_KIND_POOLS] = {};
    int kindPoolCount_ = 0;
    int liveCount_;
    int maxObjectSize_;
    WhenFull whenFull_;
    int refusedCount_ = 0;
    std::vector<std::unique_ptr<StackAllocator>> chunks_;
};

// The engine arena (32 MiB, largest pool 32768 bytes; it grows by chunks of
// 32 MiB when full). Built on first use, so it exists before any static
// object that allocates from it, and never torn down, so objects freed while
// statics are destroyed still find it.
Memory& EngineMemory();

// Base of every engine object that lives in the engine arena.
class MemoryObject {
public:
    virtual ~MemoryObject() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
};

}  // namespace Vantorin
