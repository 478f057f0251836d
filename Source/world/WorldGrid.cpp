#include "world/WorldGrid.h"

#include <cmath>
#include <cstdlib>

#include "core/Assert.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

namespace {

// Grid coordinates stay within this many cells of the origin, so a wild
// position neither overflows an int nor packs into a clashing key.
constexpr float kGridLimit = 1 << 20;

}  // namespace

WorldGrid::WorldGrid(const Hooks& hooks) : hooks_(hooks) {
    world_.Join(WorldRegistry::Current());
    origin_ = MakeCell(0, 0);
}

WorldGrid::~WorldGrid() {
    DeleteCells();
}

void WorldGrid::Reset() {
    DeleteCells();
    revealed_.clear();
    walked_.clear();
    frontier_.clear();
    changed_.clear();
    reshaped_.clear();
    shaping_.clear();
    visited_.clear();
    cellCount_ = 0;
    hiddenPlanets_ = 0;
    origin_ = MakeCell(0, 0);
    // Nothing happens: the new origin is not settled.
    Expand(origin_);
}

void WorldGrid::DeleteCells() {
    // No view circle may keep a cell that is about to go.
    if (WorldRegistry* world = world_.Get()) world->ForgetViewCircleCells();
    for (WorldCell* cell : cells_) delete cell;
    delete origin_;
    cells_.clear();
    index_.clear();
    origin_ = nullptr;
}

void WorldGrid::Update() {
    // The frame hook shapes the cells marked until now; the reveals it makes
    // mark cells for the next update. A cell marked and then revealed is no
    // longer in the frontier.
    shaping_.swap(reshaped_);
    for (auto it = shaping_.begin(); it != shaping_.end();)
        it = (*it)->revealed_ ? shaping_.erase(it) : std::next(it);
    if (hooks_.frame) hooks_.frame();
    shaping_.clear();
    // By index: a hook may reveal more cells behind the walk.
    if (hooks_.revealedCell) {
        size_t kept = 0;
        for (size_t i = 0; i < walked_.size(); ++i) {
            WorldCell* cell = walked_[i];
            if (hooks_.revealedCell(cell->value_)) walked_[kept++] = cell;
        }
        walked_.resize(kept);
    }
    // Cells a changed-cell hook adds wait for the next update.
    CellSet changed;
    changed.swap(changed_);
    if (hooks_.cellChanged)
        for (WorldCell* cell : changed) hooks_.cellChanged(cell);
}

int WorldGrid::GridCoordinate(float worldCoordinate) {
    const float scaled = worldCoordinate / CellSlots::kCellSize;
    if (VANTORIN_FAILED(std::isnan(scaled), "A world position that is not a number has no cell."))
        return 0;
    // std::round takes halves away from zero: x = 64 lies in the cell at 128.
    if (scaled >= kGridLimit) return static_cast<int>(kGridLimit);
    if (scaled <= -kGridLimit) return -static_cast<int>(kGridLimit);
    return static_cast<int>(std::round(scaled));
}

uint64_t WorldGrid::Key(int gx, int gy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(gx)) << 32) | static_cast<uint32_t>(gy);
}

int WorldGrid::GridX(const WorldCell* cell) {
    return GridCoordinate(cell->position_.x);
}

int WorldGrid::GridY(const WorldCell* cell) {
    return GridCoordinate(cell->position_.y);
}

WorldCell* WorldGrid::FindCell(int gx, int gy) const {
    const auto found = index_.find(Key(gx, gy));
    return found != index_.end() ? found->second : nullptr;
}

WorldCell* WorldGrid::MakeCell(int gx, int gy) {
    WorldCell* cell = new WorldCell(
        cellCount_++, Vector3(gx * CellSlots::kCellSize, gy * CellSlots::kCellSize, 0.0f));
    index_[Key(gx, gy)] = cell;
    // Every link is made here, both ways, from the index: a cell never waits
    // for a later pass to learn of a neighbour, and no link is ever lost.
    for (int slot = 0; slot < CellSlots::kCount; ++slot) {
        WorldCell* other = FindCell(gx + CellSlots::kStepX[slot], gy + CellSlots::kStepY[slot]);
        cell->neighbours_[slot] = other;
        if (other != nullptr) other->neighbours_[CellSlots::Opposite(slot)] = cell;
    }
    return cell;
}

void WorldGrid::LinkNeighbours(WorldCell* cell, int slot) {
    if (cell == nullptr || slot < 0 || slot >= CellSlots::kCount) return;
    WorldCell* other =
        FindCell(GridX(cell) + CellSlots::kStepX[slot], GridY(cell) + CellSlots::kStepY[slot]);
    cell->neighbours_[slot] = other;
    if (other != nullptr) other->neighbours_[CellSlots::Opposite(slot)] = cell;
}

WorldCell* WorldGrid::FindOrCreateCell(const Vector3& position, bool create) {
    const int nx = GridCoordinate(position.x);
    const int ny = GridCoordinate(position.y);
    WorldCell* current = origin_;
    int gx = 0;
    int gy = 0;
    // One step through `slot` to (gx + dx, gy + dy); false at an empty slot
    // when nothing may be made.
    auto step = [&](int slot, int dx, int dy) {
        if (WorldCell* next = current->neighbours_[slot]) {
            current = next;
        } else {
            if (!create) return false;
            CreateNeighbour(current, gx + dx, gy + dy, slot);
        }
        gx += dx;
        gy += dy;
        return true;
    };
    for (int i = 0; i < std::abs(nx); ++i)
        if (!step(nx > 0 ? 4 : 3, nx > 0 ? 1 : -1, 0)) return nullptr;
    for (int i = 0; i < std::abs(ny); ++i)
        if (!step(ny > 0 ? 1 : 6, 0, ny > 0 ? 1 : -1)) return nullptr;
    return current;
}

