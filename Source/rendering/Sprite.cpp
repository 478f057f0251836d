/*
 * Draws one textured quad, placed by its owner's Transform, and keeps the sprite in Graphics' list
 * from Initialize until destruction. Draw rejects invisible sprites, builds the matrix, tests
 * world sprites against the view and only then sets the effect's values and draws. The extra
 * transform is used up by a completed draw, so a sprite that is skipped keeps it for later.
 */
#include "rendering/Sprite.h"

#include <algorithm>
#include <cmath>

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "core/Vector3.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Animation2D.h"
#include "rendering/Graphics.h"

namespace Vantorin {

namespace {

// Below this the sprite is invisible and costs nothing.
constexpr float kInvisibleAlpha = 0.00001f;

}  // namespace

Sprite::~Sprite() {
    // A sprite that never joined a list has none to leave.
    if (IntrusiveList<Sprite>* list = GetList()) list->Remove(this);
}

void Sprite::Serialize(Stream& stream) {
    stream.WriteText(textureName_).Write("\n");
    stream.Write(size_.x).Write(",").Write(size_.y).Write("\n");
    stream.Write(color_.x).Write(",").Write(color_.y).Write(",").Write(color_.z).Write(",");
    stream.Write(color_.w).Write("\n");
    stream.Write(screenSpace_ ? 1 : 0).Write("\n");
}

// Reads in the order Serialize writes. The layer, texture rectangle and effect name are not in the
// data and keep what code gave them.
void Sprite::Deserialize(Stream& stream) {
    stream.ReadText(textureName_).ReadChecked(size_, "size", kNotNegative);
    stream.ReadChecked(color_, "colour");
    int screen = 0;
    stream.Read(screen);
    screenSpace_ = screen != 0;
}

void Sprite::Initialize() {
    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    extraTransform_ = Matrix();
    // The list check lets Initialize run again without adding the sprite twice.
    if (Graphics::Exists() && GetList() == nullptr) Graphics::Instance()->AddSprite(this);
}

// Needs a non-null transform_, which Draw checks beforehand. Scale comes first, so the size
// applies along the quad's own axes before it is turned. A screen sprite's z is left out here and
// so does not reach its clip-space depth.
Matrix Sprite::WorldMatrix() const {
    const Vector3& position = transform_->position_;
    const float z = screenSpace_ ? 0.0f : position.z;
    return MatrixScaling(size_.x, size_.y, 0.0f) * MatrixRotationQuaternion(transform_->rotation_) *
           MatrixTranslation(position.x, position.y, z);
}

void Sprite::Draw() {
    if (std::fabs(color_.w) < kInvisibleAlpha) return;
    if (transform_ == nullptr) {
        if (!reportedTransform_) {
            reportedTransform_ = true;
            LogError("The sprite \"%s\" has no Transform and is not drawn.", textureName_.c_str());
        }
        return;
    }
    if (!Graphics::Exists()) return;
    Graphics* graphics = Graphics::Instance();
    Effect* effect = graphics->FindEffect(effectName_.c_str());
    if (effect == nullptr) return;
    effect->SetTechnique("Cheap");
    RenderDevice* device = graphics->GetDevice();
    device->SetStreamSource(0, graphics->unitQuad_.get(), 0, Graphics::kUnitQuadStride);
    device->SetFixedLayout(FixedPosition | FixedTexCoord);

    // The extra transform acts before the size is applied, in the quad's own units: a shift of 0.5
    // in x on a sprite 200 wide moves it 100 units along its turned x axis.
    const Matrix placed = extraTransform_ * WorldMatrix();
    Matrix matrix = placed;
    if (!screenSpace_) {
        matrix = placed * graphics->viewProjection_;
        // The quad's box as placed in the world.
        const Bounds& quad = graphics->quadBounds_;
        Bounds box = Bounds::Empty();
        // A turned quad's extremes can come from any corner, so all eight are placed and the box
        // grown around them. The bits of the index choose the side: corner 5 (binary 101) takes
        // maximum x, minimum y and maximum z.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local((corner & 1) ? quad.maximum.x : quad.minimum.x,
                                (corner & 2) ? quad.maximum.y : quad.minimum.y,
                                (corner & 4) ? quad.maximum.z : quad.minimum.z);
            const Vector3 point = Vector3TransformCoord(local, placed);
            box.minimum =
                Vector3(std::min(box.minimum.x, point.x), std::min(box.minimum.y, point.y),
                        std::min(box.minimum.z, point.z));
            box.maximum =
                Vector3(std::max(box.maximum.x, point.x), std::max(box.maximum.y, point.y),
                        std::max(box.maximum.z, point.z));
        }
        if (!graphics->IsInViewCounted(box)) {
            inView_ = false;
            return;
        }
    }
    // Screen sprites skip the view test and so count as in view whenever they get this far.
    inView_ = true;
    extraTransform_ = Matrix();

    const Animation2D* animation =
        owner_ != nullptr ? owner_->GetComponent<Animation2D>() : nullptr;
    const Vector4& uv = animation != nullptr ? animation->cell_ : textureRect_;
    effect->SetMatrix("WorldViewProj", &matrix.m[0][0]);
    const unsigned passes = effect->Begin(0);
    effect->SetTexture("texture0", graphics->TextureToDraw(textureName_));
    effect->SetVector("color", &color_.x);
    effect->SetVector("UV", &uv.x);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        // A strip of two triangles uses the four corners of the shared unit quad.
        device->DrawPrimitive(PrimitiveKind::TriangleStrip, 0, 2);
        effect->EndPass();
    }
    effect->End();
}

}  // namespace Vantorin
