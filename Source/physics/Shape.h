#pragma once

#include <cstdint>

#include "core/Memory.h"

namespace Vantorin {

// The type numbers bodies store beside their shape and data files name by text.
enum ShapeType {
    ShapeSphere = 0,
    ShapeCube = 1,
    ShapeTriangle = 2,
    ShapePlane = 3,
    ShapeLine = 4,
    ShapeTypeCount = 5
};

// The collision geometry of a body, in the body's own frame: where it is in the
// world comes from the body. Owned by their body, they live in the engine
// arena, packed among few other objects: the physics step reads the shapes
// of every body and of every pair it tests.
class Shape : public MemoryObject {
public:
    virtual ~Shape() = default;
    virtual float GetSize(int axis) const;
    virtual void SetSize(int axis, float value);
};

// Counts every change that can move a body's shape in the world other than
// the physics step's own integration: a body placed (Body::SetPosition,
// Body::ReadTransform), a shape swapped or resized. The step pairs its bodies
// once; when a collision handler changed this, it takes the rest of its
// pairs again by the wide rule (see BroadPhase).
uint64_t ShapeChangeCount();
void CountShapeChange();

// "SPHERE", "CUBE", ... for a type number; null for any other number.
const char* GetShapeName(int type);
// The type number named by a data file, or -1 for a name that is none of the five.
int FindShapeType(const char* name);

}  // namespace Vantorin
