/*
 * Draws the sky, then the backdrops, then the models, each group with its own effect and skipped
 * when that effect is not found. For a model, the matrices, textures and vertex stream are set
 * first and the view test comes last, so a model out of view still gets its extent_ refreshed and
 * its debug box queued. AnimateModels is a separate step that advances the skeletons whose bone
 * matrices skinned models use.
 */
#include "rendering/GeometryPass.h"

#include <algorithm>
#include <cmath>

#include "core/Core.h"
#include "core/Math.h"
#include "core/Quaternion.h"
#include "core/Transform.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Backdrop.h"
#include "rendering/Camera.h"
#include "rendering/DebugDraw.h"
#include "rendering/Graphics.h"
#include "rendering/Mesh.h"
#include "rendering/ModelData.h"

namespace Vantorin {

// Swings between 0.5 and 3 with a period of two seconds: 0.5 at time 0, 1.75 at 0.5, 3 at 1.
float LavaGlow(float gameTime) {
    return 0.5f + 2.5f * (1.0f - std::cos(kPi * gameTime)) / 2.0f;
}

// Widens a long, thin box to a square in x and y, since the caller shifts the box but never turns
// it with the model. A maximum of (10, 2) becomes -10 to 10 both ways, as 3 x 2 is below 10; (10,
// 4) stays as it is. z is untouched.
Bounds SquaredBox(const Bounds& scaled) {
    Bounds box = scaled;
    const float m = std::max(scaled.maximum.x, scaled.maximum.y);
    const float n = std::min(scaled.maximum.x, scaled.maximum.y);
    if (3.0f * n < m) {
        box.minimum.x = box.minimum.y = -m;
        box.maximum.x = box.maximum.y = m;
    }
    return box;
}

// Normals need the inverse of the scale to stay perpendicular to a stretched surface: a size of
// (2, 1, 1) halves their x. A size of 0 counts as 1, which avoids dividing by zero.
Matrix NormalMatrix(const Vector3& size, const Matrix& rotation) {
    auto inverse = [](float s) { return s != 0.0f ? 1.0f / s : 1.0f; };
    return MatrixScaling(inverse(size.x), inverse(size.y), inverse(size.z)) * rotation;
}

// Step 4 of the frame: every model's own skeleton, advanced by the frame
// time while "Animate Models" is on, then its bone matrices.
void Graphics::AnimateModels() {
    for (Model& model : models_)
        if (ModelData* record = model.GetOwnRecord()) AnimateModel(*record);
}

// Colour, normal and linear depth of the sky and of every visible model in
// view, into the three geometry targets.
void Graphics::GeometryPass() {
    if (Effect* sky = FindEffect("Sky"))
        sky_.Draw(*device_, *sky, cameraPosition_, activeCamera_->viewProjection_, drawCalls_);
    // The list is tested first, so no effect is looked up when there are no backdrops.
    if (Effect* effect = backdrops_.Empty() ? nullptr : FindEffect("Backdrop")) {
        const float aspect =
            presentParams_.backBufferHeight != 0
                ? float(presentParams_.backBufferWidth) / float(presentParams_.backBufferHeight)
                : 1.0f;
        for (Backdrop& backdrop : backdrops_) {
            backdrop.Draw(*effect, *activeCamera_, aspect);
            ++drawCalls_;
        }
    }

    Effect* effect = FindEffect("GPass");
    if (effect != nullptr) {
        // Without a Core the time is 0 and the glow rests at 0.5.
        const float gameTime = Core::Exists() ? Core::Instance()->GetGameTime() : 0.0f;
        const Matrix inverseViewProjection = MatrixInverse(viewProjection_);
        for (Model& model : models_) {
            // The record, mesh and transform are dereferenced below without a further test, so
            // CanDraw must stay ahead of them.
            if (!model.visible_ || !model.CanDraw()) continue;
            ModelData& record = *model.GetOwnRecord();
            const Mesh& mesh = *record.mesh_;
            const Transform& transform = *model.GetTransform();
            const Matrix translation = MatrixTranslation(transform.position_);
            const Matrix scaling = MatrixScaling(model.size_);

            effect->SetTexture("damage", TextureToDraw("damage"));
            effect->SetFloat("lavaGlow", LavaGlow(gameTime));

            Bounds box = SquaredBox(model.ScaledBounds());
            model.extent_ = box.maximum - box.minimum;
            // Changing the colour closes the open strip, so lines added earlier keep their own
            // colour.
            DebugDraw::SetColor(0.0f, 1.0f, 0.0f, 1.0f);
            DebugDraw::DrawBox(Vector3(), transform.position_, model.extent_);
            // From here the box is in world space, as the view test below needs; extent_ had to be
            // taken before or after, but the debug box uses the position separately.
            box.minimum += transform.position_;
            box.maximum += transform.position_;

            // Normalised because a quaternion that is not of unit length would distort the
            // rotation matrix.
            const Matrix rotation =
                MatrixRotationQuaternion(QuaternionNormalize(transform.rotation_));
            const Matrix world = scaling * rotation * translation;
            effect->SetMatrix("worldViewProj", world * viewProjection_);
            effect->SetMatrix("InvertViewProjection", inverseViewProjection);
            effect->SetMatrix("world", translation);
            effect->SetMatrix("worldView", world * view_);
            effect->SetMatrix("View", view_);
            effect->SetMatrix("normalWorld", NormalMatrix(model.size_, rotation));
            effect->SetVector("color", model.colour_);

            device_->SetVertexLayout(mesh.declaration_);
            // A deformable model draws from its own vertices when it has them. They are read with
            // the mesh's declaration and stride, so both buffers must share one layout.
            const VertexBuffer* vertices =
                model.deformable_ && model.GetOwnVertexBuffer() != nullptr
                    ? model.GetOwnVertexBuffer()
                    : mesh.vertexBuffer_.get();
            device_->SetStreamSource(0, vertices, 0, mesh.stride_);
            effect->SetTexture("texture0", TextureToDraw(model.textureName_));

            if (IsInViewCounted(box)) {
                // A skinned draw leaves its technique set: a static model
                // must not inherit it.
                if (record.skinned_ == 0) effect->SetTechnique("Technique");
                DrawModelData(record, *effect, *device_, drawCalls_);
            }
        }
    }
    // Counts every model in the list, hidden and out-of-view ones included.
    modelCount_ = uint32_t(models_.Size());
}

}  // namespace Vantorin
