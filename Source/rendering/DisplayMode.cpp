#include "rendering/DisplayMode.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Vantorin {

DisplayMode::DisplayMode(int32_t width, int32_t height)
    : height(height), width(width), name(std::to_string(width) + "x" + std::to_string(height)) {}

void DisplayMode::SortAndMerge(std::list<DisplayMode>& modes) {
    using Position = std::list<DisplayMode>::iterator;
    // One record a size, the first enumerated: the sort below leaves sizes
    // it cannot compare where they are, so equal sizes need not end up side
    // by side.
    std::vector<Position> order;
    for (Position it = modes.begin(); it != modes.end();) {
        const bool seen = std::any_of(order.begin(), order.end(), [&](Position kept) {
            return kept->width == it->width && kept->height == it->height;
        });
        if (seen) {
            it = modes.erase(it);
        } else {
            order.push_back(it);
            ++it;
        }
    }

    // Bottom-up merging of runs of width 1, 2, 4, ...: an element of the
    // right run goes first only when it strictly precedes the left one.
    std::vector<Position> merged(order.size());
    for (size_t width = 1; width < order.size(); width *= 2) {
        for (size_t start = 0; start < order.size(); start += 2 * width) {
            size_t middle = std::min(start + width, order.size());
            size_t end = std::min(start + 2 * width, order.size());
            size_t left = start, right = middle, out = start;
            while (left < middle && right < end)
                merged[out++] =
                    Precedes(*order[right], *order[left]) ? order[right++] : order[left++];
            while (left < middle) merged[out++] = order[left++];
            while (right < end) merged[out++] = order[right++];
        }
        order.swap(merged);
    }

    // Relink the records in their new order.
    for (Position position : order) modes.splice(modes.end(), modes, position);
}

}  // namespace Vantorin