void WorldGrid::CreateNeighbour(WorldCell*& current, int gx, int gy, int slot) {
    if (current == nullptr || slot < 0 || slot >= CellSlots::kCount) return;
    if (VANTORIN_FAILED(GridX(current) + CellSlots::kStepX[slot] != gx ||
                            GridY(current) + CellSlots::kStepY[slot] != gy,
                        "Cell (%d, %d) is not in slot %d of the cell at (%g, %g).", gx, gy, slot,
                        current->position_.x, current->position_.y))
        return;
    // A cell already there is linked as it is: one cell per position.
    if (WorldCell* existing = FindCell(gx, gy)) {
        current->neighbours_[slot] = existing;
        existing->neighbours_[CellSlots::Opposite(slot)] = current;
        current = existing;
        return;
    }
    WorldCell* cell = MakeCell(gx, gy);
    current = cell;
    if (hooks_.cellCreated) hooks_.cellCreated(cell, cell->position_, slot);
    cells_.push_back(cell);
}

WorldCell* WorldGrid::FillSlot(WorldCell* cell, int slot, bool& made) {
    made = false;
    WorldCell* next = cell->neighbours_[slot];
    if (next == nullptr) {
        const int gx = GridX(cell) + CellSlots::kStepX[slot];
        const int gy = GridY(cell) + CellSlots::kStepY[slot];
        // Links are made with every cell, so an empty slot has no cell
        // behind it; the index is asked all the same, and wins.
        if (FindCell(gx, gy) != nullptr) {
            LinkNeighbours(cell, slot);
            next = cell->neighbours_[slot];
        } else {
            made = true;
            return MakeCell(gx, gy);
        }
    }
    // A cell a walk made (or the origin) joins the frontier when the
    // revealed area comes to it, as a cell made here now would.
    if (next == nullptr || next->revealed_ || frontier_.count(next) != 0) return nullptr;
    return next;
}

void WorldGrid::JoinFrontier(WorldCell* cell, int slot, bool made) {
    // A cell made by a walk had its created hook then; the origin is made
    // without one, and gets it now.
    if ((made || cell == origin_) && hooks_.cellCreated)
        hooks_.cellCreated(cell, cell->position_, slot);
    if (made) cells_.push_back(cell);
    // The hook sees the cell before it joins the frontier.
    if (hooks_.frontierCell) hooks_.frontierCell(cell, 0);
    frontier_.insert(cell);
    changed_.insert(cell);
    reshaped_.insert(cell);
}

void WorldGrid::Expand(WorldCell* cell) {
    if (cell == nullptr || !cell->settled_ || cell->revealed_ || cell->visited_) return;
    cell->visited_ = true;
    visited_.push_back(cell);
    for (int slot = 0; slot < CellSlots::kCount; ++slot) {
        bool made = false;
        if (WorldCell* joining = FillSlot(cell, slot, made)) JoinFrontier(joining, slot, made);
    }
}

void WorldGrid::Reveal(const Vector3& position, float radius, WorldCell*& cell) {
    if (cell == nullptr) cell = FindOrCreateCell(position, true);
    if (cell == nullptr || cell->revealed_) return;

    if (hooks_.cellRevealed) hooks_.cellRevealed(cell);
    frontier_.erase(cell);
    cell->revealed_ = true;
    revealed_.push_back(cell);
    walked_.push_back(cell);

    // All the new neighbours are made before any of their hooks runs.
    WorldCell* joining[CellSlots::kCount] = {};
    bool made[CellSlots::kCount] = {};
    for (int slot = 0; slot < CellSlots::kCount; ++slot)
        joining[slot] = FillSlot(cell, slot, made[slot]);
    for (int slot = 0; slot < CellSlots::kCount; ++slot)
        if (joining[slot] != nullptr) JoinFrontier(joining[slot], slot, made[slot]);
    // The shapes of the frontier cells around it change with it.
    for (WorldCell* next : cell->neighbours_)
        if (next != nullptr && !next->revealed_) reshaped_.insert(next);
    // The frontier is two cells deep around revealed cells.
    for (int slot = 0; slot < CellSlots::kCount; ++slot) Expand(cell->neighbours_[slot]);
    for (WorldCell* visited : visited_) visited->visited_ = false;
    visited_.clear();

    // Depth first in slot order, one cell smaller each step, into every
    // neighbour whose square reaches into the circle's bounding square.
    for (int slot = 0; slot < CellSlots::kCount; ++slot) {
        const Vector3 centre = cell->position_ + CellSlots::Offset(slot);
        const int sx = CellSlots::kStepX[slot];
        const int sy = CellSlots::kStepY[slot];
        if (sx > 0 && !(centre.x - CellSlots::kHalfCell < position.x + radius)) continue;
        if (sx < 0 && !(centre.x + CellSlots::kHalfCell > position.x - radius)) continue;
        if (sy > 0 && !(centre.y - CellSlots::kHalfCell < position.y + radius)) continue;
        if (sy < 0 && !(centre.y + CellSlots::kHalfCell > position.y - radius)) continue;
        WorldCell* next = cell->neighbours_[slot];
        Reveal(centre, radius - CellSlots::kCellSize, next);
    }
}

void WorldGrid::AddObjectToCell(const Handle<GameObject>& object, WorldCell* cell) {
    if (cell == nullptr) return;
    for (const Handle<GameObject>& held : cell->objects_)
        if (held.GetId() == object.GetId()) return;
    cell->objects_.push_back(object);
}

}  // namespace Vantorin
