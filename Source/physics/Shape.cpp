/*
 * Holds the do-nothing size defaults of Shape, a running count of shape changes that other code
 * raises and compares, and the table that turns shape type numbers into names and back.
 */
#include "physics/Shape.h"

#include <cstring>

namespace Vantorin {

float Shape::GetSize(int) const {
    return 0.0f;
}

void Shape::SetSize(int, float) {}

namespace {
uint64_t shapeChanges = 0;
}  // namespace

uint64_t ShapeChangeCount() {
    return shapeChanges;
}

void CountShapeChange() {
    ++shapeChanges;
}

namespace {
// Indexed by ShapeType, so the names must stand in the enum's order.
const char* const kShapeNames[ShapeTypeCount] = {"SPHERE", "CUBE", "TRIANGLE", "PLANE", "LINE"};
}

const char* GetShapeName(int type) {
    if (type < 0 || type >= ShapeTypeCount) return nullptr;
    return kShapeNames[type];
}

int FindShapeType(const char* name) {
    for (int type = 0; type < ShapeTypeCount; ++type)
        if (std::strcmp(name, kShapeNames[type]) == 0) return type;
    return -1;
}

}  // namespace Vantorin
