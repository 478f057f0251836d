/*
 * Joins a particle system's settings to its effect and the shared particle buffer. It fills the
 * effect's parameters first, then has ParticleManager draw the range with them. The range must
 * already be written and the buffer unlocked, as ParticleManager::Draw does before it calls the
 * systems.
 */
#include "rendering/ParticleDrawing.h"

#include "core/Matrix.h"
#include "platform/Effect.h"
#include "platform/Texture.h"
#include "rendering/Graphics.h"
#include "rendering/ParticleManager.h"

namespace Vantorin {

void DrawParticles(const ParticleDrawing& drawing, uint32_t firstVertex, uint32_t count) {
    if (!Graphics::Exists() || !ParticleManager::Exists()) return;
    Graphics* graphics = Graphics::Instance();
    Effect* effect = graphics->FindEffect(drawing.effect.c_str());
    if (effect == nullptr || !effect->SetTechnique(drawing.effect.c_str())) return;

    const Matrix world = MatrixTranslation(drawing.origin);
    const Matrix inverseWorld = MatrixInverse(world);
    // Moves the camera into the space of the particles: origin (10, 0, 0) and camera (12, 5, 0)
    // give (2, 5, 0).
    const Vector3 cameraLocal = TransformPoint(graphics->cameraPosition_, inverseWorld);
    const float white[4] = {1, 1, 1, 1};
    effect->SetValue("gAccel", &drawing.acceleration, sizeof(Vector3));
    effect->SetFloat("gTime", drawing.clock);
    effect->SetVector("color", white);
    effect->SetMatrix("gWVP", &graphics->viewProjection_.m[0][0]);
    effect->SetMatrix("invWorld", &inverseWorld.m[0][0]);
    effect->SetValue("camPosL", &cameraLocal, sizeof(Vector3));
    effect->SetTexture("gTex", graphics->TextureToDraw(drawing.texture));
    if (drawing.hasLifeTime) effect->SetFloat("lifeTime", drawing.lifeTime);
    effect->SetInt("gViewportHeight", static_cast<int>(graphics->presentParams_.backBufferHeight));
    // The quads are laid out in pixels, so the effect needs the width too.
    effect->SetInt("gViewportWidth", static_cast<int>(graphics->presentParams_.backBufferWidth));
    // DrawRange returns the number of passes, one draw call each, and 0 when it cannot draw.
    graphics->drawCalls_ += ParticleManager::Instance()->DrawRange(*effect, firstVertex, count);
}

}  // namespace Vantorin
