/*
 * Collects line segments in one shared state and groups them into strips of one colour. Each shape
 * is broken down into AddSegment calls, which append to the segment list and count into the open
 * strip; CloseStrip turns that count into a Strip. A strip stores no start index, so a reader must
 * walk both lists from the front, taking each strip's count in turn. Segments added since the last
 * close belong to no strip yet, so CloseStrip has to run before the strips are read for drawing.
 */
#include "rendering/DebugDraw.h"

#include <cmath>

#include "core/Assert.h"
#include "core/Math.h"

namespace Vantorin {

namespace {

// The one engine-wide state.
struct LineState {
    // End of the last segment asked for, and the start of the next LineTo. Clear leaves it alone.
    Vector3 pen;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Segments at the tail of the list that no strip covers yet. The strips' counts plus this add
    // up to segments.size(), so whatever changes one must change the other.
    uint32_t openCount = 0;
    std::vector<DebugDraw::Strip> strips;
    std::vector<DebugDraw::Segment> segments;
    // A running total that Clear does not reset; only its growth since `reported` is logged.
    uint64_t dropped = 0;
    // The dropped count when drops were last reported.
    uint64_t reported = 0;
};

// The state is built on the first call, so lines can be added even while other static objects are
// being initialised.
LineState& Lines() {
    static LineState state;
    return state;
}

// Only the address is kept: the flag is read afresh at each test, so it must outlive its use here
// or be replaced through SetSwitch.
const bool* kDrawSwitch = nullptr;

bool On() {
    return kDrawSwitch != nullptr && *kDrawSwitch;
}

// Does not test the switch; the callers do. The pen moves even when the segment is dropped, so a
// later LineTo still starts at the right point. A dropped segment is not counted into the open
// strip, which keeps the strips in step with the list.
void AddSegment(const Vector3& from, const Vector3& to) {
    LineState& state = Lines();
    state.pen = to;
    if (state.segments.size() >= DebugDraw::kMaxSegments) {
        ++state.dropped;
        return;
    }
    state.segments.push_back({from, to});
    ++state.openCount;
}

void CircleLines(const Matrix& rotation, const Vector3& centre, float radius) {
    Vector3 previous;
    // Seventeen points make 16 segments, 22.5 degrees apart. The first point only sets `previous`,
    // and the last, at 360 degrees, closes the circle.
    for (int i = 0; i <= 16; ++i) {
        const float angle = float(i) * kPi / 8.0f;
        const Vector3 local(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
        const Vector3 point = centre + Vector3TransformNormal(local, rotation);
        if (i > 0) AddSegment(previous, point);
        previous = point;
    }
}

// The seven circles' turns, in degrees about x, y and z.
constexpr float kSphereTurns[7][3] = {{0, 0, 0},  {90, 0, 0}, {90, 0, 45}, {90, 0, -45},
                                      {0, 90, 0}, {0, 45, 0}, {0, -45, 0}};

void Box(const Matrix& rotation, const Vector3& centre, const Vector3& size) {
    // Corners lie half the size from the centre: a size of (2, 4, 6) puts corner(1, -1, 1) at (1,
    // -2, 3) before the rotation, which is applied before the centre is added.
    const Vector3 h = size * 0.5f;
    auto corner = [&](float sx, float sy, float sz) {
        return centre + Vector3TransformNormal(Vector3(sx * h.x, sy * h.y, sz * h.z), rotation);
    };
    // Four edges around each of the two z faces, then four joining them: 12 in all.
    for (float sz : {-1.0f, 1.0f}) {
        const Vector3 a = corner(1, 1, sz), b = corner(1, -1, sz), c = corner(-1, -1, sz),
                      d = corner(-1, 1, sz);
        AddSegment(a, b);
        AddSegment(b, c);
        AddSegment(c, d);
        AddSegment(d, a);
    }
    const float edges[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& e : edges) AddSegment(corner(e[0], e[1], 1), corner(e[0], e[1], -1));
}

}  // namespace

void DebugDraw::SetSwitch(const bool* on) {
    kDrawSwitch = on;
}

const bool* DebugDraw::GetSwitch() {
    return kDrawSwitch;
}

Matrix DebugDraw::EulerRotation(const Vector3& rotation) {
    return MatrixRotationX(rotation.x) * MatrixRotationY(rotation.y) * MatrixRotationZ(rotation.z);
}

void DebugDraw::SetColor(float r, float g, float b, float a) {
    // Must come before the new colour is stored, because the strip takes its colour from the state
    // as it closes; otherwise lines already added would change colour.
    CloseStrip();
    LineState& state = Lines();
    state.colour[0] = r;
    state.colour[1] = g;
    state.colour[2] = b;
    state.colour[3] = a;
}

void DebugDraw::CloseStrip() {
    LineState& state = Lines();
    // Two colour changes with no line between them leave no empty strip behind.
    if (state.openCount == 0) return;
    Strip strip;
    for (int c = 0; c < 4; ++c) strip.colour[c] = state.colour[c];
    strip.count = state.openCount;
    state.strips.push_back(strip);
    state.openCount = 0;
}

void DebugDraw::LineTo(const Vector3& point) {
    if (!On()) return;
    AddSegment(Lines().pen, point);
}

void DebugDraw::DrawLine(const Vector3& from, const Vector3& to) {
    // The pen ends at `to`, so LineTo can carry on from here.
    if (!On()) return;
    AddSegment(from, to);
}

void DebugDraw::DrawTriangle(const Vector3& p, const Vector3& q, const Vector3& s) {
    if (!On()) return;
    AddSegment(p, q);
    AddSegment(q, s);
    AddSegment(s, p);
}

void DebugDraw::DrawCircle(const Vector3& rotation, const Vector3& centre, float radius) {
    if (!On()) return;
    CircleLines(EulerRotation(rotation), centre, radius);
}

void DebugDraw::DrawCircle(const Vector3& centre, float radius) {
    DrawCircle(Vector3(), centre, radius);
}

void DebugDraw::DrawCircle(const Quaternion& rotation, const Vector3& centre, float radius) {
    if (!On()) return;
    CircleLines(MatrixRotationQuaternion(rotation), centre, radius);
}

void DebugDraw::DrawSphere(const Vector3& rotation, const Vector3& centre, float radius) {
    if (!On()) return;
    // The table is in degrees and `rotation` in radians, so each turn is converted before the
    // angles are added: (90, 0, 45) becomes about (1.571, 0, 0.785).
    for (const auto& turn : kSphereTurns)
        CircleLines(EulerRotation(rotation + Vector3(turn[0], turn[1], turn[2]) * kDegree), centre,
                    radius);
}

void DebugDraw::DrawSphere(const Quaternion& rotation, const Vector3& centre, float radius) {
    if (!On()) return;
    // Each circle's own turn first, then the body's: for a turn about z
    // alone this is the same as adding the angles.
    const Matrix body = MatrixRotationQuaternion(rotation);
    for (const auto& turn : kSphereTurns)
        CircleLines(EulerRotation(Vector3(turn[0], turn[1], turn[2]) * kDegree) * body, centre,
                    radius);
}

void DebugDraw::DrawBox(const Vector3& rotation, const Vector3& centre, const Vector3& size) {
    if (!On()) return;
    Box(EulerRotation(rotation), centre, size);
}

void DebugDraw::DrawBox(const Quaternion& rotation, const Vector3& centre, const Vector3& size) {
    if (!On()) return;
    Box(MatrixRotationQuaternion(rotation), centre, size);
}

void DebugDraw::Clear() {
    LineState& state = Lines();
    // Once a frame, not once a line: the frame's lines are cleared once.
    if (state.dropped != state.reported) {
        LogError("%llu debug lines were dropped: no more than %zu are kept a frame.",
                 static_cast<unsigned long long>(state.dropped - state.reported), kMaxSegments);
        // Remembering the total makes the next report cover new drops only: with 100 reported and
        // 150 dropped, 50 are logged.
        state.reported = state.dropped;
    }
    state.openCount = 0;
    state.strips.clear();
    state.segments.clear();
}

const std::vector<DebugDraw::Strip>& DebugDraw::GetStrips() {
    return Lines().strips;
}

const std::vector<DebugDraw::Segment>& DebugDraw::GetSegments() {
    return Lines().segments;
}

// Zero straight after CloseStrip or Clear; above zero, the last segments are not in GetStrips yet.
uint32_t DebugDraw::GetOpenCount() {
    return Lines().openCount;
}

uint64_t DebugDraw::GetDroppedCount() {
    return Lines().dropped;
}

void DebugDrawAdapter::SetColor(float r, float g, float b, float a) {
    DebugDraw::SetColor(r, g, b, a);
}

void DebugDrawAdapter::DrawSphere(const Quaternion& rotation, const Vector3& centre, float radius) {
    DebugDraw::DrawSphere(rotation, centre, radius);
}

void DebugDrawAdapter::DrawBox(const Quaternion& rotation, const Vector3& centre,
                               const Vector3& size) {
    DebugDraw::DrawBox(rotation, centre, size);
}

void DebugDrawAdapter::DrawTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    DebugDraw::DrawTriangle(a, b, c);
}

void DebugDrawAdapter::DrawLine(const Vector3& from, const Vector3& to) {
    DebugDraw::DrawLine(from, to);
}

// Reads the same flag that the shape methods test, so the answer matches what they would do.
bool DebugDrawAdapter::IsDrawing() const {
    return On();
}

}  // namespace Vantorin
