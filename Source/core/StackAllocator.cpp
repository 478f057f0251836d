#include "core/StackAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/Assert.h"
#include "core/MemoryPoison.h"

namespace Vantorin {

namespace {

constexpr unsigned char kFreshFill = 0xAA;
constexpr unsigned char kStackAllocatedFill = 0xAB;
constexpr unsigned char kReleasedFill = 0xAC;

// A block this large is taken in whole huge pages and the system is asked
// to back it with them: a scene of thousands of objects spreads its
// components over the block, and with small pages the processor's table of
// page translations no longer holds them all (every frame misses it).
constexpr size_t kHugePage = size_t(2) << 20;

char* TakeBlock(int size) {
    if (size < 0 || size_t(size) < kHugePage)
        return static_cast<char*>(std::malloc(size > 0 ? size : 1));
    const size_t rounded = (size_t(size) + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the block works the same.
    if (block != nullptr) (void)madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(block);
}

}  // namespace

StackAllocator::StackAllocator(int size) : size_(size > 0 ? size : 0) {
    memory_ = TakeBlock(size_);
    if (memory_ == nullptr) {
        std::fprintf(stderr, "Out of memory: cannot take an arena of %d bytes from the heap.\n",
                     size_);
        std::abort();
    }
    bottom_ = memory_;
    top_ = memory_ + size_;
#if VANTORIN_DEVELOPMENT
    std::memset(memory_, kFreshFill, size_);
#endif
}

StackAllocator::~StackAllocator() {
    VANTORIN_ASSERT(AssertError, bottom_ != memory_, "%d bytes leaked at bottom of stack.",
                    static_cast<int>(bottom_ - memory_));
    VANTORIN_ASSERT(AssertError, top_ != memory_ + size_, "%d bytes leaked at top of stack.",
                    static_cast<int>(memory_ + size_ - top_));
    // Pools may have left free blocks marked unaddressable.
    VANTORIN_UNPOISON(memory_, size_);
    std::free(memory_);
}

void* StackAllocator::Allocate(int bytes) {
    VANTORIN_FAIL_RETURN_VALUE(bytes <= 0, nullptr, "Illegal amount of memory (%d) to allocate.",
                               bytes);
    if (bytes > top_ - bottom_) {
#if VANTORIN_DEVELOPMENT
        // Reported as the overrun that taking the bytes would cause.
        if (AssertReport(__LINE__, AssertError, "bottom_ > top_", __FILE__,
                         "Out of memory. Bottom overran stack by %d bytes with an allocation for "
                         "%d bytes.",
                         static_cast<int>(bytes - (top_ - bottom_)), bytes))
            BreakIntoDebugger();
#endif
        return nullptr;
    }
    char* start = bottom_;
#if VANTORIN_DEVELOPMENT
    std::memset(start, kStackAllocatedFill, bytes);
#endif
    bottom_ += bytes;
    return start;
}

void StackAllocator::FreeToMarker(int end, int marker) {
    if (end != Bottom && end != Top) VANTORIN_FAIL_RETURN(true, "Invalid end passed to stack.");
    VANTORIN_ASSERT(AssertError, GetMarker(end) < marker,
                    "Old or invalid value (%d) for stack marker.", marker);
    if (VANTORIN_FAILED(marker < 0, "Old or invalid value (%d) for stack marker.", marker) ||
        GetMarker(end) < marker)
        return;
    char* from;
    char* to;
    if (end == Bottom) {
        from = memory_ + marker;
        to = bottom_;
        bottom_ = from;
    } else {
        from = top_;
        to = memory_ + size_ - marker;
        top_ = to;
    }
    VANTORIN_UNPOISON(from, to - from);
#if VANTORIN_DEVELOPMENT
    std::memset(from, kReleasedFill, to - from);
#endif
}

int StackAllocator::GetMarker(int end) const {
    switch (end) {
        case Bottom:
            return static_cast<int>(bottom_ - memory_);
        case Top:
            return static_cast<int>(memory_ + size_ - top_);
        default:
            VANTORIN_FAIL_RETURN_VALUE(true, 0, "Invalid end passed to stack.");
    }
}

}  // namespace Vantorin
