#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantorin {

// Pointers by id in one flat array: the id picks the slot directly (open
// addressing, linear probing, at most half full), so a lookup is a slot read
// or two whatever the number of entries. Ids are handed out in rising order
// and never reused, so consecutive live ids sit in consecutive slots and
// probing is rare. Id 0 is never stored: it marks an empty slot and is the
// id of a null handle.
template <class T>
class IdTable {
public:
    // The value stored under the id, or null.
    T* Find(uint32_t id) const {
        if (id == 0 || size_ == 0) return nullptr;
        for (size_t i = id & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.id == id) return slot.value;
            if (slot.id == 0) return nullptr;
        }
    }

    // False, storing nothing, for id 0 or an id already present.
    bool Insert(uint32_t id, T* value) {
        if (id == 0 || Find(id) != nullptr) return false;
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        Place(id, value);
        ++size_;
        return true;
    }

    // False when the id is not present.
    bool Erase(uint32_t id) {
        if (id == 0 || size_ == 0) return false;
        size_t hole = id & mask_;
        while (slots_[hole].id != id) {
            if (slots_[hole].id == 0) return false;
            hole = (hole + 1) & mask_;
        }
        // Shift later entries of the probe run back into the hole, so no
        // lookup ever stops early at it.
        for (size_t next = (hole + 1) & mask_; slots_[next].id != 0; next = (next + 1) & mask_) {
            const size_t home = slots_[next].id & mask_;
            const bool homeAfterHole =
                hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (homeAfterHole) continue;
            slots_[hole] = slots_[next];
            hole = next;
        }
        slots_[hole] = Slot();
        --size_;
        return true;
    }

    void Clear() {
        slots_.clear();
        mask_ = 0;
        size_ = 0;
    }
    size_t Size() const { return size_; }

private:
    struct Slot {
        uint32_t id = 0;
        T* value = nullptr;
    };
    static constexpr size_t kMinimumSlots = 64;

    void Place(uint32_t id, T* value) {
        size_t i = id & mask_;
        while (slots_[i].id != 0) i = (i + 1) & mask_;
        slots_[i].id = id;
        slots_[i].value = value;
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
};

}  // namespace Vantorin
