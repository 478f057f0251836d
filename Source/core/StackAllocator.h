#pragma once

namespace Vantorin {

// A double-ended stack over one heap block. The arena takes its pool objects
// and their pages from the bottom end; both ends can be released back to a
// marker (a byte count from that end).
class StackAllocator {
public:
    enum End { Bottom = 0, Top = 1 };

    // Takes `size` bytes from the C heap; stops the program when there are none.
    explicit StackAllocator(int size);
    ~StackAllocator();

    StackAllocator(const StackAllocator&) = delete;
    StackAllocator& operator=(const StackAllocator&) = delete;

    // The start of `bytes` bytes taken from the bottom, or null (with a report)
    // when they do not fit or the count is not positive.
    void* Allocate(int bytes);
    // Releases the bytes beyond `marker` at `end` (0 bottom, 1 top).
    void FreeToMarker(int end, int marker);
    // The bytes in use at `end`.
    int GetMarker(int end) const;

    int GetSize() const { return size_; }
    // The bytes still free between the two ends.
    int GetFree() const { return static_cast<int>(top_ - bottom_); }
    // The start of the heap block (the arena's first byte).
    const char* GetMemory() const { return memory_; }

private:
    int size_;
    char* memory_;
    char* bottom_;
    char* top_;
};

}  // namespace Vantorin
