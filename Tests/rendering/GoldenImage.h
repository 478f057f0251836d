#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin {

// Compares a picture (RGBA rows, top first) with the reference
// Tests/rendering/Golden/<name>.png. Rasterizers round differently, so a
// pixel may differ by a little in any channel and a few pixels along edges
// may land either way. A failure writes the picture drawn and a picture of
// the differences next to the test program; VANTORIN_UPDATE_GOLDEN=1 writes
// the reference anew instead of comparing.
void ExpectMatchesGolden(const std::string& name, const std::vector<uint8_t>& pixels, int width,
                         int height);

}  // namespace Vantorin
