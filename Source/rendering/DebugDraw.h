#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "physics/PhysicsDebugDraw.h"

namespace Vantorin {

// World-space lines for development: any code may draw lines, triangles,
// circles, spheres and boxes during a frame; they are kept in strips of one
// colour and drawn once at the end of the frame by Graphics, then
// forgotten. Everything but the colour change does nothing while the
// switch is off: Graphics' debugDraw_, which Graphics hands over with
// SetSwitch (no switch: off).
//
// Rotations given as a Vector3 are angles in radians applied about x, then
// y, then z; the forms taking a Quaternion turn the same shapes by it.
class DebugDraw {
public:
    struct Strip {
        float colour[4];
        uint32_t count;
    };
    struct Segment {
        Vector3 from;
        Vector3 to;
    };

    // Segments kept at most: lines drawn while frames are skipped (no camera
    // yet) stop being kept there, so memory stays bounded.
    static constexpr size_t kMaxSegments = 1u << 18;

    // The flag that turns drawing on (null: off).
    static void SetSwitch(const bool* on);
    static const bool* GetSwitch();

    // Closes the open strip when it holds segments and starts a new one of
    // the colour. Runs whatever the switch.
    static void SetColor(float r, float g, float b, float a);
    static void LineTo(const Vector3& point);
    static void DrawLine(const Vector3& from, const Vector3& to);
    static void DrawTriangle(const Vector3& p, const Vector3& q, const Vector3& s);
    // 16 segments in the rotated x-y plane around the centre.
    static void DrawCircle(const Vector3& rotation, const Vector3& centre, float radius);
    // The form of gameplay code: a circle in the x-y plane.
    static void DrawCircle(const Vector3& centre, float radius);
    // Seven circles (112 segments).
    static void DrawSphere(const Vector3& rotation, const Vector3& centre, float radius);
    // The 12 edges of a box of the full size.
    static void DrawBox(const Vector3& rotation, const Vector3& centre, const Vector3& size);
    static void DrawCircle(const Quaternion& rotation, const Vector3& centre, float radius);
    static void DrawSphere(const Quaternion& rotation, const Vector3& centre, float radius);
    static void DrawBox(const Quaternion& rotation, const Vector3& centre, const Vector3& size);
    // Forgets every segment and strip; the colour and the pen stay. Segments
    // dropped since the last Clear are reported here, in one report.
    static void Clear();
    // Closes the open strip as SetColor does, keeping the colour.
    static void CloseStrip();

    static const std::vector<Strip>& GetStrips();
    static const std::vector<Segment>& GetSegments();
    static uint32_t GetOpenCount();
    // Segments refused because kMaxSegments were kept.
    static uint64_t GetDroppedCount();

    // x, then y, then z.
    static Matrix EulerRotation(const Vector3& rotation);
};

// Hands the bodies' shapes to the debug lines; Graphics installs one.
class DebugDrawAdapter : public PhysicsDebugDraw {
public:
    void SetColor(float r, float g, float b, float a) override;
    void DrawSphere(const Quaternion& rotation, const Vector3& centre, float radius) override;
    void DrawBox(const Quaternion& rotation, const Vector3& centre, const Vector3& size) override;
    void DrawTriangle(const Vector3& a, const Vector3& b, const Vector3& c) override;
    void DrawLine(const Vector3& from, const Vector3& to) override;
    // While the debug lines' switch is on.
    bool IsDrawing() const override;
};

}  // namespace Vantorin
