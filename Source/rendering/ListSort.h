#pragma once

#include <cstddef>
#include <vector>

#include "core/IntrusiveList.h"

namespace Vantorin {

// Sorts an intrusive list by ascending key(element) with a stable
// bottom-up merge sort: runs of 1, 2, 4, ... elements are merged pairwise,
// and elements of equal keys keep their order. `scratch` and `buffer` are
// reused between calls so a frame's sort allocates nothing once warm.
template <class T, class Key>
void MergeSortList(IntrusiveList<T>& list, Key key, std::vector<T*>& scratch,
                   std::vector<T*>& buffer) {
    scratch.clear();
    for (T& element : list) scratch.push_back(&element);
    const size_t count = scratch.size();
    if (count < 2) return;
    buffer.resize(count);
    std::vector<T*>* from = &scratch;
    std::vector<T*>* to = &buffer;
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t left = 0; left < count; left += 2 * width) {
            const size_t middle = left + width < count ? left + width : count;
            const size_t right = left + 2 * width < count ? left + 2 * width : count;
            size_t i = left, j = middle, out = left;
            // Taking from the left run on ties keeps the sort stable.
            while (i < middle && j < right)
                (*to)[out++] = key(*(*from)[j]) < key(*(*from)[i]) ? (*from)[j++] : (*from)[i++];
            while (i < middle) (*to)[out++] = (*from)[i++];
            while (j < right) (*to)[out++] = (*from)[j++];
        }
        std::swap(from, to);
    }
    list.Clear();
    for (T* element : *from) list.PushBack(element);
}

}  // namespace Vantorin
