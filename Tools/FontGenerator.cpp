// Rasterises the game's bitmap font: Assets/Textures/font.dds, a sheet of
// 16 x 8 equal cells holding the characters 32 to 159 in order, white with
// the glyph's coverage as alpha. Each glyph is centred across its cell and
// stands on one baseline; "g", "p", "q" and "y" are raised 0.2 of a cell
// (the text layout lowers those letters by as much, so their tails fit the
// cell). Cell 127 is a hollow box shown for characters the sheet lacks;
// 128 to 159 are blank. The sheet has one level: smaller levels would blend
// neighbouring cells.
//
// usage: font_generator <font.ttf> <font.dds>

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DdsWriter.h"
#include "FileBytes.h"

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 8;
constexpr int kCell = 32;
constexpr int kWidth = kColumns * kCell;
constexpr int kHeight = kRows * kCell;
// The glyphs' full height (ascent to descent) in pixels, and the baseline's
// distance from a cell's top.
constexpr float kPixelHeight = 29.0f;
constexpr int kBaseline = 24;
constexpr int kRaised = int(0.2f * kCell + 0.5f);

void PutCoverage(DdsWriter::Pixels& pixels, int x, int y, unsigned char coverage) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    unsigned char* pixel = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
    pixel[0] = pixel[1] = pixel[2] = 255;
    pixel[3] = std::max(pixel[3], coverage);
}

void DrawGlyph(const stbtt_fontinfo& font, float scale, int character, DdsWriter::Pixels& pixels) {
    const int cell = character - 32;
    const int cellX = (cell % kColumns) * kCell, cellY = (cell / kColumns) * kCell;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&font, character, scale, scale, &x0, &y0, &x1, &y1);
    const int width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0) return;
    std::vector<unsigned char> glyph(size_t(width) * size_t(height));
    stbtt_MakeCodepointBitmap(&font, glyph.data(), width, height, width, scale, scale, character);
    const bool raised =
        character == 'g' || character == 'p' || character == 'q' || character == 'y';
    const int left = cellX + (kCell - width) / 2;
    const int top = cellY + kBaseline + y0 - (raised ? kRaised : 0);
    for (int y = 0; y < height; ++y) {
        const int row = top + y;
        // Nothing spills into the cell below or above.
        if (row < cellY || row >= cellY + kCell) continue;
        for (int x = 0; x < width; ++x) {
            const int column = left + x;
            if (column < cellX || column >= cellX + kCell) continue;
            PutCoverage(pixels, column, row, glyph[size_t(y) * size_t(width) + size_t(x)]);
        }
    }
}

// The replacement cell: a hollow box a little smaller than a capital.
void DrawReplacement(DdsWriter::Pixels& pixels) {
    const int cell = 127 - 32;
    const int cellX = (cell % kColumns) * kCell, cellY = (cell / kColumns) * kCell;
    const int left = cellX + 8, right = cellX + kCell - 9;
    const int top = cellY + 5, bottom = cellY + kBaseline;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const bool edge = y - top < 2 || bottom - y < 2 || x - left < 2 || right - x < 2;
            if (edge) PutCoverage(pixels, x, y, 255);
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_generator <font.ttf> <font.dds>\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    if (!FileBytes::Read(argv[1], bytes)) {
        std::fprintf(stderr,
                     "font_generator: cannot read %s; install the Debian package "
                     "fonts-dejavu-core (scripts/setup.sh does).\n",
                     argv[1]);
        return 1;
    }
    stbtt_fontinfo font;
    if (!stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        std::fprintf(stderr, "font_generator: %s is not a TrueType font.\n", argv[1]);
        return 1;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font, kPixelHeight);
    DdsWriter::Pixels pixels(size_t(kWidth) * kHeight * 4, 0);
    // Transparent white everywhere, so filtering at glyph edges stays white.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    for (int character = 33; character < 127; ++character)
        DrawGlyph(font, scale, character, pixels);
    DrawReplacement(pixels);

    const std::vector<uint8_t> file =
        DdsWriter::Build(DdsWriter::Format::Argb32, kWidth, kHeight, {pixels}, false);
    if (!DdsWriter::Save(argv[2], file)) {
        std::fprintf(stderr, "font_generator: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
