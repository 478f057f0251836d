/*
 * Checks the fog drawn over unrevealed cells: the code worked out from a cell's neighbours, the
 * table that turns a code into a texture and a rotation, and the alpha in the texture files.
 * CellPatch builds small linked grids from text pictures, and the code tests compare ComputeCode
 * with a second picture of expected symbols. The texture tests start from codes or a file name and
 * sample pixels, so they need the .dds files under Assets/Textures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "platform/DdsFile.h"
#include "world/FogTile.h"

namespace Vantorin {
namespace {

// A block of linked cells drawn as a picture: the first row is the +y side,
// '#' marks a revealed cell. Cell (x, y) is column x of the row y up from the
// bottom.
class CellPatch {
public:
    // The picture needs at least one row, and each row must be as long as the first, which sets
    // the width. Cells are made in one pass and linked in a second, because the cells to the right
    // and in the row above do not exist yet when a cell is created.
    explicit CellPatch(std::vector<std::string> rows) : rows_(std::move(rows)) {
        height_ = int(rows_.size());
        width_ = int(rows_.front().size());
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                cells_.push_back(std::make_unique<WorldCell>(
                    int(cells_.size()),
                    Vector3(x * CellSlots::kCellSize, y * CellSlots::kCellSize, 0)));
                // Rows count from the top and y from the bottom, hence the flip: in a picture of
                // three rows, y = 0 reads rows_[2].
                cells_.back()->revealed_ = rows_[size_t(height_ - 1 - y)][size_t(x)] == '#';
            }
        // A step off the picture gives null from At. The corridor case below reaches both side
        // edges and expects the usual codes there, which holds only if a null neighbour counts as
        // unrevealed.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                for (int slot = 0; slot < CellSlots::kCount; ++slot)
                    At(x, y)->neighbours_[slot] =
                        At(x + CellSlots::kStepX[slot], y + CellSlots::kStepY[slot]);
    }

    WorldCell* At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
        return cells_[size_t(y * width_ + x)].get();
    }

    int width_ = 0, height_ = 0;

private:
    std::vector<std::string> rows_;
    // Owns the cells; the neighbour links point to them, so they are good only while the patch
    // lives.
    std::vector<std::unique_ptr<WorldCell>> cells_;
};

TEST(FogTileTest, ThePartsThreeCells) {
    // All neighbours unrevealed; only the one below; the four sides.
    const CellPatch alone({"...", "...", "..."});
    const CellPatch below({"...", "...", ".#."});
    const CellPatch sides({".#.", "#.#", ".#."});
    EXPECT_EQ(FogTile::ComputeCode(*alone.At(1, 1)), 0);
    EXPECT_EQ(FogTile::ComputeCode(*below.At(1, 1)), 1);
    EXPECT_EQ(FogTile::ComputeCode(*sides.At(1, 1)), 0);
    EXPECT_STREQ(FogTile::ForCode(0).texture, "fogBlock");
    EXPECT_EQ(FogTile::ForCode(0).quarterTurns, 0);
    EXPECT_STREQ(FogTile::ForCode(1).texture, "fogEdge");
    EXPECT_FLOAT_EQ(FogTile::ForCode(1).Turn(), kHalfPi);
}

// The code of every unrevealed cell around revealed shapes. In the expected
// pictures '#' is a revealed cell, '.' code 0, a hex digit codes 1 to 15 and
// 'A' to 'J' codes 100 to 109.
int CodeOfSymbol(char symbol) {
    if (symbol == '.') return 0;
    // Capitals are tested before the hex conversion, which would read 'A' to 'F' as 10 to 15. So
    // 'A' gives 100 and 'J' 109, while codes 10 to 15 have to be written in lower case: 'a' gives
    // 10.
    if (symbol >= 'A' && symbol <= 'J') return 100 + (symbol - 'A');
    return std::stoi(std::string(1, symbol), nullptr, 16);
}

TEST(FogTileTest, TheBorderAroundRevealedShapes) {
    struct Case {
        const char* name;
        std::vector<std::string> shape;
        std::vector<std::string> codes;
    };
    // A cell that touches a single revealed cell by a corner gets 3, 5, a or c. 7 needs both lower
    // corners, with or without the cell between them: the middle of "31715" has fog directly
    // below. One corner beside a revealed side changes nothing, so the ends of the block's top
    // border stay 1. Capitals stand where two or three sides are revealed.
    const Case cases[] = {
        {"one cell",
         {".....", ".....", "..#..", ".....", "....."},
         {".....", ".315.", ".2#4.", ".a8c.", "....."}},
        {"5x5 block",
         {".........", ".........", "..#####..", "..#####..", "..#####..", "..#####..", "..#####..",
          ".........", "........."},
         {".........", ".3177715.", ".2#####4.", ".b#####d.", ".b#####d.", ".b#####d.", ".2#####4.",
          ".a8eee8c.", "........."}},
        {"L",
         {".......", "..#....", "..#....", "..###..", ".......", "......."},
         {".315...", ".2#4...", ".b#A15.", ".2###4.", ".a8e8c.", "......."}},
        {"one-cell corridor",
         {".......", ".......", ".#####.", ".......", "......."},
         {".......", "3177715", "2#####4", "a8eee8c", "......."}},
        {"a cell between two seen ones", {".....", ".#.#.", "....."}, {"31715", "2#I#4", "a8e8c"}},
        {"a cell between two seen ones, upright",
         {"...", ".#.", "...", ".#.", "..."},
         {"315", "2#4", "bJd", "2#4", "a8c"}},
        {"a notch", {".....", ".#.#.", ".###.", "....."}, {"31715", "2#G#4", "2###4", "a8e8c"}},
        {"a hole",
         {".....", ".###.", ".#.#.", ".###.", "....."},
         {"31715", "2###4", "b#.#d", "2###4", "a8e8c"}},
    };
    for (const Case& c : cases) {
        const CellPatch patch(c.shape);
        ASSERT_EQ(int(c.codes.size()), patch.height_) << c.name;
        for (int y = 0; y < patch.height_; ++y)
            for (int x = 0; x < patch.width_; ++x) {
                const WorldCell* cell = patch.At(x, y);
                const char symbol = c.codes[size_t(patch.height_ - 1 - y)][size_t(x)];
                EXPECT_EQ(cell->revealed_, symbol == '#') << c.name << " at " << x << ", " << y;
                // Revealed cells carry no code, and '#' is not a symbol CodeOfSymbol can convert.
                if (cell->revealed_) continue;
                EXPECT_EQ(FogTile::ComputeCode(*cell), CodeOfSymbol(symbol))
                    << c.name << " at " << x << ", " << y;
            }
    }
}

// The table of textures and turns (in quarter turns counter-clockwise).
TEST(FogTileTest, EveryCodeHasItsTextureAndTurn) {
    struct Case {
        std::vector<int> codes;
        const char* texture;
        int quarterTurns;
    };
    const Case cases[] = {
        {{1, 7}, "fogEdge", 1},
        {{2, 11}, "fogEdge", 2},
        {{4, 13}, "fogEdge", 0},
        {{8, 14}, "fogEdge", 3},
        {{3}, "fogCorner", 1},
        {{5}, "fogCorner", 0},
        {{10}, "fogCorner", 2},
        {{12}, "fogCorner", 3},
        {{100}, "fogCornerSmall", 0},
        {{101}, "fogCornerSmall", 1},
        {{102}, "fogCornerSmall", 3},
        {{103}, "fogCornerSmall", 2},
        {{104}, "fogHat", 3},
        {{105}, "fogHat", 1},
        {{106}, "fogHat", 2},
        {{107}, "fogHat", 0},
        {{108}, "fogColumn", 0},
        {{109}, "fogColumn", 1},
        {{0, 6, 9, 15, 16, 50, 99, 110, 1000, -1}, "fogBlock", 0},
    };
    // The last row holds the fallback: 0 and numbers without a picture of their own, inside 1 to
    // 15 as well as past the table or negative, give the unturned block.
    for (const Case& c : cases)
        for (int code : c.codes) {
            EXPECT_STREQ(FogTile::ForCode(code).texture, c.texture) << code;
            EXPECT_EQ(FogTile::ForCode(code).quarterTurns, c.quarterTurns) << code;
        }
}

// The generated textures, turned as the table turns them, are clear where
// the revealed cells are and thick with fog on the other side. Points are
// given in the cell from -1 to 1 (-x/-y to +x/+y).
TEST(FogTileTest, TurnedTexturesOpenTowardsTheRevealedSides) {
    struct Point {
        float x, y;
    };
    const Point left{-1, 0}, right{1, 0}, up{0, 1}, down{0, -1}, centre{0, 0};
    const Point leftDown{-1, -1}, rightDown{1, -1}, leftUp{-1, 1}, rightUp{1, 1};
    struct Case {
        int code;
        std::vector<Point> clear;
        std::vector<Point> fog;
    };
    // Code 4 shows fogEdge unturned, clear on the left. One, two and three quarter turns
    // counter-clockwise carry that side to the bottom, the right and the top, which gives codes 1,
    // 2 and 8.
    const Case cases[] = {
        {0, {}, {left, right, up, down, centre, leftDown, rightUp}},
        {4, {left}, {right}},
        {1, {down}, {up}},
        {2, {right}, {left}},
        {8, {up}, {down}},
        {5, {leftDown}, {rightUp, right, up}},
        {3, {rightDown}, {leftUp, left, up}},
        {10, {rightUp}, {leftDown, left, down}},
        {12, {leftUp}, {rightDown, right, down}},
        {100, {left, down, leftDown}, {rightUp}},
        {101, {right, down, rightDown}, {leftUp}},
        {102, {left, up, leftUp}, {rightDown}},
        {103, {right, up, rightUp}, {leftDown}},
        {104, {up, down, right}, {left}},
        {105, {up, down, left}, {right}},
        {106, {left, right, down}, {up}},
        {107, {left, right, up}, {down}},
        {108, {left, right}, {centre}},
        {109, {up, down}, {centre}},
    };
    for (const Case& c : cases) {
        const FogTile& tile = FogTile::ForCode(c.code);
        DecodedImage image;
        std::string error;
        const std::string path = std::string("Assets/Textures/") + tile.texture + ".dds";
        ASSERT_TRUE(DdsFile::Load(path, image, error)) << path << ": " << error;
        const std::vector<uint8_t>& pixels = image.Level(0, 0);
        // The alpha seen at a point of the cell: turned back into the
        // texture, pixel row 0 at +y.
        auto alphaAt = [&](Point p) {
            // The table turns the texture counter-clockwise, so the point is turned the other way
            // to find its pixel. For code 1, a quarter turn, down (0, -1) becomes (-1, 0): the
            // left side of fogEdge, the clear one.
            const float turn = -tile.Turn();
            // Samples just inside the border: -1 becomes -0.94, which lands 3 % of the width in.
            const float inset = 0.94f;
            const float x = (p.x * std::cos(turn) - p.y * std::sin(turn)) * inset;
            const float y = (p.x * std::sin(turn) + p.y * std::cos(turn)) * inset;
            const int column =
                std::min(int((x + 1) * 0.5f * float(image.width)), int(image.width) - 1);
            const int row =
                std::min(int((1 - y) * 0.5f * float(image.height)), int(image.height) - 1);
            return float(pixels[(size_t(row) * image.width + size_t(column)) * 4 + 3]) / 255.0f;
        };
        // Alpha between 0.1 and 0.5 fails both checks, so a half-faded side passes neither as
        // clear nor as fog.
        for (Point p : c.clear)
            EXPECT_LT(alphaAt(p), 0.1f)
                << tile.texture << " for code " << c.code << " at " << p.x << ", " << p.y;
        for (Point p : c.fog)
            EXPECT_GT(alphaAt(p), 0.5f)
                << tile.texture << " for code " << c.code << " at " << p.x << ", " << p.y;
    }
}

// A cell revealed alone fades as a puff: clear at every side, where the
// cells round it open at once, and thick in the middle.
TEST(FogTileTest, TheFadingTextureIsAPuff) {
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DdsFile::Load("Assets/Textures/blackSpriteFade.dds", image, error)) << error;
    const std::vector<uint8_t>& pixels = image.Level(0, 0);
    // One length serves for columns and rows, so the image has to be square.
    const uint32_t side = image.width, last = side - 1;
    auto alpha = [&](uint32_t column, uint32_t row) {
        return pixels[(size_t(row) * side + column) * 4 + 3];
    };
    for (uint32_t i = 0; i < side; ++i) {
        // The same limit as 0.1 in the test above, in bytes: 25 / 255 is 0.098 and 26 / 255 is
        // 0.102.
        EXPECT_LT(alpha(i, 0), 26) << i;
        EXPECT_LT(alpha(i, last), 26) << i;
        EXPECT_LT(alpha(0, i), 26) << i;
        EXPECT_LT(alpha(last, i), 26) << i;
    }
    EXPECT_EQ(alpha(side / 2, side / 2), 255);
}

}  // namespace
}  // namespace Vantorin
