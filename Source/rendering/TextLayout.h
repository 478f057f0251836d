#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rendering/Letter.h"

namespace Vantorin {

// The layout of a string into letters of a 16 x 8 font sheet holding the
// characters 32 to 159, one cell a unit square:
// - a line feed starts the next line one unit lower, at column -1 (the first
//   letter after a break sits one column left of where the first line began);
// - "|r,g,b,a|" sets the colour of the letters after it (four decimal
//   numbers); the markup takes no column. A markup that is not four numbers
//   leaves the colour as it was and shows nothing; a bar with no closing bar
//   is shown as it stands, with the rest of the string, as letters;
// - "g", "p", "q" and "y" sit 0.2 lower, "," 0.3 and "." 0.1 further left;
// - a byte outside the sheet, or a control character other than the line
//   feed, shows the sheet's replacement cell;
// - unless left aligned, every letter moves left by half the width of all
//   the letters as if they stood on one line.
namespace TextLayout {

constexpr int kFirstCharacter = 32;
constexpr int kLastCharacter = 159;
// The cell of character 127, which the font generator draws as a hollow box.
constexpr int kReplacementCharacter = 127;
constexpr float kCellWidth = 1.0f / 16.0f;
constexpr float kCellHeight = 1.0f / 8.0f;

struct Colour {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// A colour channel as a byte: 1 and above 255, above 0 rounded, else (NaN
// included) 0.
unsigned char ChannelByte(float channel);
PackedColor PackColour(const Colour& colour);

// Reads the markup between two bars ("1,0,0,1"); false, with `colour`
// untouched, unless it is exactly four numbers separated by commas.
bool ParseMarkup(const char* begin, const char* end, Colour& colour);

// The cell a byte of the string shows.
int CellOf(unsigned char character);

// The extent of the last layout before centring.
struct Extent {
    float width = 0.0f;
    float height = 0.0f;
    // The line the layout ended on: 0 for the first, -1 for the second, ...
    int line = 0;
};

// Lays `text` out, appending one letter per shown character made by
// `makeLetter()` (which returns a Letter*). Returns the extent.
template <class MakeLetter>
Extent LayOut(const std::string& text, float spacing, bool leftAligned, MakeLetter makeLetter,
              std::vector<Letter*>& letters);

}  // namespace TextLayout

namespace TextLayout {

namespace Detail {
// Fills a letter at `column` of `line`; grows the extent.
void FillLetter(Letter& letter, unsigned char character, int column, int line, float spacing,
                PackedColor colour, Extent& extent);
// The index of the closing bar of a markup opening at `open`, or npos.
inline size_t ClosingBar(const std::string& text, size_t open) {
    return text.find('|', open + 1);
}
}  // namespace Detail

template <class MakeLetter>
Extent LayOut(const std::string& text, float spacing, bool leftAligned, MakeLetter makeLetter,
              std::vector<Letter*>& letters) {
    Extent extent;
    Colour colour;
    PackedColor packed = PackColour(colour);
    int line = 0;
    int column = 0;
    const size_t first = letters.size();
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i) {
        const unsigned char character = static_cast<unsigned char>(text[i]);
        if (character == '\n') {
            --line;
            column = -1;
            continue;
        }
        if (character == '|') {
            const size_t close = Detail::ClosingBar(text, i);
            if (close != std::string::npos) {
                if (ParseMarkup(text.data() + i + 1, text.data() + close, colour))
                    packed = PackColour(colour);
                i = close;
                continue;
            }
        }
        Letter* letter = makeLetter();
        Detail::FillLetter(*letter, character, column, line, spacing, packed, extent);
        letters.push_back(letter);
        ++column;
    }
    extent.line = line;
    if (!leftAligned) {
        const float n = float(letters.size() - first);
        if (n > 0.0f) {
            const float shift = (n + (n - 1.0f) * spacing) / 2.0f;
            for (size_t i = first; i < letters.size(); ++i)
                for (TextVertex& corner : letters[i]->corners_) corner.x -= shift;
        }
    }
    return extent;
}

}  // namespace TextLayout

}  // namespace Vantorin
