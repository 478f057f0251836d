/*
 * Adds up the light of the scene in the light map. LightPass clears and binds the map, and
 * DrawLights goes through the three lists with additive blending: directional lights one by one,
 * point lights as instances of one sphere, spot lights as cones. PrepareLight copies the frame's
 * shared values into a light before DrawLightByKind picks its pass function. The pass functions
 * read those fields, so they must not be called without that step; the instanced path fills its
 * own records instead.
 */
#include "rendering/LightPass.h"

#include "core/Assert.h"
#include "core/Transform.h"
#include "core/Vector4.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/DebugDraw.h"
#include "rendering/Graphics.h"
#include "rendering/Light.h"
#include "rendering/Mesh.h"
#include "rendering/ModelData.h"

namespace Vantorin {

namespace {

// Half a pixel of the back buffer along one side: the light effects turn a
// screen position into a light-map position with it.
float HalfPixelOf(uint32_t size) {
    // A side of 1280 pixels gives 0.5 / 1280 = 0.000390625; a side of zero gives 0 instead of a
    // division by zero.
    return size > 0 ? 0.5f / float(size) : 0.0f;
}

}  // namespace

// The values follow stream 1 of instanceDeclaration_: position at byte 0, radius at 12, intensity
// at 16, half texel at 20 and colour at 28, 40 bytes in all. A change to one side needs the same
// change to the other.
PointLightRecord MakePointLightRecord(const Light& light) {
    PointLightRecord record;
    record.position[0] = light.position_.x;
    record.position[1] = light.position_.y;
    record.position[2] = light.position_.z;
    record.radius = light.radius_;
    record.intensity = light.intensity_;
    record.halfTexel[0] = light.halfPixel_[0];
    record.halfTexel[1] = light.halfPixel_[1];
    record.colour[0] = light.colour_.x;
    record.colour[1] = light.colour_.y;
    record.colour[2] = light.colour_.z;
    return record;
}

// Every light into the light map, read by the combine pass.
void Graphics::LightPass() {
    // Cleared once for the whole pass: every light afterwards adds to what is there, so a later
    // clear would lose the lights already drawn.
    shaderManager_.ClearLightMap();
    device_->SetRenderTarget(0, TargetSurface(TargetLight));
    device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, 0);
    DrawLights();
    // DrawLights can return before it reaches its own restoring lines, so this state is put back
    // here as well.
    device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, 1);
}

