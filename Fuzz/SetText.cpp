// Lays arbitrary bytes out as a text, centred and left aligned, and writes
// its vertices: nothing may read past the string or a markup's bars, and
// every letter must show a cell of the font sheet.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Assert.h"
#include "rendering/Text.h"

using namespace Vantorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetAssertPolicy(AssertPolicy::Continue);
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    // The first byte picks the spacing; the rest is the string.
    const float spacing = float(data[0] % 8) * 0.25f;
    const std::string string(reinterpret_cast<const char*>(data + 1), size - 1);
    for (bool leftAligned : {false, true}) {
        Text text;
        text.spacing_ = spacing;
        text.SetText(string, leftAligned);
        if (text.GetLetters().size() > string.size()) std::abort();
        for (const Letter* letter : text.GetLetters())
            for (const TextVertex& corner : letter->corners_)
                if (corner.u < 0.0f || corner.u > 1.0f || corner.v < 0.0f || corner.v > 1.0f)
                    std::abort();
        std::vector<TextVertex> vertices(text.DrawnLetterCount() * 6 + 6);
        TextVertex* write = vertices.data();
        const uint32_t written = text.FillVertices(write, uint32_t(vertices.size()));
        if (written > vertices.size() || write != vertices.data() + written) std::abort();
    }
    return 0;
}
