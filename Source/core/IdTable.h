#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Vantorin {

// Pointers by id in one flat array: the id picks the slot directly (open
// addressing, linear probing, at most half full), so a lookup is a slot read
// or two whatever the number of entries. Ids are handed out in rising order
// and never reused, so consecutive live ids sit in consecutive slots and
// probing is rare. Id 0 is never stored: it marks an empty slot and is the
// id of a null handle.
//
// Entries are kept in Robin Hood order: along a run of full slots, the
// entries' own slots never go down. So a lookup of a gone id stops at the
// first entry that sits nearer its own slot than the search has come, and an
// erase shifts back only the entries that are away from their own slot:
// neither walks a long run of live ids that sit where they belong.
template <class T>
class IdTable {
public:
    // The value stored under the id, or null.
    T* Find(uint32_t id) const {
        if (id == 0 || size_ == 0) return nullptr;
        const size_t i = Locate(id);
        return i != kNone ? slots_[i].value : nullptr;
    }

    // False, storing nothing, for id 0 or an id already present.
    bool Insert(uint32_t id, T* value) {
        if (id == 0 || (size_ != 0 && Locate(id) != kNone)) return false;
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        Place(id, value);
        ++size_;
        return true;
    }

    // False when the id is not present.
    bool Erase(uint32_t id) {
        if (id == 0 || size_ == 0) return false;
        size_t hole = Locate(id);
        if (hole == kNone) return false;
        // Shift the displaced entries after it back by one, so the run stays
        // unbroken for them.
        for (size_t next = (hole + 1) & mask_;
             slots_[next].id != 0 && Distance(next, slots_[next].id) > 0;
             next = (next + 1) & mask_) {
            slots_[hole] = slots_[next];
            hole = next;
        }
        slots_[hole] = Slot();
        --size_;
        ++erasures_;
        return true;
    }

    void Clear() {
        if (size_ != 0) ++erasures_;
        slots_.clear();
        mask_ = 0;
        size_ = 0;
    }
    size_t Size() const { return size_; }
    // Moves whenever an id leaves (an erase, a clear that emptied entries):
    // while it stays, every id found before is still found.
    uint64_t GetErasures() const { return erasures_; }

private:
    struct Slot {
        uint32_t id = 0;
        T* value = nullptr;
    };
    static constexpr size_t kMinimumSlots = 64;
    static constexpr size_t kNone = ~size_t(0);

    // How far slot `i` is past the id's own slot.
    size_t Distance(size_t i, uint32_t id) const { return (i - (id & mask_)) & mask_; }

    // The slot holding the id, or kNone.
    size_t Locate(uint32_t id) const {
        for (size_t i = id & mask_, distance = 0;; i = (i + 1) & mask_, ++distance) {
            const Slot& slot = slots_[i];
            if (slot.id == id) return i;
            // An entry nearer its own slot than this search has come: the id
            // would have taken its place.
            if (slot.id == 0 || Distance(i, slot.id) < distance) return kNone;
        }
    }

    // Stores an id that is not present, taking the slot of any entry nearer
    // its own slot and moving that one on.
    void Place(uint32_t id, T* value) {
        Slot carried{id, value};
        for (size_t i = id & mask_, distance = 0;; i = (i + 1) & mask_, ++distance) {
            Slot& slot = slots_[i];
            if (slot.id == 0) {
                slot = carried;
                return;
            }
            const size_t resident = Distance(i, slot.id);
            if (resident < distance) {
                std::swap(slot, carried);
                distance = resident;
            }
        }
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.resize(old.empty() ? kMinimumSlots : old.size() * 2);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old)
            if (slot.id != 0) Place(slot.id, slot.value);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
    uint64_t erasures_ = 0;
};

}  // namespace Vantorin
