/*
 * Ties a fog-lifting circle to the world registry and moves its remembered cell along the grid's
 * links as the owner travels. Initialize joins the registry and the destructor leaves the one
 * joined, whichever is current by then. Update does nothing until a reveal has set the cell.
 */
#include "world/ViewCircle.h"

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

ViewCircle::~ViewCircle() {
    // A circle that never initialized was never listed.
    if (WorldRegistry* world = world_.Get()) world->RemoveViewCircle(this);
}

void ViewCircle::Serialize(Stream& stream) {
    stream.Write("[ViewSize] ").Write(viewSize_).Write("\n");
}

void ViewCircle::Deserialize(Stream& stream) {
    stream.ReadChecked(viewSize_, "[ViewSize]", Accepted{0.0f, kMostViewSize});
}

void ViewCircle::Initialize() {
    if (GetTransform() == nullptr)
        LogError("The view circle of \"%s\" has no \"Transform\" on its object: it stays put.",
                 dataFile_.c_str());
    WorldRegistry* world = WorldRegistry::Current();
    // The link test keeps a repeated Initialize from listing the circle twice.
    if (world_.Get() == nullptr && world != nullptr) {
        world->AddViewCircle(this);
        world_.Join(world);
    }
}

Transform* ViewCircle::GetTransform() {
    return transform_.Of(owner_);
}

int ViewCircle::StepSlot(const Vector3& position, const Vector3& cellCentre) {
    // Each axis is tested separately, so an owner past both the right and lower borders gives the
    // steps 1 and -1 together.
    auto step = [](float value, float centre) {
        if (value > centre + CellSlots::kHalfCell) return 1;
        if (value < centre - CellSlots::kHalfCell) return -1;
        return 0;
    };
    return CellSlots::SlotOfStep(step(position.x, cellCentre.x), step(position.y, cellCentre.y));
}

void ViewCircle::Update() {
    if (cell_ == nullptr) return;
    const Transform* transform = GetTransform();
    if (transform == nullptr) return;
    // An owner that jumps three cells away is caught up over several frames, as one call follows
    // one link.
    const int slot = StepSlot(transform->position_, cell_->position_);
    // An empty slot leaves no cell: the next reveal walks from the origin.
    if (slot >= 0) cell_ = cell_->neighbours_[slot];
}

}  // namespace Vantorin
