#pragma once

#include "core/CachedComponent.h"
#include "core/Component.h"
#include "core/RegistryLink.h"
#include "core/Vector3.h"
#include "world/GraphNode.h"

namespace Vantorin {

class Transform;
class WorldRegistry;

// Marks an object that lifts the fog around itself. The circle registers with
// the world registry; each frame the main level reveals the world grid around every
// registered circle's owner with the view size as radius, starting from the
// circle's cell. The grid reveals only while that cell is unrevealed, so the
// fog lifts each time the owner enters a cell not seen before.
//
// The circle keeps the cell its owner stands in and follows the owner along
// the grid's links, one cell a frame, so a reveal starts near the owner
// instead of walking from the grid's origin. The cell is none until the first
// reveal fills it, and none again when the owner crosses into a cell the grid
// has not linked yet (the next reveal walks from the origin). Whoever deletes
// cells clears every circle's cell first (WorldRegistry::ForgetViewCircleCells).
//
// Data file: "[ViewSize] " and the reveal radius (float, world units, 0 to
// kMostViewSize).
class ViewCircle : public Component {
public:
    static constexpr const char* kTypeName = "ViewCircle";
    // The largest view size a data file may give: 32 cells each way, several
    // times what the farthest camera shows. A reveal makes cells in the
    // square of its radius and walks one call deeper for every cell of it,
    // so a radius much larger stalls the frame for ever or runs out of stack.
    static constexpr float kMostViewSize = 4096.0f;

    ViewCircle() = default;
    // Leaves the world registry's list.
    ~ViewCircle() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the owner's Transform and joins the world registry's list.
    void Initialize() override;
    // Follows the owner one cell across.
    void Update() override;

    // The slot of the neighbour that `position` lies in, seen from the cell
    // centred at `cellCentre`, or -1 while it lies within the cell (a point
    // exactly on the border stays).
    static int StepSlot(const Vector3& position, const Vector3& cellCentre);
    // The owner's Transform, around which the fog lifts; null without one.
    Transform* GetTransform();

    float viewSize_ = 0.0f;
    // The cell under the owner as far as the circle knows; the reveal fills it.
    WorldCell* cell_ = nullptr;

private:
    CachedComponent<Transform> transform_;
    RegistryLink<WorldRegistry> world_;
};

}  // namespace Vantorin
