#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace Vantorin {

// A screen resolution the options screen offers.
struct DisplayMode {
    DisplayMode() = default;
    DisplayMode(int32_t width, int32_t height);

    int32_t height = 0;
    int32_t width = 0;
    std::string name;  // "1024x768"

    // One mode comes before another only when it is smaller both ways. Two
    // modes where neither comes first (1280x720 and 1024x768) are not
    // "equal" either, so this is no strict weak ordering: sort with
    // SortDisplayModes, never with the standard sorts.
    static bool Precedes(const DisplayMode& a, const DisplayMode& b) {
        return a.width < b.width && a.height < b.height;
    }

    // Drops every mode of a size enumerated before it, then sorts stably by
    // Precedes (a mode only moves before modes it precedes). Records are
    // moved, not copied: pointers to the kept ones stay valid, and of the
    // modes of one size the first enumerated stays.
    static void SortAndMerge(std::list<DisplayMode>& modes);
};

}  // namespace Vantorin
