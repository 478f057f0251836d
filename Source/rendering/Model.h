#pragma once

#include <memory>
#include <string>

#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/Vector3.h"
#include "rendering/Bounds.h"
#include "rendering/Renderable.h"

namespace Vantorin {

class Effect;
class GameObject;
class ModelData;
class RenderDevice;
class SkeletonAnimator;
class Transform;
class VertexBuffer;

// A 3D mesh in the world: a model file and a texture, scaled per axis by
// size_, tinted by colour_, and able to pulse ("glow") towards a second
// colour. Graphics lists every model and its geometry pass draws the
// visible ones.
//
// Data file, values in this order: "[ModelName]" (the model file's name
// without folder and extension), "[TextureName]", "[Size]" x, y, z,
// "[Color]" r, g, b, a, "[GlowColor]" r, g, b, a, "[GlowFrequency]" (cycles
// a second), "[Deformable]" (1 true, anything else false). The two names
// are free texts (Stream::WriteText).
//
// Each model has its own record of the model file (mesh and skeleton shared
// with the registered record by reference count, an animator of its own),
// so every model animates on its own. A model whose file is neither
// registered nor readable, or whose object has no "Transform", is reported
// once and never drawn.
class Model : public Renderable, public IntrusiveList<Model>::Node {
public:
    static constexpr const char* kTypeName = "Model";
    Model();
    ~Model() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the transform, joins Graphics' model list, makes the own record
    // (and the own vertex buffer of a deformable model) and the extent.
    void Initialize() override;
    // Advances the glow, or holds the rest colour while none runs. A model
    // rests from the rest colour on (the first update, StopGlow, a glow's
    // end) until a glow starts: its update would change nothing then.
    void Update() override;

    // A glow towards the glow colour at the glow frequency for `duration`
    // seconds of frame time; 0 glows until StopGlow.
    void StartGlow(float duration);
    // The glow's steps at given times (Update and StartGlow pass the core's
    // frame time and game time).
    void UpdateGlow(float frameTime, float gameTime);
    void StartGlowAt(float duration, float gameTime);
    // The same towards `colour` (r, g, b, a) at one cycle a second.
    void StartColorGlow(const float colour[4], float duration);
    void StopGlow();
    // Shows another model file (by name, as in the data file), read as
    // Initialize reads it; a name without a file is reported and not drawn.
    void ChangeModel(const std::string& modelName);
    // Tints the model: the colour drawn from now on and the one a glow
    // starts from and returns to. Writing colour_ alone lasts until the
    // model's own update (which restores the rest colour when no glow runs).
    void SetColour(const float colour[4]);
    // To be called after writing colour_ from outside: a resting model then
    // takes its next update, which brings back the rest colour.
    void ColourWritten() { SetResting(false); }
    // StartGlow(0) or StopGlow on the "Model" of the object, when it exists
    // and has one.
    static void StartObjectGlow(Handle<GameObject> object);
    static void StopObjectGlow(Handle<GameObject> object);

    // Whether the model's box, scaled and placed at its position (its turn
    // ignored), meets the active camera's view.
    bool IsInView() const;
    // The model's box in model space scaled by size_ (no squaring).
    Bounds ScaledBounds() const;

    // Whether the geometry pass can draw it: a transform and an own record
    // with a mesh.
    bool CanDraw() const;
    Transform* GetTransform() const { return transform_; }
    ModelData* GetOwnRecord() const { return ownRecord_.get(); }
    // The model's own animation: stop, rewind, change speed (null for a
    // model without a skeleton).
    SkeletonAnimator* GetAnimator() const;
    VertexBuffer* GetOwnVertexBuffer() const { return ownVertices_.get(); }

    std::string modelName_;
    std::string textureName_;
    float colour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector3 size_;
    bool deformable_ = false;
    bool visible_ = true;
    // Where a glow starts and what it returns to: the data file's colour
    // until SetColour.
    float restColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float glowColour_[4] = {3.0f, 3.0f, 3.0f, 1.0f};
    float glowFrequency_ = 2.0f;
    float glowTarget_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float glowStart_ = 0.0f;
    float glowRemaining_ = 0.0f;
    float glowSpeed_ = 0.0f;
    bool endlessGlow_ = false;
    // Width, height and depth of the scaled box; refreshed by every frame.
    Vector3 extent_;

private:
    // The own record of modelName_'s file, and its vertex copy when deformable.
    void LoadRecord();

    Transform* transform_ = nullptr;
    std::unique_ptr<ModelData> ownRecord_;
    std::unique_ptr<VertexBuffer> ownVertices_;
};

// Draws one record's mesh with an effect whose technique the caller chose:
// a skinned record sets its bone matrices ("WorldMatrixArray") and the
// technique "TechniqueSkin" itself. The caller has set the vertex layout and
// stream 0. Bones beyond the length of the effect's array are reported once
// a record and never written past the array; the skinning effect keeps the
// vertices on them at rest.
void DrawModelData(ModelData& record, Effect& effect, RenderDevice& device, uint32_t& drawCalls);
// The same on Graphics' device, counted in its draw calls.
void DrawModelData(ModelData& record, Effect& effect);

}  // namespace Vantorin
