#pragma once

#include "core/Vector3.h"
#include "physics/Shape.h"

namespace Vantorin {

// A ray or segment from the body's position. A travelling line follows its
// body: each move makes the segment from the previous end to the new position.
class Line : public Shape {
public:
    Line(const Vector3& vector, float reach) : vector_(vector), reach_(reach) {}
    // The length of the vector, whatever the axis.
    float GetSize(int axis) const override { return vector_.Length(); }
    // A line's length comes from its vector: reports and changes nothing.
    void SetSize(int axis, float value) override;

    // Moves the segment's end to `position` when it moved (a coordinate that is
    // not a number counts as moved).
    void Follow(const Vector3& position);
    // Puts the segment at `position` along the vector. The body places it when
    // it reads its data and again at its first integration, which also clears
    // the unplaced mark.
    void Place(const Vector3& position);
    void MarkPlaced() { unplaced_ = false; }

    // Points the line along `vector` with `reach` (0: unlimited), from where
    // it starts now; a pointer that follows the mouse ray turns it so.
    void Aim(const Vector3& vector, float reach);

    const Vector3& GetVector() const { return vector_; }
    float GetReach() const { return reach_; }
    const Vector3& GetStart() const { return start_; }
    const Vector3& GetEnd() const { return end_; }
    bool IsTravelling() const { return travel_; }
    void SetTravelling(bool travel) { travel_ = travel; }
    bool IsUnplaced() const { return unplaced_; }

private:
    Vector3 vector_;
    float reach_;
    Vector3 start_;
    Vector3 end_;
    bool travel_ = false;
    bool unplaced_ = true;
};

}  // namespace Vantorin
