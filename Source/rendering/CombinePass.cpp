/*
 * Draws one full-screen quad through the "MPass" effect, with a colour target and the light target
 * bound as its textures. When the effect is not found it returns before any device state is
 * touched.
 */
#include "platform/Effect.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"

namespace Vantorin {

// The picture: the scene's colour (or the post effects' result, or the
// target the camera shows) times the light map, over the whole viewport.
void Graphics::CombinePass(const Viewport& viewport) {
    Effect* effect = FindEffect("MPass");
    if (effect == nullptr) return;
    device_->SetViewport(viewport);
    device_->SetVertexLayout(quadDeclaration_.get());
    device_->SetStreamSource(0, screenQuad_.get(), 0, kQuadStride);

    const int map = activeCamera_ != nullptr ? activeCamera_->map_ : Camera::Color;
    // A camera left on Color has no map of its own to show, so the shader manager names the
    // source.
    const int source = map != Camera::Color ? map : shaderManager_.GetSourceId();
    effect->SetTexture("ColorTex", TargetTexture(source));
    effect->SetTexture("LightMapTex", TargetTexture(TargetLight));
    const float scale = shaderManager_.screenQuadScale_;
    // Half a pixel as a fraction of the back buffer: at scale 1 and 1024x768, about 0.00049 by
    // 0.00065.
    const float halfVector[2] = {0.5f * scale / float(presentParams_.backBufferWidth),
                                 0.5f * scale / float(presentParams_.backBufferHeight)};
    effect->SetValue("HalfVector", halfVector, sizeof(halfVector));
    effect->SetTechnique("SceneCombineLights");

    const unsigned passes = effect->Begin();
    // At most the first pass is drawn, however many the technique reports.
    for (unsigned pass = 0; pass < passes && pass < 1; ++pass) {
        effect->BeginPass(pass);
        device_->SetRenderState(RenderState::CullMode, CullClockwise);
        device_->DrawPrimitive(PrimitiveKind::TriangleFan, 0, 2);
        // A fixed value is set here, not the mode found on entry.
        device_->SetRenderState(RenderState::CullMode, CullCounterClockwise);
        effect->EndPass();
    }
    effect->End();
}

}  // namespace Vantorin
