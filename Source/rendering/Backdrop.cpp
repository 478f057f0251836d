/*
 * Draws one repeating picture over the whole screen and keeps it listed with Graphics while it
 * lives. Deserialize reads the values in the order Serialize writes them, Initialize joins the
 * list and the destructor leaves it. At draw time the camera's position becomes a scroll offset,
 * handed to the effect with the texture.
 */
#include "rendering/Backdrop.h"

#include <cmath>

#include "core/Stream.h"
#include "core/Transform.h"
#include "platform/Effect.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"

namespace Vantorin {

Backdrop::~Backdrop() {
    // A backdrop that never joined a list has none to leave.
    if (IntrusiveList<Backdrop>* list = GetList()) list->Remove(this);
}

void Backdrop::Serialize(Stream& stream) {
    stream.Write("[TextureName]").WriteText(textureName_).Write("\n");
    stream.Write("[Tiles]").Write(tiles_).Write("\n");
    stream.Write("[Parallax]").Write(parallax_).Write("\n");
}

void Backdrop::Deserialize(Stream& stream) {
    // A picture shown a non-positive number of times is no picture.
    stream.ReadText(textureName_)
        .ReadChecked(tiles_, "[Tiles]", kPositive)
        .ReadChecked(parallax_, "[Parallax]");
}

void Backdrop::Initialize() {
    // A node already in a list is not added again, so a repeated call changes nothing.
    if (Graphics::Exists() && GetList() == nullptr) Graphics::Instance()->AddBackdrop(this);
}

void Backdrop::Placement(float tiles, float parallax, float aspect, float cameraX, float cameraY,
                         float out[4]) {
    out[0] = tiles;
    // Dividing by the aspect keeps each repeat square: 4 tiles across a screen twice as wide as
    // high give 2 down it.
    out[1] = aspect > 0.0f ? tiles / aspect : tiles;
    // Only the fraction matters to a repeating picture; keeping it small
    // keeps the texture points exact far from the origin. The picture's v
    // runs down the screen, the world's y up.
    out[2] = std::fmod(cameraX * parallax / 1000.0f, 1.0f);
    // fmod keeps the sign: a cameraY of 2500 with parallax 1 gives -0.5.
    out[3] = std::fmod(-cameraY * parallax / 1000.0f, 1.0f);
}

void Backdrop::Draw(Effect& effect, const Camera& camera, float aspect) {
    if (!Graphics::Exists()) return;
    Graphics& graphics = *Graphics::Instance();
    // A camera without a transform counts as standing at the origin.
    const Transform* eye = camera.GetTransform();
    float placement[4];
    Placement(tiles_, parallax_, aspect, eye != nullptr ? eye->position_.x : 0.0f,
              eye != nullptr ? eye->position_.y : 0.0f, placement);
    RenderDevice& device = *graphics.GetDevice();
    effect.SetTechnique("Backdrop");
    effect.SetTexture("texture0", graphics.TextureToDraw(textureName_));
    effect.SetVector("Placement", placement);
    device.SetStreamSource(0, graphics.unitQuad_.get(), 0, Graphics::kUnitQuadStride);
    device.SetFixedLayout(FixedPosition | FixedTexCoord);
    const unsigned passes = effect.Begin(0);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect.BeginPass(pass);
        device.DrawPrimitive(PrimitiveKind::TriangleStrip, 0, 2);
        effect.EndPass();
    }
    effect.End();
}

}  // namespace Vantorin
