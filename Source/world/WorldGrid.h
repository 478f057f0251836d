#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/Handle.h"
#include "core/RegistryLink.h"
#include "core/Vector3.h"
#include "world/GraphNode.h"

namespace Vantorin {

class GameObject;
class WorldRegistry;

// The grid of square cells that covers the main level's world and grows as
// the players look around (cells of CellSlots: 128 wide, centred on
// multiples of 128 in x and y). The grid owns its cells, finds or creates the
// cell under a position, reveals cells around a point and keeps the frontier:
// cells created around revealed cells and not revealed yet.
//
// The grid knows nothing of fog or planets: it calls the hooks its owner
// gives it, and keeps the count of hidden planets for them.
//
// There is one cell per grid position. Every cell is kept in an index by its
// grid coordinates, so a cell made by a walk and later reached by the
// frontier is never made twice: it joins the frontier as it is, with the
// hooks a cell made there would get (but the created hook it had when the
// walk made it), so every cell beside the revealed area is settled once.
// The frontier and the set of changed cells are ordered by cell index, so a
// seeded run repeats exactly.
class WorldGrid {
public:
    // Plain functions; any of them may be null.
    struct Hooks {
        // Every update, for every revealed cell in reveal order, with the
        // cell's value, until it returns false for that cell: a cell with
        // nothing left to do (its fog gone) leaves the walk, so the walk
        // follows what is still changing rather than all that was seen.
        bool (*revealedCell)(Handle<GameObject>& value) = nullptr;
        // For every cell created after the origin: the cell, its centre and
        // the slot of the cell it was created from.
        void (*cellCreated)(WorldCell* cell, const Vector3& centre, int slot) = nullptr;
        // Once for every cell created by an expansion or a reveal, at the
        // next update.
        void (*cellChanged)(WorldCell* cell) = nullptr;
        // Just before a cell becomes revealed.
        void (*cellRevealed)(WorldCell* cell) = nullptr;
        // At the start of every update.
        void (*frame)() = nullptr;
        // For every cell that joins the frontier, before it joins; the int is
        // always 0.
        void (*frontierCell)(WorldCell* cell, int) = nullptr;
    };

    struct ByIndex {
        bool operator()(const WorldCell* a, const WorldCell* b) const {
            return a->index_ < b->index_;
        }
    };
    using CellSet = std::set<WorldCell*, ByIndex>;

    // Creates the origin cell (index 0 at (0, 0, 0)); the origin gets no
    // hooks. Keeps the current world registry.
    explicit WorldGrid(const Hooks& hooks);
    // Deletes every cell after clearing every registered view circle's cell.
    ~WorldGrid();
    WorldGrid(const WorldGrid&) = delete;
    WorldGrid& operator=(const WorldGrid&) = delete;

    // Deletes every cell (registered view circles forget theirs first) and
    // starts again from a new origin with index 0, no revealed cells, no
    // frontier and no hidden planets.
    void Reset();
    // The frame hook, the revealed-cell hook for every revealed cell, then
    // the cell-changed hook for every changed cell; the changed set empties.
    void Update();

    // The cell under `position` (halves away from zero), walking the links
    // from the origin along x then y; with `create`, missing cells on the way
    // are made (they join neither the frontier nor the changed set until the
    // revealed area reaches them).
    WorldCell* FindOrCreateCell(const Vector3& position, bool create);
    // Makes the cell at grid (gx, gy) in `slot` of `current` and makes it
    // current; calls the cell-created hook. A cell already at (gx, gy) is
    // linked as it is and made current, without a hook.
    void CreateNeighbour(WorldCell*& current, int gx, int gy, int slot);
    // Links `slot` of `cell`, both ways, to the cell at that position found
    // in the index, or empties it when there is none. A cell is linked with
    // every neighbour when it is made, so the grid itself never needs this.
    void LinkNeighbours(WorldCell* cell, int slot);
    // Brings the neighbours of a settled, unrevealed, unvisited cell into
    // the frontier, in slot order, each with its hooks: the missing ones are
    // made, walked ones join as they are.
    void Expand(WorldCell* cell);
    // Reveals the cells around `position` within `radius`, starting from
    // `cell` (filled by a walk when empty); nothing happens while that cell
    // is revealed.
    void Reveal(const Vector3& position, float radius, WorldCell*& cell);
    // Appends the object to the cell's objects unless one with the same
    // object id is there.
    static void AddObjectToCell(const Handle<GameObject>& object, WorldCell* cell);

    // The cell at grid coordinates (gx, gy), or null.
    WorldCell* FindCell(int gx, int gy) const;
    // Grid coordinate of a world coordinate: the nearest multiple of 128,
    // halves away from zero, divided by 128.
    static int GridCoordinate(float worldCoordinate);

    WorldCell* GetOrigin() const { return origin_; }
    const CellSet& GetFrontier() const { return frontier_; }
    // During the frame hook: the frontier cells whose fog shape may have
    // changed since the previous update's frame hook (those that joined the
    // frontier or saw a neighbour revealed since), in frontier order. A
    // cell's shape follows only which of its neighbours are revealed, so the
    // others keep theirs. Empty outside the frame hook.
    const CellSet& GetShapingCells() const { return shaping_; }
    const std::vector<WorldCell*>& GetRevealed() const { return revealed_; }
    // Every cell but the origin, in creation order.
    const std::vector<WorldCell*>& GetCells() const { return cells_; }
    int GetCellCount() const { return cellCount_; }
    int& HiddenPlanets() { return hiddenPlanets_; }
    int GetHiddenPlanets() const { return hiddenPlanets_; }

private:
    // A new cell at grid (gx, gy) with the next index, listed in the index
    // and linked both ways with every cell around it.
    WorldCell* MakeCell(int gx, int gy);
    // The cell in `slot` of `cell` that is to join the frontier: one made
    // there now (`made`), or one already there that is neither revealed nor
    // in the frontier (a walk made it, or it is the origin). Null when the
    // slot holds a revealed or a frontier cell.
    WorldCell* FillSlot(WorldCell* cell, int slot, bool& made);
    // Adds a cell around a revealed or settled cell to the frontier, after
    // its hooks; the created hook only for a cell that has not had it.
    void JoinFrontier(WorldCell* cell, int slot, bool made);
    void DeleteCells();
    static uint64_t Key(int gx, int gy);
    static int GridX(const WorldCell* cell);
    static int GridY(const WorldCell* cell);

    int cellCount_ = 0;
    WorldCell* origin_ = nullptr;
    std::vector<WorldCell*> revealed_;
    // The revealed cells the revealed-cell hook still asks for, in reveal
    // order.
    std::vector<WorldCell*> walked_;
    CellSet changed_;
    std::vector<WorldCell*> cells_;
    Hooks hooks_;
    CellSet frontier_;
    // Frontier cells marked for the next frame hook's shaping, and those the
    // current one shapes.
    CellSet reshaped_;
    CellSet shaping_;
    int hiddenPlanets_ = 0;
    // Every cell, the origin included, by its packed grid coordinates.
    std::unordered_map<uint64_t, WorldCell*> index_;
    // The cells an expansion marked during the current reveal, so only they
    // are unmarked again.
    std::vector<WorldCell*> visited_;
    // The registry current when the grid was made, whose view circles
    // forget their cells before the cells go.
    RegistryLink<WorldRegistry> world_;
};

}  // namespace Vantorin
