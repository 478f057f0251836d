/*
 * Keeps a model's state in the world, from its data file and its own record of the mesh to its
 * glow, view test and drawing. Initialize finds the transform, joins Graphics' list and loads the
 * record, which the bounds, the animator and CanDraw then depend on. Each update blends colour_
 * between the rest colour and a glow target, or restores the rest colour and puts the model to
 * rest. DrawModelData works on a record alone, sending bone matrices to the effect before it draws
 * the mesh once a pass.
 */
#include "rendering/Model.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "core/Vector4.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "rendering/Graphics.h"
#include "rendering/Mesh.h"
#include "rendering/ModelData.h"
#include "rendering/Skel.h"
#include "rendering/SkeletonAnimator.h"

namespace Vantorin {

namespace {

void ReadColour(Stream& stream, float colour[4], const char* key) {
    // Starts from the present colour, so a component the read does not store keeps its value.
    Vector4 read(colour[0], colour[1], colour[2], colour[3]);
    stream.ReadChecked(read, key);
    colour[0] = read.x;
    colour[1] = read.y;
    colour[2] = read.z;
    colour[3] = read.w;
}

void WriteColour(Stream& stream, const float colour[4]) {
    stream.Write(colour[0]).Write(",").Write(colour[1]).Write(",").Write(colour[2]);
    stream.Write(",").Write(colour[3]);
}

}  // namespace

Model::Model() = default;

Model::~Model() {
    // Graphics may already be gone at shutdown, and a model that was never initialized is in no
    // list.
    if (GetList() != nullptr && Graphics::Exists()) Graphics::Instance()->RemoveModel(this);
}

// Deserialize reads the values by position in this same order, so a change here needs the same
// change there.
void Model::Serialize(Stream& stream) {
    stream.Write("[ModelName]    ").WriteText(modelName_).Write("\n");
    stream.Write("[TextureName]  ").WriteText(textureName_).Write("\n");
    stream.Write("[Size]         ").Write(size_).Write("\n");
    stream.Write("[Color]        ");
    WriteColour(stream, colour_);
    stream.Write("\n");
    stream.Write("[GlowColor]    ");
    WriteColour(stream, glowColour_);
    stream.Write("\n");
    stream.Write("[GlowFrequency]").Write(glowFrequency_).Write("\n");
    stream.Write("[Deformable]   ").Write(deformable_ ? 1 : 0).Write("\n");
}

void Model::Deserialize(Stream& stream) {
    stream.ReadText(modelName_);
    stream.ReadText(textureName_);
    stream.ReadChecked(size_, "[Size]", kNotNegative);
    ReadColour(stream, colour_, "[Color]");
    ReadColour(stream, glowColour_, "[GlowColor]");
    stream.ReadChecked(glowFrequency_, "[GlowFrequency]");
    // Starting at 0 makes a value that is not read count as false.
    int deformable = 0;
    stream.Read(deformable);
    deformable_ = deformable == 1;
    // The colour read holds until the next update brings back the rest
    // colour.
    SetResting(false);
}

// A model without a transform still joins the list and loads its record; CanDraw is what keeps it
// from being drawn.
void Model::Initialize() {
    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    if (transform_ == nullptr)
        LogError("The model \"%s\" has no \"Transform\" on its object: it is not drawn.",
                 modelName_.c_str());
    if (!Graphics::Exists()) return;
    Graphics::Instance()->AddModel(this);
    LoadRecord();
}

void Model::ChangeModel(const std::string& modelName) {
    // Naming the present model again keeps its record, and so the animator's state.
    if (modelName == modelName_) return;
    modelName_ = modelName;
    // Dropped here because LoadRecord replaces the vertex copy only for a deformable model that
    // loads; otherwise the old mesh's vertices would stay.
    ownVertices_.reset();
    ownRecord_.reset();
    // Without an owner only the name is kept, and Initialize loads the record later.
    if (Graphics::Exists() && owner_ != nullptr) LoadRecord();
}

// Needs Graphics to exist; both callers check that first.
void Model::LoadRecord() {
    Graphics* graphics = Graphics::Instance();
    // The own record shares the registered record's mesh and skeleton; a
    // model file that was not registered is read on its own.
    ModelData* shared = graphics->GetModel(modelName_);
    if (shared != nullptr)
        ownRecord_ = shared->ShareCopy();
    else
        ownRecord_ = graphics->LoadModel(graphics->GetModelFolder() + modelName_ + ".bin");
    if (ownRecord_ == nullptr || ownRecord_->mesh_ == nullptr) {
        LogError("The model \"%s\" has no model file: it is not drawn.", modelName_.c_str());
        // A record without a mesh is dropped too, so CanDraw and GetAnimator see a plain null.
        ownRecord_.reset();
        return;
    }

    const Mesh& mesh = *ownRecord_->mesh_;
    if (deformable_ && graphics->GetDevice() != nullptr) {
        // The copy comes from the vertices the mesh keeps in memory: its
        // buffer on the device is for writing only.
        const uint32_t bytes = mesh.stride_ * mesh.vertexCount_;
        ownVertices_ = graphics->GetDevice()->CreateVertexBuffer(bytes);
        // The size check keeps the copy from reading past the vertices held in memory.
        if (ownVertices_ != nullptr && bytes > 0 && mesh.vertexData_.size() >= bytes) {
            if (void* target = ownVertices_->Lock(0, bytes, LockNone))
                std::memcpy(target, mesh.vertexData_.data(), bytes);
            ownVertices_->Unlock();
        }
    }
    // Needs the new record in place, as ScaledBounds reads its mesh. A mesh from -1 to 1 in x with
    // size_.x 2 gives a box from -2 to 2 and an extent of 4.
    const Bounds box = ScaledBounds();
    extent_ = box.maximum - box.minimum;
}

bool Model::CanDraw() const {
    return transform_ != nullptr && ownRecord_ != nullptr && ownRecord_->mesh_ != nullptr;
}

// The pointer comes from the own record, which ChangeModel replaces, so fetch it again after a
// change of model.
SkeletonAnimator* Model::GetAnimator() const {
    return ownRecord_ != nullptr ? ownRecord_->animator_ : nullptr;
}

Bounds Model::ScaledBounds() const {
    Bounds box;
    // Without a mesh the box is a single point at the origin, and IsInView then tests just the
    // model's position.
    box.minimum = box.maximum = Vector3();
    if (ownRecord_ == nullptr || ownRecord_->mesh_ == nullptr) return box;
    const Bounds& mesh = ownRecord_->mesh_->bounds_;
    // Minimum and maximum keep their order only while size_ has no negative component, which is
    // why Deserialize reads it with kNotNegative.
    box.minimum =
        Vector3(mesh.minimum.x * size_.x, mesh.minimum.y * size_.y, mesh.minimum.z * size_.z);
    box.maximum =
        Vector3(mesh.maximum.x * size_.x, mesh.maximum.y * size_.y, mesh.maximum.z * size_.z);
    return box;
}

bool Model::IsInView() const {
    if (transform_ == nullptr || !Graphics::Exists()) return false;
    Bounds box = ScaledBounds();
    box.minimum += transform_->position_;
    box.maximum += transform_->position_;
    return Graphics::Instance()->IsInView(box);
}

void Model::Update() {
    UpdateGlow(CoreFrameTime(), CoreGameTime());
}

void Model::UpdateGlow(float frameTime, float gameTime) {
    // The time left is tested before it is reduced, so the glow's last frame is still drawn: 0.5
    // seconds at 0.2 a frame glows for three updates, and the fourth stops it.
    if (!endlessGlow_ && glowRemaining_ <= 0.0f) {
        StopGlow();
        return;
    }
    // Also falls below zero during an endless glow, where endlessGlow_ keeps it from mattering.
    glowRemaining_ -= frameTime;
    // Swings from 0 to 1 and back once a cycle, starting at 0 so the glow begins without a jump.
    // At speed 2, 0.125 seconds gives 0.5 and 0.25 seconds gives 1; from rest 1 to target 3 the
    // colour is then 2 and 3.
    const float s = (1.0f - std::cos(kTwoPi * (gameTime - glowStart_) * glowSpeed_)) / 2.0f;
    // Alpha is left out, so it stays at the value copied when the glow started.
    for (int c = 0; c < 3; ++c) colour_[c] = restColour_[c] + (glowTarget_[c] - restColour_[c]) * s;
}

void Model::StartGlow(float duration) {
    StartGlowAt(duration, CoreGameTime());
}

void Model::StartGlowAt(float duration, float gameTime) {
    // A glow started during another begins again from the rest colour, not from the blended one.
    std::memcpy(colour_, restColour_, sizeof(colour_));
    SetResting(false);
    // Only a duration of exactly 0 is endless; a negative one ends at the next update.
    endlessGlow_ = duration == 0.0f;
    glowRemaining_ = duration;
    std::memcpy(glowTarget_, glowColour_, sizeof(glowTarget_));
    glowStart_ = gameTime;
    glowSpeed_ = glowFrequency_;
}

void Model::StartColorGlow(const float colour[4], float duration) {
    StartGlow(duration);
    // Must follow StartGlow, which sets the target and speed from the model's own glow settings.
    std::memcpy(glowTarget_, colour, sizeof(glowTarget_));
    glowSpeed_ = 1.0f;
}

void Model::StopGlow() {
    glowRemaining_ = 0.0f;
    std::memcpy(colour_, restColour_, sizeof(colour_));
    endlessGlow_ = false;
    // Until the next glow every update would write these same values again.
    SetResting(true);
}

void Model::SetColour(const float colour[4]) {
    std::memcpy(restColour_, colour, sizeof(restColour_));
    // With no glow running the colour is written at once, since a resting model has no update to
    // bring it in. During a glow only the rest colour changes, and the next update blends from it.
    if (!endlessGlow_ && glowRemaining_ <= 0.0f) std::memcpy(colour_, colour, sizeof(colour_));
}

void Model::StartObjectGlow(Handle<GameObject> object) {
    // The handle is looked up at each call, so an object that no longer exists is passed over.
    if (GameObject* found = object.Get())
        if (Model* model = found->GetComponent<Model>()) model->StartGlow(0.0f);
}

void Model::StopObjectGlow(Handle<GameObject> object) {
    if (GameObject* found = object.Get())
        if (Model* model = found->GetComponent<Model>()) model->StopGlow();
}

void DrawModelData(ModelData& record, Effect& effect, RenderDevice& device, uint32_t& drawCalls) {
    if (record.mesh_ == nullptr) return;
    const SkeletonAnimator* animator = record.animator_;
    if (record.skinned_ != 0 && animator != nullptr && animator->skeleton_ != nullptr) {
        const std::vector<Bone>& bones = animator->skeleton_->bones_;
        // Each matrix needs both a bone and its animated matrix, so the shorter list sets the
        // count.
        size_t count = std::min(bones.size(), animator->boneMatrices_.size());
        const size_t capacity = effect.GetArrayLength("WorldMatrixArray");
        if (count > capacity) {
            // The flag is kept in the record, so the message does not repeat every frame.
            if (!record.bonesReported_)
                LogError(
                    "A model of %zu bones is drawn with the first %zu: the skinning effect "
                    "holds no more.",
                    count, capacity);
            record.bonesReported_ = true;
            count = capacity;
        }
        std::vector<Matrix> matrices(count);
        // The offset matrix stays on the left: a matrix product depends on its order.
        for (size_t i = 0; i < count; ++i)
            matrices[i] = bones[i].offsetMatrix * animator->boneMatrices_[i];
        // With no matrices there is no first element to take the address of.
        if (count > 0)
            effect.SetMatrixArray("WorldMatrixArray", &matrices[0].m[0][0], unsigned(count));
        // Chosen before Begin, whose pass count the loop uses; it replaces the caller's technique
        // for skinned records.
        effect.SetTechnique("TechniqueSkin");
    }
    const unsigned passes = effect.Begin();
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect.BeginPass(pass);
        // Each pass draws the whole mesh again, so an effect of two passes adds two draw calls.
        record.mesh_->Draw(device, drawCalls);
        effect.EndPass();
    }
    effect.End();
}

void DrawModelData(ModelData& record, Effect& effect) {
    // Without Graphics or a device nothing is drawn or counted.
    if (!Graphics::Exists() || Graphics::Instance()->GetDevice() == nullptr) return;
    Graphics* graphics = Graphics::Instance();
    DrawModelData(record, effect, *graphics->GetDevice(), graphics->drawCalls_);
}

}  // namespace Vantorin
