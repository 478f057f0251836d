#include "platform/Effect.h"
#include "platform/RenderDevice.h"
#include "rendering/DebugDraw.h"
#include "rendering/Graphics.h"

namespace Vantorin {

static_assert(sizeof(DebugDraw::Segment) == 24, "segments are drawn as pairs of 12-byte vertices");

// The end of the frame's debug lines: the open strip closes (its colour
// stays), the strips are drawn while debug drawing is on, and every line is
// forgotten.
void Graphics::FlushDebugLines() {
    DebugDraw::CloseStrip();
    if (debugDraw_) DrawDebugLines();
    DebugDraw::Clear();
}

// One draw from memory per strip and pass, in the strips' order.
void Graphics::DrawDebugLines() {
    const std::vector<DebugDraw::Strip>& strips = DebugDraw::GetStrips();
    if (strips.empty()) return;
    Effect* effect = FindEffect("Debug");
    if (effect == nullptr) return;
    const std::vector<DebugDraw::Segment>& segments = DebugDraw::GetSegments();
    device_->SetFixedLayout(FixedPosition);
    const Matrix viewProjection = view_ * projection_;
    size_t first = 0;
    for (const DebugDraw::Strip& strip : strips) {
        if (first + strip.count > segments.size()) break;
        effect->SetMatrix("WorldViewProj", viewProjection);
        effect->SetVector("color", strip.colour);
        const unsigned passes = effect->Begin();
        for (unsigned pass = 0; pass < passes; ++pass) {
            effect->BeginPass(pass);
            ++drawCalls_;
            device_->DrawPrimitiveFromMemory(PrimitiveKind::LineList, strip.count, &segments[first],
                                             12);
            effect->EndPass();
        }
        effect->End();
        first += strip.count;
    }
}

}  // namespace Vantorin
