#include "core/Memory.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/Assert.h"
#include "core/PoolAllocator.h"

namespace Vantorin {

namespace {

constexpr int kEngineArenaSize = 32 * 1024 * 1024;
constexpr int kEngineMaxObjectSize = 0x8000;
constexpr int kDefaultMaxObjectSize = 8192;

// Room for a pool object, rounded so the pages taken after it stay aligned.
constexpr int kPoolRoom = (sizeof(PoolAllocator) + PoolAllocator::kObjectAlignment - 1) /
                          PoolAllocator::kObjectAlignment * PoolAllocator::kObjectAlignment;

}  // namespace

Memory::Memory(int size, int maxObjectSize, WhenFull whenFull)
    : stack_(size), pools_(), liveCount_(0), maxObjectSize_(maxObjectSize), whenFull_(whenFull) {
    for (int i = 0; i < MAX_POOLS - 1; ++i) pools_[i] = CreatePool(i + 1, 8 << i);
    if (maxObjectSize_ == 0) maxObjectSize_ = kDefaultMaxObjectSize;
    pools_[MAX_POOLS - 1] = CreatePool(MAX_POOLS, maxObjectSize_);
}

int Memory::AddKindPool(int size) {
    if (size < 1 || size > maxObjectSize_ || kindPoolCount_ == MAX_KIND_POOLS) return -1;
    PoolAllocator* pool = CreatePool(MAX_POOLS + kindPoolCount_ + 1, size);
    if (pool == nullptr) return -1;
    kindPools_[kindPoolCount_] = pool;
    return kindPoolCount_++;
}

long long Memory::GetLiveBlockBytes() const {
    long long bytes = 0;
    auto add = [&bytes](const PoolAllocator* pool) {
        bytes += static_cast<long long>(pool->GetInfo().liveBlocks) * pool->GetInfo().blockSize;
    };
    for (const PoolAllocator* pool : pools_) add(pool);
    for (int i = 0; i < kindPoolCount_; ++i) add(kindPools_[i]);
    return bytes;
}

PoolAllocator* Memory::CreatePool(int poolId, int objectSize) {
    // The pool object takes its room as a page does: from the first block,
    // and once that is full, from a chunk of a growing arena.
    void* room = TakePage(kPoolRoom);
    if (room == nullptr) {
        // A kind pool a full refusing arena cannot hold is refused (its kind
        // is allocated by size); an arena that cannot hold its own pools is
        // of no use.
        if (poolId > MAX_POOLS && whenFull_ == WhenFull::Refuse) return nullptr;
        std::fprintf(stderr, "Out of memory: an arena of %d bytes cannot hold its pools.\n",
                     stack_.GetSize());
        std::fflush(stderr);
        std::abort();
    }
    return new (room)
        PoolAllocator(static_cast<unsigned char>(poolId), &stack_, static_cast<size_t>(objectSize),
                      whenFull_ != WhenFull::Stop ? this : nullptr);
}

Memory::~Memory() {
    for (PoolAllocator* pool : pools_)
        if (pool != nullptr) pool->~PoolAllocator();
    for (int i = 0; i < kindPoolCount_; ++i) kindPools_[i]->~PoolAllocator();
    stack_.FreeToMarker(StackAllocator::Bottom, 0);
    stack_.FreeToMarker(StackAllocator::Top, 0);
    for (const std::unique_ptr<StackAllocator>& chunk : chunks_)
        chunk->FreeToMarker(StackAllocator::Bottom, 0);
}

void* Memory::TakePage(int bytes) {
    // A refusing arena has only its block and says nothing when it is full;
    // a stopping one reports it.
    if (whenFull_ == WhenFull::Refuse && bytes > stack_.GetFree()) return nullptr;
    if (whenFull_ != WhenFull::Grow || bytes <= stack_.GetFree()) return stack_.Allocate(bytes);
    // Pages differ in size from pool to pool, so an older chunk may still
    // hold a small one; there are few chunks and a page serves 64 blocks.
    for (const std::unique_ptr<StackAllocator>& chunk : chunks_)
        if (bytes <= chunk->GetFree()) return chunk->Allocate(bytes);
    const int size = stack_.GetSize() > bytes ? stack_.GetSize() : bytes;
    // A heap that cannot give the chunk stops the program with a message.
    chunks_.push_back(std::make_unique<StackAllocator>(size));
    return chunks_.back()->Allocate(bytes);
}

long long Memory::GetReservedBytes() const {
    long long bytes = stack_.GetSize();
    for (const std::unique_ptr<StackAllocator>& chunk : chunks_) bytes += chunk->GetSize();
    return bytes;
}

void* Memory::RefuseAllocation(int best, int size) const {
    VANTORIN_ASSERT(AssertError, best >= MAX_POOLS,
                    "Object of size %d exceeds the maximum allowed size of %d.", size,
                    maxObjectSize_);
    return nullptr;
}

void Memory::RefuseFree(int poolId) const {
    VANTORIN_ASSERT(AssertError, poolId < 1 || poolId > MAX_POOLS + kindPoolCount_,
                    "Freeing object does not belong to any pool (pool id %d).", poolId);
}

Memory& EngineMemory() {
    static Memory* arena =
        new Memory(kEngineArenaSize, kEngineMaxObjectSize, Memory::WhenFull::Grow);
    return *arena;
}

void* MemoryObject::operator new(size_t size) {
    if (size > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
    void* block = EngineMemory().Allocate(static_cast<int>(size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void MemoryObject::operator delete(void* block) {
    EngineMemory().Free(block);
}

}  // namespace Vantorin