// Directional lights over the screen, then every point light in one
// instanced draw of the sphere, then the spot lights' cones; each adds its
// light into the light map.
void Graphics::DrawLights() {
    // Lights whose kind was changed since the last frame move first.
    RelistLights();
    device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, 0);
    device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
    if (dirLightsOn_) {
        // The screen quad runs top left, bottom left, bottom right, top right, which is
        // counter-clockwise, so culling clockwise faces keeps it visible.
        device_->SetRenderState(RenderState::CullMode, CullClockwise);
        for (Light& light : directionalLights_) {
            PrepareLight(light);
            DrawLightByKind(light);
        }
    }
    if (pointLights_.Empty() && spotLights_.Empty()) return;

    device_->SetRenderState(RenderState::CullMode, CullCounterClockwise);
    // The sphere and the effect are looked up only when there are point lights to draw, so a scene
    // with spot lights alone does not ask for them.
    ModelData* sphere = pointLights_.Empty() ? nullptr : FindModel("Sphere");
    Effect* effect = pointLights_.Empty() ? nullptr : FindEffect("PointLight");
    uint32_t count = 0;
    // If any of the three is missing, count stays 0 and the instanced draw is skipped, but the
    // spot lights are still drawn.
    if (sphere != nullptr && effect != nullptr && instanceBuffer_ != nullptr) {
        // Discarding lets the driver supply fresh memory rather than wait for the GPU to finish
        // with the last frame's records. The old contents are lost, so every record drawn must be
        // written again here.
        auto* records = static_cast<PointLightRecord*>(instanceBuffer_->Lock(0, 0, LockDiscard));
        for (Light& light : pointLights_) {
            // Stops before writing past the capacity, and writes nothing when the lock gave no
            // memory.
            if (count >= kPointLightCapacity || records == nullptr) break;
            // The transform overrides position_ every frame; a light without one stays where
            // position_ puts it.
            if (light.GetTransform() != nullptr) light.position_ = light.GetTransform()->position_;
            SetHalfPixel(light);
            if (debugDrawLights_) {
                DebugDraw::SetColor(1.0f, 1.0f, 0.0f, 1.0f);
                DebugDraw::DrawSphere(Vector3(), light.position_, light.radius_);
            }
            records[count] = MakePointLightRecord(light);
            ++count;
            // Tested after count goes up, so with a maximum of 3 the third record is the last one
            // written.
            if (count == maxPointLights_) break;
        }
        instanceBuffer_->Unlock();
    }
    if (count > 0) {
        const Mesh& mesh = *sphere->mesh_;
        device_->SetVertexLayout(instanceDeclaration_.get());
        // Chosen every time because PointLightSinglePass leaves the same effect on its "Single"
        // technique.
        effect->SetTechnique("Instance");
        // 12 bytes are the three floats of the vector.
        effect->SetValue("CameraPosition", &cameraPosition_, 12);
        effect->SetMatrix("VP", viewProjection_);
        effect->SetMatrix("Projection", projection_);
        effect->SetMatrix("InvertViewProjection", MatrixInverse(viewProjection_));
        effect->SetTexture("ColorTex", TargetTexture(TargetColor));
        effect->SetTexture("NormalTex", TargetTexture(TargetNormal));
        effect->SetTexture("DepthTex", TargetTexture(TargetDepth));
        effect->Begin();
        effect->BeginPass(0);
        device_->SetStreamSource(0, mesh.vertexBuffer_.get(), 0, mesh.stride_);
        // Stream 0 repeats the sphere's geometry count times while stream 1 moves on one record
        // per sphere. Three lights therefore give three spheres from one draw call, and drawCalls_
        // rises by one.
        device_->SetStreamFrequency(0, kStreamIndexedData | count);
        device_->SetStreamSource(1, instanceBuffer_.get(), 0, sizeof(PointLightRecord));
        device_->SetStreamFrequency(1, kStreamInstanceData | 1u);
        device_->SetIndices(mesh.indexBuffer_.get());
        ++drawCalls_;
        device_->DrawIndexedPrimitive(PrimitiveKind::TriangleList, 0, 0, mesh.vertexCount_, 0,
                                      mesh.triangleCount_);
        effect->EndPass();
        effect->End();
        // The frequencies outlast the draw call: left as they are, the next ordinary mesh would be
        // drawn as instances too. Stream 1 is unbound for the same reason.
        device_->SetStreamFrequency(0, 1);
        device_->SetStreamFrequency(1, 1);
        device_->SetStreamSource(1, nullptr, 0, 0);
        pointLightCount_ += count;
    }

    for (Light& light : spotLights_) {
        PrepareLight(light);
        DrawLightByKind(light);
    }
    device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, 1);
    device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

// Fills in what the pass functions read from the light: targets, screen quad, camera, half pixel
// and current position. It has to run each frame, before DrawLightByKind.
void Graphics::PrepareLight(Light& light) {
    light.colourTexture_ = TargetTexture(TargetColor);
    light.normalTexture_ = TargetTexture(TargetNormal);
    light.depthTexture_ = TargetTexture(TargetDepth);
    light.quad_ = screenQuad_.get();
    light.quadStride_ = kQuadStride;
    light.cameraPosition_ = cameraPosition_;
    SetHalfPixel(light);
    // For a directional light position_ holds the direction, so the transform's position must not
    // overwrite it.
    if (light.kind_ != Light::Directional && light.GetTransform() != nullptr)
        light.position_ = light.GetTransform()->position_;
}

// Taken every frame: the back buffer changes size with the resolution.
void Graphics::SetHalfPixel(Light& light) const {
    light.halfPixel_[0] = HalfPixelOf(presentParams_.backBufferWidth);
    light.halfPixel_[1] = HalfPixelOf(presentParams_.backBufferHeight);
}

