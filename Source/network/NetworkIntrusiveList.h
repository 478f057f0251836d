#pragma once

#include "core/Assert.h"
#include "core/IntrusiveList.h"
#include "core/NetworkMemory.h"

namespace Vantorin {

// The engine's intrusive list with its sentinel taken from the network arena,
// so the network thread never touches the engine arena. Copyable only while
// empty, so that standard maps can hold lists by value.
template <class T>
class NetworkIntrusiveList : public IntrusiveList<T> {
    using Base = IntrusiveList<T>;

public:
    NetworkIntrusiveList() : NetworkIntrusiveList(NetworkMemory::Allocate(kBytes)) {}

    // Builds a new, empty list: the elements of `rhs` stay where they are.
    NetworkIntrusiveList(const NetworkIntrusiveList& rhs) : NetworkIntrusiveList() {
        VANTORIN_ASSERT(AssertError, rhs.Size() > 0,
                        "Copy constructor not designed to actually copy, for std::map use only");
    }
    NetworkIntrusiveList& operator=(const NetworkIntrusiveList&) = delete;

    ~NetworkIntrusiveList() {
        VANTORIN_ASSERT(AssertError, this->Size() > 0, "List still has %d live objects.",
                        this->Size());
        void* sentinel = this->ReleaseSentinel();
        if (heapSentinel_)
            ::operator delete(sentinel);
        else
            NetworkMemory::Free(sentinel);
    }

    // Unlinks and deletes every element, front first.
    void DeleteAll() {
        while (this->Size() != 0) {
            T* first = &*this->Begin();
            this->PopFront();
            delete first;
        }
    }

private:
    static constexpr int kBytes = static_cast<int>(Base::kSentinelBytes);

    // A list cannot work without its sentinel: when the arena refuses (it has
    // reported why), the block comes from the heap instead.
    explicit NetworkIntrusiveList(void* block)
        : Base(block ? block : ::operator new(Base::kSentinelBytes),
               typename Base::ForeignSentinel{}),
          heapSentinel_(block == nullptr) {}

    bool heapSentinel_;
};

}  // namespace Vantorin
