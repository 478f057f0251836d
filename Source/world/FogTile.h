#pragma once

#include "world/GraphNode.h"

namespace Vantorin {

// The shape of a frontier cell's fog, from the pattern of revealed cells
// around it. A tile code is either a sum of side bits (8 the +y side, slot 1;
// 4 the -x side, slot 3; 2 the +x side, slot 4; 1 the -y side, slot 6),
// 0 to 15, or a special shape, 100 to 109. Each code has a texture and a
// turn about z (set absolutely); the textures, unturned, open towards the
// sides of their turn-0 code ("fogEdge" towards -x, code 4; "fogCorner"
// towards -x and -y, code 5).
struct FogTile {
    const char* texture;
    // Quarter turns counter-clockwise about (0, 0, 1): 0 to 3.
    int quarterTurns;

    // The turn in radians: a quarter turn is pi/2.
    float Turn() const;

    static constexpr const char* kFullFog = "fogBlock";
    // The texture of a revealed cell's fog while it fades: a puff that thins
    // out towards every side.
    static constexpr const char* kFading = "blackSpriteFade";

    // The tile code of the cell: seventeen rules in order over which of its
    // eight neighbours are revealed, each later rule overriding the code.
    static int ComputeCode(const WorldCell& cell);
    // The same rules over which neighbour slots count as open.
    static int CodeForOpenSlots(const bool open[CellSlots::kCount]);
    // The texture and turn of a code; any code without a shape of its own
    // (0, 6, 9, 15, 16 to 99, above 109) is full fog, unturned.
    static const FogTile& ForCode(int code);
};

}  // namespace Vantorin
