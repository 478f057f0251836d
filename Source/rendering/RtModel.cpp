/*
 * Gives a model its own render-target surface and draws the model with that surface as its
 * texture. Initialize has to follow Deserialize, because it uses the size and name read there; it
 * also finds the transform and the surface id that Draw needs. The model keeps only the surface's
 * position in Graphics' list and looks it up again at each use.
 */
#include "rendering/RtModel.h"

#include <algorithm>

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "platform/Effect.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/GeometryPass.h"
#include "rendering/Graphics.h"
#include "rendering/Mesh.h"
#include "rendering/Model.h"
#include "rendering/ModelData.h"

namespace Vantorin {

namespace {

// A clear channel as a byte; values outside 0..1 are clamped so they cannot
// spill into the neighbouring channel.
uint32_t ClearByte(float channel) {
    // The negated comparison sends NaN to 0 as well; converting NaN to an integer would be
    // undefined. Fractions are cut off, not rounded: 0.5 gives 127.5 and so 127.
    if (!(channel > 0.0f)) return 0;
    if (channel >= 1.0f) return 255;
    return uint32_t(channel * 255.0f);
}

}  // namespace

RtModel::Table& RtModel::GetTable() {
    static Table table;
    return table;
}

RtModel::~RtModel() {
    // A model that was never initialized made no entry, and erasing by name could then remove
    // another model's.
    if (registered_) GetTable().erase(renderTargetName_);
    // The surface keeps its place in Graphics' list (ids are positions); its
    // texture goes with the model.
    if (surfaceId_ >= 0 && Graphics::Exists()) Graphics::Instance()->ReleaseSurface(surfaceId_);
}

void RtModel::Serialize(Stream& stream) {
    stream.Write("[ModelName]");
    stream.WriteText(modelName_).Write("\n");
    stream.Write("[RenderTargetName]");
    stream.WriteText(renderTargetName_).Write("\n");
    stream.Write("[Size]").Write(size_).Write("\n");
    stream.Write("[Color]").Write(color_.x).Write(",").Write(color_.y).Write(",");
    stream.Write(color_.z).Write(",").Write(color_.w).Write("\n");
    stream.Write("[TexSize]").Write(texSize_).Write("\n");
}

void RtModel::Deserialize(Stream& stream) {
    stream.ReadText(modelName_);
    stream.ReadText(renderTargetName_);
    stream.ReadChecked(size_, "[Size]", kNotNegative);
    stream.ReadChecked(color_, "[Color]");
    stream.ReadChecked(texSize_, "[TexSize]", kNotNegative);
}

void RtModel::Initialize() {
    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    // An id already held is kept, so a second Initialize makes no second surface.
    if (surfaceId_ < 0 && Graphics::Exists()) {
        if (texSize_.x >= 1.0f && texSize_.y >= 1.0f) {
            // Each side is limited on its own: 8192 x 1024 becomes 4096 x 1024, so the proportions
            // can change.
            const float width = std::min(texSize_.x, kMostTexSize);
            const float height = std::min(texSize_.y, kMostTexSize);
            if (width != texSize_.x || height != texSize_.y)
                LogError("RtModel \"%s\": a texture size of %g x %g is above %g: made %g x %g.",
                         renderTargetName_.c_str(), double(texSize_.x), double(texSize_.y),
                         double(kMostTexSize), double(width), double(height));
            int index = -1;
            Graphics::Instance()->CreateSurface(width, height, index);
            surfaceId_ = index;
        } else {
            LogError("RtModel \"%s\": a texture size of %g x %g makes no surface.",
                     renderTargetName_.c_str(), double(texSize_.x), double(texSize_.y));
        }
    }
    // Entered even when no surface was made, so a model found in the table can still have a null
    // GetSurfaceTexture.
    GetTable()[renderTargetName_] = this;
    registered_ = true;
}

Texture* RtModel::GetSurfaceTexture() const {
    if (surfaceId_ < 0 || !Graphics::Exists()) return nullptr;
    const std::vector<Surface*>& surfaces = Graphics::Instance()->surfaces_;
    if (size_t(surfaceId_) >= surfaces.size()) return nullptr;
    return surfaces[size_t(surfaceId_)]->texture.get();
}

void RtModel::Draw() {
    if (!visible_ || !Graphics::Exists()) return;
    Graphics* graphics = Graphics::Instance();
    Texture* texture = GetSurfaceTexture();
    if (texture == nullptr) return;
    ModelData* record = graphics->GetModel(modelName_);
    if (record == nullptr || record->mesh_ == nullptr || transform_ == nullptr) {
        // The flag is never cleared, so one model logs only its first failure, even if the reason
        // changes later.
        if (!reportedDraw_) {
            reportedDraw_ = true;
            LogError(
                "RtModel \"%s\" is not drawn: %s.", renderTargetName_.c_str(),
                transform_ == nullptr ? "its object has no Transform" : "its model is not loaded");
        }
        return;
    }
    const Vector3& position = transform_->position_;
    const Matrix rotation = MatrixRotationQuaternion(QuaternionNormalize(transform_->rotation_));
    // Scale, then rotation, then translation, in row-vector order, so the position is neither
    // scaled nor turned.
    const Matrix world =
        MatrixScaling(size_, size_, size_) * rotation * MatrixTranslation(position);
    const Mesh& mesh = *record->mesh_;
    Bounds box{mesh.bounds_.minimum * size_ + position, mesh.bounds_.maximum * size_ + position};
    // A negative size mirrors the box on every axis: with size -2 an extent of -1..3 becomes 2..-6
    // before the position is added, and the swap restores -6..2.
    if (size_ < 0.0f) std::swap(box.minimum, box.maximum);
    if (!graphics->IsInViewCounted(box)) return;

    RenderDevice* device = graphics->GetDevice();
    if (Effect* effect = graphics->FindEffect("GPass")) {
        effect->SetMatrix("worldViewProj", world * graphics->viewProjection_);
        effect->SetMatrix("world", world);
        effect->SetMatrix("worldView", world * graphics->view_);
        effect->SetMatrix("View", graphics->view_);
        effect->SetMatrix("normalWorld", NormalMatrix(Vector3(size_, size_, size_), rotation));
        effect->SetVector("color", &color_.x);
        effect->SetTexture("texture0", texture);
        device->SetVertexLayout(mesh.declaration_);
        device->SetStreamSource(0, mesh.vertexBuffer_.get(), 0, mesh.stride_);
        // A skinned draw before this one leaves its technique set.
        if (record->skinned_ == 0) effect->SetTechnique("Technique");
        DrawModelData(*record, *effect);
    }
    // The id is a valid position here, since GetSurfaceTexture returned a texture. The fill must
    // follow the draw, which reads this surface; it is outside the effect's block, so it happens
    // without GPass too.
    RenderSurface* surface = graphics->surfaces_[size_t(surfaceId_)]->surface;
    device->ColorFill(surface, PackColor(255, ClearByte(clearColor_.x), ClearByte(clearColor_.y),
                                         ClearByte(clearColor_.z)));
}

}  // namespace Vantorin
