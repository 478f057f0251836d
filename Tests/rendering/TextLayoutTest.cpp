/*
 * Checks how a string turns into placed, coloured and textured letter quads, and how those quads
 * become triangle vertices. Each layout test hands a string to SetText and reads the corners of
 * the resulting letters through small helpers for edges, sheet cell and colour, so no graphics
 * device is needed. Most cases use left alignment, which leaves the first column at x = 0 and
 * makes the expected shifts easy to read. The last tests cover when letters are kept and how many
 * vertices a text may write.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rendering/Text.h"
#include "rendering/TextLayout.h"

namespace Vantorin {
namespace {

constexpr PackedColor kWhite = PackColor(255, 255, 255, 255);

// The left x, bottom y and cell of a letter, read from its corners.
float Left(const Letter* letter) {
    return letter->corners_[0].x;
}
float Right(const Letter* letter) {
    return letter->corners_[1].x;
}
float Bottom(const Letter* letter) {
    return letter->corners_[0].y;
}
float Top(const Letter* letter) {
    return letter->corners_[2].y;
}
int Cell(const Letter* letter) {
    // The sheet has 16 columns and 8 rows, and a cell's origin is its left u and top v, hence two
    // different corners. Adding 0.5 rounds to the nearest cell, so float error cannot drop it by
    // one: 'a' has u = 0.0625 and v = 0.5, giving 1 + 16 * 4 = 65, which is 97 - 32.
    const float u = letter->corners_[0].u, v = letter->corners_[2].v;
    return int(u * 16.0f + 0.5f) + 16 * int(v * 8.0f + 0.5f);
}
// Reads one corner only, which is enough as long as all four corners share a colour; the markup
// test checks that.
PackedColor ColourOf(const Letter* letter) {
    return letter->corners_[0].color;
}

std::unique_ptr<Text> Laid(const std::string& s, bool leftAligned = false, float spacing = 1.0f) {
    auto text = std::make_unique<Text>();
    // Spacing goes in before the string, since setting the same string again keeps the letters
    // already laid out.
    text->spacing_ = spacing;
    text->SetText(s, leftAligned);
    return text;
}

TEST(TextLayoutTest, TwoLettersCentredWithSpacingOne) {
    Text text;
    text.SetText("ab");
    const auto& letters = text.GetLetters();
    ASSERT_EQ(letters.size(), 2u);
    // A letter is 1 wide and the next starts 1 + spacing further on, so the lefts are 0 and 2 and
    // the extent is 3. Centring then moves everything left by half of that, 1.5.
    EXPECT_FLOAT_EQ(Left(letters[0]), -1.5f);
    EXPECT_FLOAT_EQ(Right(letters[0]), -0.5f);
    EXPECT_FLOAT_EQ(Left(letters[1]), 0.5f);
    EXPECT_FLOAT_EQ(Right(letters[1]), 1.5f);
    // Width and height are the extent before centring.
    EXPECT_FLOAT_EQ(text.width_, 3.0f);
    EXPECT_FLOAT_EQ(text.height_, 0.5f);
    EXPECT_EQ(Cell(letters[0]), 'a' - 32);
    EXPECT_EQ(Cell(letters[1]), 'b' - 32);
    // Corner order: bottom left, bottom right, top left, top right.
    const TextVertex* c = letters[0]->corners_;
    EXPECT_EQ(c[0].v, c[1].v);
    EXPECT_EQ(c[2].v, c[3].v);
    // v grows downwards in the sheet, so the top corners have the smaller v. One cell spans 1/16
    // in u and 1/8 in v.
    EXPECT_LT(c[2].v, c[0].v);
    EXPECT_FLOAT_EQ(c[1].u - c[0].u, 0.0625f);
    EXPECT_FLOAT_EQ(c[0].v - c[2].v, 0.125f);
    EXPECT_EQ(ColourOf(letters[0]), kWhite);
}

TEST(TextLayoutTest, MarkupColoursTheLettersAfterItAndTakesNoColumn) {
    auto text = Laid("|1,0,0,1|A|0,0,1,1|B", true);
    const auto& letters = text->GetLetters();
    ASSERT_EQ(letters.size(), 2u);
    // PackColor takes alpha first, while the markup lists red, green, blue and then alpha.
    EXPECT_EQ(ColourOf(letters[0]), PackColor(255, 255, 0, 0));
    EXPECT_EQ(ColourOf(letters[1]), PackColor(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(Left(letters[0]), 0.0f);
    EXPECT_FLOAT_EQ(Left(letters[1]), 2.0f);
    for (const TextVertex& corner : letters[1]->corners_)
        EXPECT_EQ(corner.color, ColourOf(letters[1]));
}

TEST(TextLayoutTest, LineFeedStartsTheNextLineAtColumnMinusOne) {
    auto text = Laid("x\ny", true);
    const auto& letters = text->GetLetters();
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_FLOAT_EQ(Left(letters[0]), 0.0f);
    // Column -1 times the step of 2 gives -2.
    EXPECT_FLOAT_EQ(Left(letters[1]), -2.0f);
    // One line lower, and 0.2 lower again as a descender.
    EXPECT_FLOAT_EQ(Bottom(letters[0]), -0.5f);
    EXPECT_FLOAT_EQ(Bottom(letters[1]), -1.7f);
    EXPECT_FLOAT_EQ(Top(letters[1]), -0.7f);
    EXPECT_EQ(text->line_, -1);
    // Multi-line texts shift by the total letter count, as one line would.
    auto centred = Laid("x\ny");
    EXPECT_FLOAT_EQ(Left(centred->GetLetters()[0]), -1.5f);
    EXPECT_FLOAT_EQ(Left(centred->GetLetters()[1]), -3.5f);
}

TEST(TextLayoutTest, PunctuationAndDescendersShift) {
    struct Case {
        char character;
        float dx, dy;
    };
    // A lone letter sits in column 0, so the spacing of 0.5 plays no part and its left edge is the
    // shift itself. 'j' and 'G' pin down letters that get no shift.
    const Case cases[] = {{',', -0.3f, 0}, {'.', -0.1f, 0}, {'g', 0, -0.2f}, {'p', 0, -0.2f},
                          {'q', 0, -0.2f}, {'y', 0, -0.2f}, {'j', 0, 0},     {'G', 0, 0}};
    for (const Case& c : cases) {
        auto text = Laid(std::string(1, c.character), true, 0.5f);
        ASSERT_EQ(text->GetLetters().size(), 1u) << c.character;
        const Letter* letter = text->GetLetters()[0];
        EXPECT_FLOAT_EQ(Left(letter), c.dx) << c.character;
        EXPECT_FLOAT_EQ(Right(letter), 1.0f + c.dx) << c.character;
        EXPECT_FLOAT_EQ(Bottom(letter), -0.5f + c.dy) << c.character;
    }
}

TEST(TextLayoutTest, ColourChannelsBecomeBytes) {
    struct Case {
        float channel;
        unsigned char byte;
    };
    // 0.5 separates rounding from truncation: 0.5 * 255 is 127.5, which truncated would give 127.
    // Values out of range clamp, and NaN has to give 0.
    const Case cases[] = {{1.0f, 255}, {7.0f, 255}, {0.5f, 128}, {0.2f, 51},
                          {0.001f, 0}, {0.0f, 0},   {-1.0f, 0},  {std::nanf(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(TextLayout::ChannelByte(c.channel), c.byte) << c.channel;
}

// Malformed markup never reads past the string or the bar: a markup that is
// not four numbers keeps the colour and shows nothing; an unclosed bar shows
// as it stands.
TEST(TextLayoutTest, MalformedMarkup) {
    const PackedColor red = PackColor(255, 255, 0, 0);
    struct Case {
        const char* text;
        const char* shown;  // the characters that become letters
        // Compared with the first letter's colour only.
        PackedColor lastColour;
    };
    const Case cases[] = {
        {"|1,0,0|A", "A", kWhite},
        {"|1,0,0,1,1|A", "A", kWhite},
        {"|a,b,c,d|A", "A", kWhite},
        {"|1,0,0,x|A", "A", kWhite},
        {"|1,,0,1|A", "A", kWhite},
        {"||A", "A", kWhite},
        {"|1,0,0,1|A|0,1", "A|0,1", red},
        {"|1,0,0,1", "|1,0,0,1", kWhite},
        {"|", "|", kWhite},
        {"A|", "A|", kWhite},
        {"| 1 , 0 , 0 , 1 |A", "A", red},
        {"|1e0,0,0,1.0|A", "A", red},
        {"|1,0,0,1|", "", kWhite},
    };
    for (const Case& c : cases) {
        auto text = Laid(c.text, true);
        const auto& letters = text->GetLetters();
        const std::string shown = c.shown;
        ASSERT_EQ(letters.size(), shown.size()) << c.text;
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(Cell(letters[i]), shown[i] - 32) << c.text << " letter " << i;
        // A string that is all markup leaves no letters, so there is no first letter to read.
        if (!letters.empty()) {
            EXPECT_EQ(ColourOf(letters[0]), c.lastColour) << c.text;
        }
    }
}

TEST(TextLayoutTest, BytesOutsideTheSheetShowTheReplacementCell) {
    const int replacement = TextLayout::kReplacementCharacter - 32;
    struct Case {
        unsigned char byte;
        int cell;
    };
    // Bytes 32 to 126 and 128 to 159 map to byte - 32; the rest take the replacement cell. Bytes
    // from 128 up are negative where char is signed, so they catch an index computed without going
    // through unsigned char.
    const Case cases[] = {{' ', 0},           {'~', '~' - 32},  {127, replacement},
                          {128, 96},          {159, 127},       {160, replacement},
                          {255, replacement}, {1, replacement}, {'\t', replacement},
                          {'\r', replacement}};
    for (const Case& c : cases) {
        auto text = Laid(std::string(1, char(c.byte)), true);
        ASSERT_EQ(text->GetLetters().size(), 1u) << int(c.byte);
        const int cell = Cell(text->GetLetters()[0]);
        EXPECT_EQ(cell, c.cell) << int(c.byte);
        // The range check also covers the replacement cell, whose expected value comes from the
        // constant under test and would match even if it lay off the sheet.
        EXPECT_GE(cell, 0);
        EXPECT_LT(cell, 128);
    }
}

TEST(TextLayoutTest, TheSameStringKeepsItsLetters) {
    Text text;
    text.SetText("same");
    const std::vector<Letter*> before = text.GetLetters();
    text.SetText("same", true);
    // Compares the pointers, not the contents: the same string keeps the very same letters even
    // though the alignment argument changed.
    EXPECT_EQ(text.GetLetters(), before);
    text.SetText("other");
    EXPECT_EQ(text.GetLetters().size(), 5u);
    text.SetText("");
    EXPECT_TRUE(text.GetLetters().empty());
}

TEST(TextLayoutTest, FillWritesTwoTrianglesALetterUpToTheLimitAndBudget) {
    Text text;
    text.SetText(std::string(120, 'w'));
    ASSERT_EQ(text.GetLetters().size(), 120u);
    EXPECT_EQ(text.DrawnLetterCount(), 100u);
    std::vector<TextVertex> out(800);
    TextVertex* write = out.data();
    // The budget of 800 would hold 133 letters, so the 100 letter limit decides here: 100 * 6 =
    // 600 vertices. The write pointer is moved past them, ready for the next text.
    EXPECT_EQ(text.FillVertices(write, 800), 600u);
    EXPECT_EQ(write, out.data() + 600);
    const TextVertex* corners = text.GetLetters()[0]->corners_;
    // Both triangles share the diagonal between corners 1 and 2 and wind the same way.
    const int order[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out[size_t(i)].x, corners[order[i]].x) << i;
        EXPECT_EQ(out[size_t(i)].v, corners[order[i]].v) << i;
    }
    // A smaller budget writes whole letters only.
    write = out.data();
    // 13 vertices hold two letters of 6, and the one left over stays unused.
    EXPECT_EQ(text.FillVertices(write, 13), 12u);
}

}  // namespace
}  // namespace Vantorin