// Goes by kind_ and not by the list the light was found in. A value outside the three kinds is
// drawn as a directional light.
void Graphics::DrawLightByKind(Light& light) {
    switch (light.kind_) {
        case Light::Point:
            PointLightSinglePass(light);
            break;
        case Light::Spot:
            SpotLightPass(light);
            break;
        default:
            DirectionalLightPass(light);
            break;
    }
}

namespace {

void SetTargets(Effect& effect, const Light& light) {
    effect.SetTexture("ColorTex", light.colourTexture_);
    effect.SetTexture("NormalTex", light.normalTexture_);
    effect.SetTexture("DepthTex", light.depthTexture_);
}

// Begins and ends the effect itself, so the caller must have set the technique and all values
// beforehand.
void DrawVolume(Graphics& graphics, Effect& effect, const Mesh& mesh) {
    RenderDevice& device = *graphics.GetDevice();
    effect.Begin();
    effect.BeginPass(0);
    device.SetVertexLayout(mesh.declaration_);
    device.SetStreamSource(0, mesh.vertexBuffer_.get(), 0, mesh.stride_);
    mesh.Draw(device, graphics.drawCalls_);
    effect.EndPass();
    effect.End();
}

// Shows a light's radius as a yellow sphere while debugDrawLights_ is on; for a spot light this is
// the full radius, not the cone.
void DrawReach(const Graphics& graphics, const Light& light) {
    if (!graphics.debugDrawLights_) return;
    DebugDraw::SetColor(1.0f, 1.0f, 0.0f, 1.0f);
    DebugDraw::DrawSphere(Vector3(), light.position_, light.radius_);
}

}  // namespace

// Lights the whole screen by drawing the quad that PrepareLight put in the light. Without the
// effect or the quad nothing is drawn and dirLightCount_ does not change.
void DirectionalLightPass(Light& light) {
    Graphics& graphics = *Graphics::Instance();
    Effect* effect = graphics.FindEffect("DirectionalLight");
    if (effect == nullptr || light.quad_ == nullptr) return;
    RenderDevice& device = *graphics.GetDevice();
    device.SetVertexLayout(graphics.GetQuadLayout());
    device.SetStreamSource(0, light.quad_, 0, Graphics::kQuadStride);
    const Matrix viewProjection = graphics.view_ * graphics.projection_;
    SetTargets(*effect, light);
    effect->SetTexture("ToonTex", graphics.TextureToDraw("toonshader"));
    effect->SetMatrix("InvView", MatrixInverse(graphics.view_));
    effect->SetMatrix("Projection", graphics.projection_);
    effect->SetValue("CameraPosition", &light.cameraPosition_, 12);
    effect->SetMatrix("InvertViewProjection", MatrixInverse(viewProjection));
    // position_ is sent as the direction, which is its meaning for this kind.
    effect->SetValue("LightDirection", &light.position_, 12);
    effect->SetValue("Color", &light.colour_, 12);
    effect->SetFloat("Intensity", light.intensity_);
    effect->SetTechnique(graphics.shaderManager_.toonShader_ ? "DirectionalToon" : "Directional");
    effect->Begin();
    effect->BeginPass(0);
    // Two triangles of the fan cover the screen from four corners: 0, 1, 2 and 0, 2, 3.
    device.DrawPrimitive(PrimitiveKind::TriangleFan, 0, 2);
    effect->EndPass();
    effect->End();
    ++graphics.dirLightCount_;
}

