#pragma once

#include <cstddef>
#include <cstring>

#include "core/MemoryPoison.h"

namespace Vantorin {

class Memory;
class StackAllocator;

// One pool of equal blocks, kept in pages of 64 blocks. Each block is
//   header (pool id, flags) | front guard | object | back guard | filler
// and callers see only the object part, which is 16-byte aligned; the pool id
// is the byte `guardBytes` + 2 in front of it. Free blocks are reused last in,
// first out.
class PoolAllocator {
public:
    static constexpr int kHeaderBytes = 2;
    static constexpr int kGuardBytes = 2;
    static constexpr int kObjectAlignment = 16;
    // Bit of header byte 1 that is set while a block is handed out.
    static constexpr unsigned char kAllocatedFlag = 0x01;
    // Offsets of the header bytes from the object part.
    static constexpr int kPoolIdOffset = -(kGuardBytes + kHeaderBytes);
    static constexpr int kFlagsOffset = kPoolIdOffset + 1;

    struct Config {
        int blocksPerPage = 64;
        int maxPages = 1024;  // 0: no limit; reaching it is only reported
        int guardBytes = kGuardBytes;
        int headerBytes = kHeaderBytes;
        StackAllocator* pageSource = nullptr;  // none: pages come from malloc
        int pageAlignment = 0;                 // filler bytes after a page's link
        int blockAlignment = 0;                // filler bytes after each block
        // When no page can be had: hand out null rather than stop the program.
        bool refuseWhenFull = false;
    };

    struct Info {
        int objectSize = 0;  // usable bytes per block
        int blockSize = 0;   // blockAlignment + objectSize + headers and guards
        int pageSize = 0;    // blocksPerPage * blockSize + pageAlignment + link
        int liveBlocks = 0;  // handed out now
        int pagesInUse = 0;
        int allocations = 0;  // total
        int frees = 0;        // total
    };

    // A pool created with id 0 uses the low byte of its object size as its id.
    // Adds the first page at once. A pool given an `arena` takes its pages
    // from that arena, which either grows (adds chunks when its first block
    // is full) or refuses (the pool then hands out null), and has no page
    // limit: the arena bounds it.
    PoolAllocator(unsigned char poolId, StackAllocator* pageSource, size_t objectSize,
                  Memory* arena = nullptr);
    // Returns pages taken from malloc; pages of a page source stay with it.
    ~PoolAllocator();

    PoolAllocator(const PoolAllocator&) = delete;
    PoolAllocator& operator=(const PoolAllocator&) = delete;

    // The object part of a free block; adds a page when none is free. When no
    // page can be had it stops the program, or, refusing, returns null.
    void* Allocate() {
        if (freeList_ == nullptr && !AddPage()) return nullptr;
        char* object = freeList_;
        VANTORIN_UNPOISON(object, PoisonBytes());
        std::memcpy(&freeList_, object, sizeof freeList_);
        object[kFlagsOffset] |= kAllocatedFlag;
#if VANTORIN_DEVELOPMENT
        FillAllocated(object);
#endif
        ++info_.allocations;
        ++info_.liveBlocks;
        return object;
    }

    // Returns a block. False when the block was refused (foreign, misaligned or
    // already free: development checks only).
    bool Free(void* block) {
        char* object = static_cast<char*>(block);
#if VANTORIN_DEVELOPMENT
        if (!CheckFree(object)) return false;
#endif
        object[kFlagsOffset] &= ~kAllocatedFlag;
        std::memcpy(object, &freeList_, sizeof freeList_);
        freeList_ = object;
        VANTORIN_POISON(object, PoisonBytes());
        ++info_.frees;
        --info_.liveBlocks;
        // A burst of refusals ends once a page's worth of blocks is free again.
        if (refusing_ &&
            info_.pagesInUse * config_.blocksPerPage - info_.liveBlocks >= config_.blocksPerPage)
            refusing_ = false;
        if (info_.liveBlocks == 0) OrderFreeBlocks();
        return true;
    }

    // False (a refusing pool only) when no page could be had.
    bool AddPage();
    bool IsFree(const void* object) const;
    // Whether a guard byte in front of or behind the object part was overwritten.
    bool IsCorrupted(const void* object) const;

    unsigned char GetPoolId() const {
        return poolId_;
    }
    const Config& GetConfig() const {
        return config_;
    }
    const Info& GetInfo() const {
        return info_;
    }

private:
    // Relinks every free block in address order, the highest first, as fresh
    // pages taken in ascending order would hand them out. Only with no block
    // handed out: frees come back in the order their objects went, and reused
    // last in, first out they would scatter the next objects made together
    // (the next level's, say) over every page.
    void OrderFreeBlocks();
    // The object part of a page's first block (the page's link and filler
    // come before it).
    char* FirstObject(char* page) const;
    // The page holding `object` in its blocks' range, or null.
    char* FindPage(const char* object) const;
    // Reports a foreign, misaligned, damaged or already free block, and fills
    // an accepted one; false when the block must not be freed.
    bool CheckFree(char* object);
    void FillAllocated(char* object);
    int PageBytes() const;
    // Stops the program: the caller is owed a block.
    [[noreturn]] void OutOfMemory(int bytes) const;
    // A refusing pool's answer when full: reported at the start of a burst.
    bool Refuse(int bytes);
    // Free object parts are poisoned in whole 8-byte granules only, so the
    // back guard right after an object of odd size stays addressable.
    int PoisonBytes() const {
        return info_.objectSize & ~7;
    }

    char* pages_ = nullptr;     // newest page; each page starts with a link to the next older
    char* freeList_ = nullptr;  // a free object part starts with a link to the next free one
    Memory* arena_ = nullptr;   // a growing or refusing arena that lends the pages, or none
    bool refusing_ = false;     // in a burst of refusals (reported at its start)
    unsigned char poolId_;
    Config config_;
    Info info_;
    // Page starts in ascending address order (from malloc), so a checked free
    // finds its page in logarithmic time however many pages the pool has.
    char** pageIndex_ = nullptr;
    int pageIndexCapacity_ = 0;
};

}  // namespace Vantorin
