/*
 * Turns colour markup and single characters into letter quads for the layout loop in the header.
 * LayOut walks the string, passes the span between two bars to ParseMarkup, packs the result with
 * PackColour and has FillLetter write four corners per shown character. Nothing here keeps state
 * between calls: column, line and colour live in LayOut, and the extent grows through the
 * reference handed in.
 */
#include "rendering/TextLayout.h"

#include <algorithm>
#include <cctype>

#include "core/TextStream.h"

namespace Vantorin {
namespace TextLayout {

unsigned char ChannelByte(float channel) {
    // Testing the top first keeps the product below within a byte: 0.5 gives 127.5 + 0.5, so 128.
    if (channel >= 1.0f) return 255;
    if (channel > 0.0f) return static_cast<unsigned char>(channel * 255.0f + 0.5f);
    return 0;
}

PackedColor PackColour(const Colour& colour) {
    return PackColor(ChannelByte(colour.a), ChannelByte(colour.r), ChannelByte(colour.g),
                     ChannelByte(colour.b));
}

namespace {

// Whether [begin, end) is one decimal number (sign, digits, a fraction, an
// exponent), with blanks around it allowed.
bool IsNumber(const char* begin, const char* end) {
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    const char* p = begin;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int digits = 0;
    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        int exponentDigits = 0;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return p == end;
}

}  // namespace

bool ParseMarkup(const char* begin, const char* end, Colour& colour) {
    float values[4];
    int count = 0;
    const char* field = begin;
    // The loop has no end test of its own, because the last field is closed by `end` rather than
    // by a comma.
    for (const char* p = begin;; ++p) {
        if (p == end || *p == ',') {
            // A fifth field is refused before it could be written past the array. An empty field,
            // as in "1,,0,1", has no digits and fails too.
            if (count == 4 || !IsNumber(field, p)) return false;
            // The field is copied so the conversion cannot run past the bar.
            values[count++] = TextStream::ParseFloat(std::string(field, p).c_str());
            if (p == end) break;
            field = p + 1;
        }
    }
    if (count != 4) return false;
    colour = Colour{values[0], values[1], values[2], values[3]};
    return true;
}

int CellOf(unsigned char character) {
    if (character < kFirstCharacter || character > kLastCharacter)
        return kReplacementCharacter - 32;
    return character - kFirstCharacter;
}

namespace Detail {

void FillLetter(Letter& letter, unsigned char character, int column, int line, float spacing,
                PackedColor colour, Extent& extent) {
    float dy = 0.0f, dx = 0.0f;
    if (character == 'g' || character == 'p' || character == 'q' || character == 'y') dy = -0.2f;
    if (character == ',') dx = -0.3f;
    if (character == '.') dx = -0.1f;
    const float c = float(column);
    const float left = c * (spacing + 1.0f) + dx;
    // Equals left + 1, so spacing widens the gaps and not the letters: at spacing 0.5, column 2
    // spans 3 to 4.
    const float right = c * spacing + (c + 1.0f) + dx;
    const float bottom = float(line) - 0.5f + dy;
    const float top = float(line) + 0.5f + dy;
    const int cell = CellOf(character);
    // Sixteen cells make a row: "A" (65) is cell 33, so column 1 of row 2, with u from 0.0625 and
    // v from 0.25.
    const float uLeft = float(cell % 16) * kCellWidth;
    const float uRight = uLeft + kCellWidth;
    const float vTop = float(cell / 16) * kCellHeight;
    const float vBottom = vTop + kCellHeight;
    // v grows down the sheet while y grows upwards, so the bottom corners take the larger v.
    letter.corners_[0] = {left, bottom, 0.0f, uLeft, vBottom, colour};
    letter.corners_[1] = {right, bottom, 0.0f, uRight, vBottom, colour};
    letter.corners_[2] = {left, top, 0.0f, uLeft, vTop, colour};
    letter.corners_[3] = {right, top, 0.0f, uRight, vTop, colour};
    extent.width = std::max(extent.width, right);
    // Lines below the first have their tops at -0.5 or lower, so the height comes from the first
    // line alone: 0.5, or 0.3 when it holds just lowered letters.
    extent.height = std::max(extent.height, top);
}

}  // namespace Detail

}  // namespace TextLayout
}  // namespace Vantorin
