/*
 * Cuts pages into equal blocks and threads the free ones on a list whose links lie inside the
 * blocks themselves. The constructor fixes the layout and takes the first page; AddPage gets a
 * page from the arena, the stack or the heap, pushes its blocks on the free list and enters the
 * page in an address-sorted index. FindPage searches that index, which lets CheckFree reject a
 * foreign address before it reads a guard or header.
 */
#include "core/PoolAllocator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/Assert.h"
#include "core/Memory.h"
#include "core/MemoryPoison.h"
#include "core/StackAllocator.h"

namespace Vantorin {

namespace {

constexpr int kLinkBytes = sizeof(void*);
constexpr unsigned char kPageFill = 0xBA;
constexpr unsigned char kPoolAllocatedFill = 0xBB;
constexpr unsigned char kFreedFill = 0xBC;
constexpr unsigned char kGuardFill = 0xBD;
constexpr unsigned char kFillerFill = 0xBE;

// The outer modulo turns a full step into none: 20 bytes need 12 more to reach a multiple of 16,
// while 32 need 0 and not 16.
int PaddingTo(int bytes, int alignment) {
    return (alignment - bytes % alignment) % alignment;
}

void SetLink(char* at, char* next) {
    std::memcpy(at, &next, sizeof next);
}

}  // namespace

PoolAllocator::PoolAllocator(unsigned char poolId, StackAllocator* pageSource, size_t objectSize,
                             Memory* arena)
    : arena_(arena), poolId_(poolId != 0 ? poolId : static_cast<unsigned char>(objectSize & 0xFF)) {
    config_.pageSource = pageSource;
    // The page limit flags a pool that outgrows a stopping arena; a growing
    // arena has room for as many pages as the heap gives, and a refusing one
    // bounds its pools by its own size.
    if (arena_ != nullptr) config_.maxPages = 0;
    config_.refuseWhenFull = arena_ != nullptr && arena_->Refuses();
    // clang-format off
    VANTORIN_ASSERT(AssertError, objectSize < sizeof(void *),
                    "Cannot instantiate a pool with desired size (%d).",
                    static_cast<int>(objectSize));
    // clang-format on
    // A free block must hold its link.
    if (objectSize < sizeof(void*)) objectSize = sizeof(void*);
    info_.objectSize = static_cast<int>(objectSize);

    // Object parts land on 16-byte boundaries: the page link and its filler
    // end 4 bytes before one, and every block is a multiple of 16 bytes.
    const int front = config_.headerBytes + config_.guardBytes;
    config_.pageAlignment = PaddingTo(kLinkBytes + front, kObjectAlignment);
    config_.blockAlignment =
        PaddingTo(front + info_.objectSize + config_.guardBytes, kObjectAlignment);
    info_.blockSize =
        config_.blockAlignment + info_.objectSize + config_.headerBytes + 2 * config_.guardBytes;
    // AddPage below lays the page out from these sizes, so they must be settled first.
    info_.pageSize = config_.blocksPerPage * info_.blockSize + config_.pageAlignment + kLinkBytes;
    (void)AddPage();
}

// Pages are freed here only when there is no page source; otherwise they belong to that source.
// Objects still live are not destroyed.
PoolAllocator::~PoolAllocator() {
    if (config_.pageSource == nullptr) {
        for (int i = 0; i < info_.pagesInUse; ++i) {
            VANTORIN_UNPOISON(pageIndex_[i], PageBytes());
            std::free(pageIndex_[i]);
        }
    }
    std::free(pageIndex_);
}

[[noreturn]] void PoolAllocator::OutOfMemory(int bytes) const {
    std::fprintf(stderr,
                 "Out of memory: the pool of object size %d cannot get another page of %d "
                 "bytes (%d pages in use).\n",
                 info_.objectSize, bytes, info_.pagesInUse);
    std::fflush(stderr);
    std::abort();
}

// The flag keeps a run of refusals to one report; the false travels back through AddPage.
bool PoolAllocator::Refuse(int bytes) {
    if (!refusing_) {
        refusing_ = true;
        LogError(
            "Out of memory: the pool of object size %d cannot get another page of %d bytes (%d "
            "pages in use); its requests are refused until blocks come back.",
            info_.objectSize, bytes, info_.pagesInUse);
    }
    return false;
}

int PoolAllocator::PageBytes() const {
    // Whole multiples of the alignment keep the next page taken from the same
    // source aligned too.
    return info_.pageSize + PaddingTo(info_.pageSize, kObjectAlignment);
}

// Returns false only for a refusal, which comes before any list, index or count has changed, so
// the pool keeps the pages it has.
bool PoolAllocator::AddPage() {
    VANTORIN_ASSERT(AssertError, config_.maxPages != 0 && info_.pagesInUse >= config_.maxPages,
                    "Max number of pages reached for pool.");
    const int bytes = PageBytes();
    void* taken;
    if (arena_ != nullptr)
        taken = arena_->TakePage(bytes);
    else if (config_.pageSource != nullptr)
        taken = config_.pageSource->Allocate(bytes);
    else
        taken = std::malloc(bytes);
    char* page = static_cast<char*>(taken);
    if (page == nullptr && config_.refuseWhenFull) return Refuse(bytes);
    // Nothing can recover from this: the caller is owed a block.
    if (page == nullptr) OutOfMemory(bytes);
#if VANTORIN_DEVELOPMENT
    std::memset(page, kPageFill, bytes);
#endif
    SetLink(page, pages_);
    pages_ = page;
#if VANTORIN_DEVELOPMENT
    std::memset(page + kLinkBytes, kFillerFill, config_.pageAlignment);
#endif

    const int guard = config_.guardBytes;
    char* block = page + kLinkBytes + config_.pageAlignment;
    for (int i = 0; i < config_.blocksPerPage; ++i, block += info_.blockSize) {
        // A zeroed header leaves the allocated flag clear, so IsFree holds for a new block. The id
        // then leads Memory::Free back to this pool.
        std::memset(block, 0, config_.headerBytes);
        block[0] = static_cast<char>(poolId_);
        char* object = block + config_.headerBytes + guard;
#if VANTORIN_DEVELOPMENT
        // IsCorrupted compares with these guard bytes, so its answer means something only in
        // builds that write them.
        std::memset(object - guard, kGuardFill, guard);
        std::memset(object + info_.objectSize, kGuardFill, guard);
        std::memset(object + info_.objectSize + guard, kFillerFill, config_.blockAlignment);
#endif
        // Pushed in address order, so the last block of the page goes out first.
        SetLink(object, freeList_);
        freeList_ = object;
        // Done last, because writing the link into poisoned bytes would itself be reported.
        VANTORIN_POISON(object, PoisonBytes());
    }

    if (info_.pagesInUse == pageIndexCapacity_) {
        // The 17th page raises the capacity from 16 to 32, so the shift below has a free slot to
        // move into.
        const int capacity = pageIndexCapacity_ > 0 ? 2 * pageIndexCapacity_ : 16;
        void* grown = std::realloc(pageIndex_, capacity * sizeof(char*));
        // The heap itself is gone: nothing can go on.
        if (grown == nullptr) OutOfMemory(bytes);
        pageIndex_ = static_cast<char**>(grown);
        pageIndexCapacity_ = capacity;
    }
    // Pages from a stack come in ascending order, so this is nearly always the end.
    char** end = pageIndex_ + info_.pagesInUse;
    // std::less orders pointers from unrelated allocations, which a plain < does not promise. With
    // pages at 1000 and 5000, a new one at 3000 takes the slot of 5000, which moves up by one.
    char** at = std::upper_bound(pageIndex_, end, page, std::less<const char*>());
    std::memmove(at + 1, at, (end - at) * sizeof(char*));
    *at = page;
    ++info_.pagesInUse;
    return true;
}

// Rebuilds the list from every block without looking at the allocated flags, so no block may be
// live: it would be handed out again. Pushing in ascending order leaves the highest address at the
// head; pages A < B of two blocks each come out as B2, B1, A2, A1.
void PoolAllocator::OrderFreeBlocks() {
    freeList_ = nullptr;
    for (int page = 0; page < info_.pagesInUse; ++page) {
        char* object = FirstObject(pageIndex_[page]);
        for (int i = 0; i < config_.blocksPerPage; ++i, object += info_.blockSize) {
            VANTORIN_UNPOISON(object, sizeof freeList_);
            SetLink(object, freeList_);
            freeList_ = object;
            VANTORIN_POISON(object, PoisonBytes());
        }
    }
}

// Wipes the link a free block keeps in its object part, so the block must be off the list first.
void PoolAllocator::FillAllocated(char* object) {
    std::memset(object, kPoolAllocatedFill, info_.objectSize);
}

// The address must be known to start a block before its guards and header are read. False means
// the block must not be taken back.
bool PoolAllocator::CheckFree(char* object) {
    char* page = FindPage(object);
    VANTORIN_FAIL_RETURN_VALUE(page == nullptr, false,
                               "Freeing object does not belong to pool of object size %d.",
                               info_.objectSize);
    const long distance = object - FirstObject(page);
    VANTORIN_FAIL_RETURN_VALUE(distance % info_.blockSize != 0, false,
                               "Address freeing in pool of object size %d is off %d bytes.",
                               info_.objectSize, static_cast<int>(distance % info_.blockSize));
    VANTORIN_ASSERT(AssertError, IsCorrupted(object),
                    "Memory corruption detected in pool of object size %d.", info_.objectSize);
    VANTORIN_FAIL_RETURN_VALUE(IsFree(object), false,
                               "Multiple frees detected in pool of object size %d.",
                               info_.objectSize);
    // This covers the link's place too, so the block may join the free list only afterwards.
    std::memset(object, kFreedFill, info_.objectSize);
    return true;
}

bool PoolAllocator::IsFree(const void* object) const {
    const char* header =
        static_cast<const char*>(object) - config_.guardBytes - config_.headerBytes;
    return (header[1] & kAllocatedFlag) == 0;
}

bool PoolAllocator::IsCorrupted(const void* object) const {
    // Unsigned, since 0xBD read through a signed char is negative and would never match.
    const unsigned char* bytes = static_cast<const unsigned char*>(object);
    for (int i = 1; i <= config_.guardBytes; ++i)
        if (bytes[-i] != kGuardFill) return true;
    for (int i = 0; i < config_.guardBytes; ++i)
        if (bytes[info_.objectSize + i] != kGuardFill) return true;
    return false;
}

char* PoolAllocator::FirstObject(char* page) const {
    return page + kLinkBytes + config_.pageAlignment + config_.headerBytes + config_.guardBytes;
}

char* PoolAllocator::FindPage(const char* object) const {
    char** next = std::upper_bound(pageIndex_, pageIndex_ + info_.pagesInUse, object,
                                   std::less<const char*>());
    // Either there are no pages or the address lies below the lowest one, so no page can hold it.
    if (next == pageIndex_) return nullptr;
    char* page = *(next - 1);
    // Only the blocks' range counts: the link in front of them is no block.
    if (object < FirstObject(page) || object >= page + info_.pageSize) return nullptr;
    return page;
}

}  // namespace Vantorin
