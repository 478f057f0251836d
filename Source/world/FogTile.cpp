/*
 * Picks the fog tile for a world cell from which of its neighbours are revealed. ComputeCode turns
 * the neighbours into flags, CodeForOpenSlots reduces the flags to a code, and ForCode looks the
 * code up in kFogTiles. Codes up to 15 combine side bits: 8 for slot 1, 4 for slot 3, 2 for slot 4
 * and 1 for slot 6. Codes from 100 stand for the special shapes.
 */
#include "world/FogTile.h"

#include "core/Math.h"

namespace Vantorin {

namespace {

struct FogCodeTile {
    int code;
    FogTile tile;
};

// Turns are quarter turns: 1 = pi/2, 2 = pi, 3 = 3pi/2.
constexpr FogCodeTile kFogTiles[] = {
    {1, {"fogEdge", 1}},          {7, {"fogEdge", 1}},          {2, {"fogEdge", 2}},
    {11, {"fogEdge", 2}},         {4, {"fogEdge", 0}},          {13, {"fogEdge", 0}},
    {8, {"fogEdge", 3}},          {14, {"fogEdge", 3}},         {3, {"fogCorner", 1}},
    {5, {"fogCorner", 0}},        {10, {"fogCorner", 2}},       {12, {"fogCorner", 3}},
    {100, {"fogCornerSmall", 0}}, {101, {"fogCornerSmall", 1}}, {102, {"fogCornerSmall", 3}},
    {103, {"fogCornerSmall", 2}}, {104, {"fogHat", 3}},         {105, {"fogHat", 1}},
    {106, {"fogHat", 2}},         {107, {"fogHat", 0}},         {108, {"fogColumn", 0}},
    {109, {"fogColumn", 1}},
};

constexpr FogTile kFullFogTile{FogTile::kFullFog, 0};

}  // namespace

float FogTile::Turn() const {
    return static_cast<float>(quarterTurns) * kHalfPi;
}

int FogTile::ComputeCode(const WorldCell& cell) {
    bool on[CellSlots::kCount];
    for (int slot = 0; slot < CellSlots::kCount; ++slot) {
        const WorldCell* neighbour = cell.neighbours_[slot];
        // A null neighbour counts as unrevealed and opens nothing.
        on[slot] = neighbour != nullptr && neighbour->revealed_;
    }
    return CodeForOpenSlots(on);
}

int FogTile::CodeForOpenSlots(const bool on[CellSlots::kCount]) {
    // 1. The diagonals each open the two sides that meet at their corner.
    int code = 0;
    if (on[0]) code |= 12;
    if (on[2]) code |= 10;
    if (on[5]) code |= 5;
    if (on[7]) code |= 3;
    // 2. A revealed side replaces a lone corner that does not touch it.
    if (on[1]) {
        // With slots 0 and 1 open the code arrives as 12, is cleared and becomes 8, an edge
        // instead of a corner. Slot 0 alone keeps 12.
        if (code == 10 || code == 12) code = 0;
        code |= 8;
    }
    if (on[3]) {
        if (code == 12 || code == 5) code = 0;
        code |= 4;
    }
    if (on[4]) {
        if (code == 10 || code == 3) code = 0;
        code |= 2;
    }
    if (on[6]) {
        if (code == 3 || code == 5) code = 0;
        code |= 1;
    }
    // 3 to 17: the special shapes; a later rule wins.
    if (on[1] && on[0] && on[3]) code = 102;
    if (on[1] && on[2] && on[4]) code = 103;
    if (on[6] && on[5] && on[3]) code = 100;
    if (on[6] && on[7] && on[4]) code = 101;
    // The rules for two opposite sides must come before those for three: slots 1, 3 and 4 give 108
    // here and end as 107.
    if (on[3] && on[4]) code = 108;
    if (on[1] && on[6]) code = 109;
    // Slots 0, 2 and 3 arrive as 14, which would be an edge, and leave as 108.
    if (on[0] && on[2] && (on[3] || on[4]) && !on[1]) code = 108;
    if (on[5] && on[7] && (on[3] || on[4]) && !on[6]) code = 108;
    if (on[0] && on[5] && (on[1] || on[6]) && !on[3]) code = 109;
    if (on[2] && on[7] && (on[1] || on[6]) && !on[4]) code = 109;
    if (on[1] && on[3] && on[6]) code = 105;
    if (on[1] && on[6] && on[4]) code = 104;
    if (on[3] && on[4] && on[6]) code = 106;
    if (on[3] && on[4] && on[1]) code = 107;
    if (on[1] && on[3] && on[4] && on[6]) code = 0;
    return code;
}

const FogTile& FogTile::ForCode(int code) {
    for (const FogCodeTile& entry : kFogTiles)
        if (entry.code == code) return entry.tile;
    // Codes absent from the table end here: 0, and also 15, which slots 0 and 7 give when they
    // alone are open (12 | 3).
    return kFullFogTile;
}

}  // namespace Vantorin
