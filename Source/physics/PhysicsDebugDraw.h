#pragma once

#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace Vantorin {

// Where bodies draw their shapes after each integration: the renderer's debug
// lines in the game, a recorder in tests, nothing when none is installed.
class PhysicsDebugDraw {
public:
    virtual ~PhysicsDebugDraw() = default;
    virtual void SetColor(float r, float g, float b, float a) = 0;
    virtual void DrawSphere(const Quaternion& rotation, const Vector3& centre, float radius) = 0;
    virtual void DrawBox(const Quaternion& rotation, const Vector3& centre,
                         const Vector3& size) = 0;
    virtual void DrawTriangle(const Vector3& a, const Vector3& b, const Vector3& c) = 0;
    virtual void DrawLine(const Vector3& from, const Vector3& to) = 0;
    // Whether the drawer takes lines now; bodies hand it nothing otherwise.
    virtual bool IsDrawing() const { return true; }

    // The one drawer bodies use (null: bodies draw nothing).
    static PhysicsDebugDraw* Get() { return current_; }
    // Installs a drawer and returns the previous one.
    static PhysicsDebugDraw* Set(PhysicsDebugDraw* drawer) {
        PhysicsDebugDraw* previous = current_;
        current_ = drawer;
        return previous;
    }

private:
    static inline PhysicsDebugDraw* current_ = nullptr;
};

}  // namespace Vantorin