// Draws the "Cone" model, scaled, turned and moved to the light, as the area to be lit. If the
// effect or the model is missing it returns before touching any state.
void SpotLightPass(Light& light) {
    Graphics& graphics = *Graphics::Instance();
    Effect* effect = graphics.FindEffect("SpotLight");
    ModelData* cone = graphics.FindModel("Cone");
    if (effect == nullptr || cone == nullptr) return;
    const Matrix translation = MatrixTranslation(light.position_);
    const Matrix scaling = MatrixScaling(light.coneScale_);
    Matrix rotation;
    if (light.GetTransform() != nullptr) {
        rotation = MatrixRotationQuaternion(light.GetTransform()->rotation_);
    } else if (!light.unrotatedReported_) {
        LogError("A spot light has no \"Transform\" on its object: its cone is drawn unturned.");
        // The flag belongs to the light, so each such light is reported once and not in every
        // frame.
        light.unrotatedReported_ = true;
    }
    // The leftmost matrix acts first. With a scale of 2 and a shift of 5, a point at 1 goes to 2
    // and then 7; shifting first would give 6 and then 12, moving the cone away from its light.
    const Matrix world = scaling * rotation * translation;
    SetTargets(*effect, light);
    effect->SetMatrix("View", graphics.view_);
    effect->SetMatrix("Projection", graphics.projection_);
    effect->SetMatrix("InvertViewProjection", MatrixInverse(graphics.viewProjection_));
    effect->SetValue("CameraPosition", &light.cameraPosition_, 12);
    // 8 bytes are the two floats of the half pixel, width first.
    effect->SetValue("HalfVector", light.halfPixel_, 8);
    effect->SetValue("lightPosition", &light.position_, 12);
    effect->SetFloat("lightRadius", light.radius_);
    effect->SetMatrix("World", world);
    effect->SetMatrix("wvp", world * graphics.viewProjection_);
    effect->SetValue("Color", &light.colour_, 12);
    effect->SetFloat("lightIntensity", light.intensity_);
    effect->SetTexture("ToonTex", graphics.TextureToDraw("toonshader"));
    effect->SetFloat("spotFallOff", light.spotFallOff_);
    effect->SetFloat("c0", light.c0_);
    effect->SetFloat("c1", light.c1_);
    effect->SetFloat("c2", light.c2_);
    effect->SetFloat("spotIn", light.spotInner_);
    effect->SetFloat("spotOut", light.spotOuter_);
    // With w at 0 the view matrix's translation has no effect, so the direction is only turned
    // into view space, wherever the camera stands. The light's position is sent in world space.
    light.spotDirection_[3] = 0.0f;
    const Vector4 direction =
        Vector4Transform(Vector4(light.spotDirection_[0], light.spotDirection_[1],
                                 light.spotDirection_[2], light.spotDirection_[3]),
                         graphics.view_);
    effect->SetValue("spotDir", &direction, 16);
    DrawReach(graphics, light);
    DrawVolume(graphics, *effect, *cone->mesh_);
}

// One point light met in the directional or spot list, drawn by its own
// sphere. The effect's single-light technique is chosen here: the current
// one may be the instanced technique, which needs the instance stream.
void PointLightSinglePass(Light& light) {
    Graphics& graphics = *Graphics::Instance();
    Effect* effect = graphics.FindEffect("PointLight");
    ModelData* sphere = graphics.FindModel("Sphere");
    if (effect == nullptr || sphere == nullptr) return;
    // The radius becomes the scale: with a radius of 4, a vertex 1 unit from the sphere's centre
    // ends up 4 units from the light.
    const Matrix world = MatrixScaling(light.radius_, light.radius_, light.radius_) *
                         MatrixTranslation(light.position_);
    SetTargets(*effect, light);
    effect->SetTechnique("Single");
    effect->SetMatrix("View", graphics.view_);
    effect->SetMatrix("Projection", graphics.projection_);
    effect->SetMatrix("InvertViewProjection", MatrixInverse(graphics.view_ * graphics.projection_));
    effect->SetValue("CameraPosition", &light.cameraPosition_, 12);
    effect->SetValue("HalfVector", light.halfPixel_, 8);
    effect->SetValue("lightPosition", &light.position_, 12);
    effect->SetFloat("lightRadius", light.radius_);
    effect->SetMatrix("World", world);
    effect->SetValue("Color", &light.colour_, 12);
    effect->SetFloat("lightIntensity", light.intensity_);
    DrawReach(graphics, light);
    DrawVolume(graphics, *effect, *sphere->mesh_);
    // Added one at a time here, while the instanced draw adds its whole count, so the two paths
    // together give the frame's total.
    ++graphics.pointLightCount_;
}

}  // namespace Vantorin
