#pragma once

#include <cstddef>
#include <vector>

#include "core/Assert.h"

namespace Vantorin {

// A random table whose picks adjust it: the picked entry loses chance and
// every other entry gains in proportion to the weight it started with, so a
// run of picks spreads over the table instead of repeating one value.
//
// Each entry has a base weight (its starting chance) and a current weight;
// the weights of a set-up table sum to 1. A pick turns the random value into
// a point among `resolution` integer shares, so one pick is a remainder and a
// walk over the entries. Planets' production, the world's planet kinds and
// workers use it.
template <class T>
class WeightedTable {
public:
    struct Entry {
        T value;
        float baseWeight;
        float weight;
    };

    static constexpr int kResolution = 10000;
    static constexpr float kStep = 0.1f;

    // Appends the value; every entry, old and new, then weighs 1 / count.
    void Add(const T& value) {
        const float share = 1.0f / static_cast<float>(entries_.size() + 1);
        for (Entry& entry : entries_) entry.baseWeight = entry.weight = share;
        entries_.push_back(Entry{value, share, share});
    }

    // Entry i gets base weight and weight values[i]; `values` holds one float
    // per entry.
    void SetWeights(const float* values) {
        for (size_t i = 0; i < entries_.size(); ++i)
            entries_[i].baseWeight = entries_[i].weight = values[i];
    }

    // Picks an entry by `randomValue` (any non-negative int, taken modulo the
    // resolution) and rebalances the table. An empty table is reported and
    // gives null.
    Entry* PickWeighted(int randomValue) {
        if (VANTORIN_FAILED(entries_.empty(), "Cannot pick from an empty weighted table."))
            return nullptr;
        Entry* picked = &entries_.back();
        if (entries_.size() > 1) {
            int remaining = randomValue % kResolution;
            if (remaining < 0) remaining += kResolution;
            // The last entry takes whatever the others leave, so rounding
            // the shares can never leave a value unpicked.
            for (size_t i = 0; i + 1 < entries_.size(); ++i) {
                remaining -= Share(entries_[i]);
                if (remaining <= 0) {
                    picked = &entries_[i];
                    break;
                }
            }
        }
        Rebalance(*picked, -(1.0f - picked->baseWeight) * kStep);
        return picked;
    }

    // Moves `entry` by `delta`, held to 0..1, and the others the other way in
    // proportion to their base weights. An entry that started with the whole
    // chance (base weight 1) leaves the others as they are: they have no
    // share to scale by.
    void Rebalance(Entry& entry, float delta) {
        if (entry.weight + delta < 0.0f) delta = -entry.weight;
        if (entry.weight + delta > 1.0f) delta = 1.0f - entry.weight;
        entry.weight += delta;
        const float rest = 1.0f - entry.baseWeight;
        if (rest <= 0.0f) return;
        for (Entry& other : entries_)
            if (&other != &entry) other.weight -= delta * other.baseWeight / rest;
    }

    // The integer share of the resolution an entry holds now.
    static int Share(const Entry& entry) {
        return static_cast<int>(static_cast<float>(kResolution) * entry.weight + 0.5f);
    }

    std::vector<Entry>& GetEntries() { return entries_; }
    const std::vector<Entry>& GetEntries() const { return entries_; }
    size_t Size() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace Vantorin
