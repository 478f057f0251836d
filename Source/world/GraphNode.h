#pragma once

#include <list>

#include "core/Handle.h"
#include "core/Memory.h"
#include "core/MemoryAllocator.h"
#include "core/Vector3.h"

namespace Vantorin {

class GameObject;

// The geometry of the world's cells: squares 128 units wide centred on
// multiples of 128 in x and y, each with eight neighbour slots numbered
// row by row from the upper left:
//     0 1 2        (-1,+1) (0,+1) (+1,+1)
//     3 . 4        (-1, 0)        (+1, 0)
//     5 6 7        (-1,-1) (0,-1) (+1,-1)
// so the slot pointing back from a neighbour is always 7 - k.
namespace CellSlots {

constexpr int kCount = 8;
constexpr float kCellSize = 128.0f;
constexpr float kHalfCell = kCellSize / 2.0f;
constexpr int kStepX[kCount] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kStepY[kCount] = {1, 1, 1, 0, 0, -1, -1, -1};

constexpr int Opposite(int slot) {
    return kCount - 1 - slot;
}

// The slot of the step (sx, sy), each -1, 0 or +1; -1 for no step or a step
// outside the block.
constexpr int SlotOfStep(int sx, int sy) {
    for (int slot = 0; slot < kCount; ++slot)
        if (kStepX[slot] == sx && kStepY[slot] == sy) return slot;
    return -1;
}

// From a cell's centre to the centre of the cell in `slot` (z 0).
inline Vector3 Offset(int slot) {
    return Vector3(kStepX[slot] * kCellSize, kStepY[slot] * kCellSize, 0.0f);
}

}  // namespace CellSlots

// One cell of a graph of cells: its own value, the objects that belong to it
// and links to its eight neighbours (slots of CellSlots, empty until the
// owner of the graph links them). The node knows nothing of fog or planets:
// the flags and the tile code are kept for the code that reveals and
// populates the world, which also owns the nodes and deletes them. Nodes
// come from the engine arena. Neighbour links are plain pointers: whoever
// deletes a node unlinks it first.
template <class T>
struct GraphNode : public MemoryObject {
    using List = std::list<T, MemoryAllocator<T>>;

    GraphNode() = default;
    GraphNode(int index, const Vector3& position) : index_(index), position_(position) {}
    ~GraphNode() override = default;
    GraphNode(const GraphNode&) = delete;
    GraphNode& operator=(const GraphNode&) = delete;

    GraphNode* GetNeighbour(int slot) const {
        return slot >= 0 && slot < CellSlots::kCount ? neighbours_[slot] : nullptr;
    }

    // The cell's creation number in its graph; the first cell is 0.
    int index_ = 0;
    // The fog tile code last computed for the cell.
    int tileCode_ = 0;
    float weight_ = CellSlots::kCellSize;
    // The cell has been seen.
    bool revealed_ = false;
    // The cell had its population roll or was revealed: only settled cells
    // are expanded.
    bool settled_ = false;
    // The first tile code has been computed.
    bool tileSet_ = false;
    // Mark of the current expansion pass.
    bool visited_ = false;
    Vector3 position_;
    // The cell's own object (its fog); empty at creation.
    T value_{};
    // Objects that belong to the cell.
    List objects_;
    // Objects destroyed when the cell is revealed.
    List doomed_;
    GraphNode* neighbours_[CellSlots::kCount] = {};
};

// A cell of the world grid: its value is its fog object, its objects the
// planets made in it.
using WorldCell = GraphNode<Handle<GameObject>>;

}  // namespace Vantorin
