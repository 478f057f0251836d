/*
 * Loads the effects, makes the screen-sized targets and runs the post effects over them. Attach
 * has to come first, because without a device the targets and effects are not made. In a frame,
 * SetView comes before RunPostEffects, which alternates between the Color and Combine targets and
 * leaves the result's id in sourceId_. Passes look up effects by name and targets by id, and a
 * device reset builds the target records anew.
 */
#include "rendering/ShaderManager.h"

#include <algorithm>
#include <cmath>

#include "core/Assert.h"
#include "platform/Effect.h"
#include "platform/FileSearch.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/VertexLayout.h"

namespace Vantorin {

namespace {

// Bytes from one quad vertex to the next; it has to agree with the buffer and layout given to
// Attach.
constexpr uint32_t kQuadStride = 48;

}  // namespace

// The chain runs in the order of this list; each entry pairs a method with the technique name
// passed to it.
ShaderManager::ShaderManager() {
    postEffects_.push_back({&ShaderManager::EdgeDetect, "ColorEdgeDetect"});
}

ShaderManager::~ShaderManager() {
    // The device is going, not lost: nothing to say.
    ReleaseDeviceResources();
    // effects_ holds plain pointers to what loadedEffects_ owns, so it is emptied before the
    // owners.
    targets_.clear();
    effects_.clear();
    loadedEffects_.clear();
}

void ShaderManager::Attach(RenderDevice* device, const VertexLayout* quadLayout,
                           const VertexBuffer* screenQuad) {
    device_ = device;
    quadLayout_ = quadLayout;
    screenQuad_ = screenQuad;
}

void ShaderManager::CreateRenderTargets() {
    // The old records are destroyed here, even when there is no device, so a RenderTarget pointer
    // must not be kept across this call.
    targets_.clear();
    if (device_ == nullptr) return;
    uint32_t width = device_->GetPresentParameters().backBufferWidth;
    uint32_t height = device_->GetPresentParameters().backBufferHeight;
    auto make = [&](int id, TextureFormat format, PackedColor clearValue) {
        std::unique_ptr<RenderTarget> target = std::make_unique<RenderTarget>();
        target->texture =
            device_->CreateTexture(width, height, 1, TextureUsage::RenderTarget, format);
        // When the texture cannot be made, the record is still added with a null surface, so a
        // non-null GetTarget does not prove that there is a surface.
        target->surface =
            target->texture != nullptr ? target->texture->GetSurfaceLevel(0) : nullptr;
        target->clearValue = clearValue;
        target->id = id;
        target->format = format;
        targets_.push_back(std::move(target));
    };
    // The list order is not the id order: Combine has id 1 but comes third. Find a target with
    // GetTarget, not by indexing the list.
    for (int id : {TargetColor, TargetNormal, TargetCombine, TargetLight})
        make(id, TextureFormat::Rgba8, 0);
    // The red byte 1 of this value is what the depth target starts from.
    make(TargetDepth, TextureFormat::R32Float, 65536);
}

bool ShaderManager::LoadShaders() {
    if (device_ == nullptr) return false;
    bool all = true;
    for (const std::string& file : FileSearch::FilesWithExtension(folder_, ".fx")) {
        std::string path = folder_ + file;
        std::string messages;
        std::unique_ptr<Effect> effect = device_->CreateEffectFromFile(path, &messages);
        if (effect == nullptr) {
            // One broken file must not take the others with it.
            LogError("%s", messages.c_str());
            all = false;
            continue;
        }
        if (!messages.empty()) VANTORIN_ASSERT(AssertWarning, true, "%s\a", messages.c_str());
        // Two files that share the part before the first dot share one entry: "a.x.fx" and
        // "a.y.fx" both become "a", and the one loaded later wins.
        effects_[FileSearch::NameBeforeFirstDot(file)] = effect.get();
        loadedEffects_.push_back(std::move(effect));
    }
    // A folder without effect files also gives true, as nothing failed.
    return all;
}

bool ShaderManager::ReloadShaders() {
    // A file that fails now leaves the earlier effect of its name in the map. Pointers fetched
    // before a reload still lead to the old effect, so callers have to look it up again to see the
    // new one.
    return LoadShaders();
}

Effect* ShaderManager::GetEffect(const std::string& name) const {
    auto found = effects_.find(name);
    return found != effects_.end() ? found->second : nullptr;
}

Effect* ShaderManager::FindEffect(const std::string& name) {
    Effect* effect = GetEffect(name);
    // The insert runs only for a missing effect, and its second is true only the first time a name
    // goes in, which limits the log to one line per name.
    if (effect == nullptr && reportedMissing_.insert(name).second)
        LogError("The effect \"%s\" is not loaded: the passes that use it are skipped.",
                 name.c_str());
    return effect;
}

void ShaderManager::ClearTargets() {
    if (device_ == nullptr) return;
    for (const std::unique_ptr<RenderTarget>& target : targets_)
        device_->ColorFill(target->surface, target->clearValue);
}

void ShaderManager::ClearLightMap() {
    RenderTarget* light = GetTarget(TargetLight);
    if (device_ == nullptr || light == nullptr) return;
    device_->ColorFill(light->surface, light->clearValue);
}

void ShaderManager::SetView(bool orthographic, float cameraZ) {
    orthographic_ = orthographic;
    cameraZ_ = cameraZ;
}

void ShaderManager::RunPostEffects() {
    // Set before the early return, so that GetSourceId names Color when the chain is skipped. With
    // one effect that draws, Color (0) is read into Combine (1), and the swap leaves source 1 and
    // target 0.
    sourceId_ = TargetColor;
    targetId_ = TargetCombine;
    if (device_ == nullptr || orthographic_ || postProcess_ == 0) return;
    if (RenderTarget* target = GetTarget(targetId_)) device_->SetRenderTarget(0, target->surface);
    for (const auto& entry : postEffects_) {
        // Swapping after a post effect that drew nothing would hand the
        // combine pass a target nobody drew into: the scene would vanish
        // with one broken effect file.
        if ((this->*entry.first)(entry.second)) SwapTargets();
    }
}

void ShaderManager::SwapTargets() {
    std::swap(sourceId_, targetId_);
    RenderTarget* target = GetTarget(targetId_);
    // Binds the new target for the next effect. After the last swap the bound surface is therefore
    // not the one holding the result.
    if (device_ != nullptr && target != nullptr) device_->SetRenderTarget(0, target->surface);
}

bool ShaderManager::EdgeDetect(const std::string& technique) {
    Effect* effect = FindEffect("edgeShader");
    RenderTarget* source = GetTarget(sourceId_);
    RenderTarget* depth = GetTarget(TargetDepth);
    // Checked before any device state changes, so a false return leaves the bound target
    // untouched.
    if (device_ == nullptr || effect == nullptr || source == nullptr || depth == nullptr)
        return false;
    device_->SetVertexLayout(quadLayout_);
    device_->SetStreamSource(0, screenQuad_, 0, kQuadStride);
    float width = float(device_->GetPresentParameters().backBufferWidth);
    float height = float(device_->GetPresentParameters().backBufferHeight);
    // Half a texel in texture coordinates: at 1280 x 720 about 0.00039 and 0.00069.
    const float halfTexel[2] = {0.5f / width, 0.5f / height};
    effect->SetTexture("ColorMap", source->texture.get());
    effect->SetTexture("DepthMap", depth->texture.get());
    effect->SetValue("HalfVector", halfTexel, sizeof(halfTexel));
    effect->SetValue("edgeColor", edgeColour_, sizeof(edgeColour_));
    effect->SetFloat("width", width);
    effect->SetFloat("height", height);
    effect->SetFloat("blurWeight", blurWeight_);
    // The effect gets a distance without sign and never below 2: a z of -10 gives 10, and 0.5
    // gives 2.
    effect->SetFloat("cameraZ", std::max(2.0f, std::fabs(cameraZ_)));
    effect->SetTechnique(technique.c_str());
    unsigned passes = effect->Begin();
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        // Culling is off so the quad shows whichever way it winds. Afterwards the mode is set to
        // counterclockwise, not to whatever it was before.
        device_->SetRenderState(RenderState::CullMode, CullNone);
        device_->DrawPrimitive(PrimitiveKind::TriangleFan, 0, 2);
        device_->SetRenderState(RenderState::CullMode, CullCounterClockwise);
        effect->EndPass();
    }
    effect->End();
    return true;
}

void ShaderManager::OnLostDevice() {
    VANTORIN_LOG("Device lost.");
    ReleaseDeviceResources();
}

void ShaderManager::ReleaseDeviceResources() {
    for (auto& entry : effects_) entry.second->OnLostDevice();
    for (const std::unique_ptr<RenderTarget>& target : targets_) {
        // Only the texture and surface go; the records stay, so GetTarget still finds them until
        // OnResetDevice makes new ones.
        target->texture.reset();
        target->surface = nullptr;
    }
}

void ShaderManager::OnResetDevice() {
    VANTORIN_LOG("Device resetting...");
    for (auto& entry : effects_) entry.second->OnResetDevice();
    CreateRenderTargets();
    VANTORIN_LOG("Device reset successful.");
}

RenderTarget* ShaderManager::GetTarget(int id) const {
    for (const std::unique_ptr<RenderTarget>& target : targets_)
        if (target->id == id) return target.get();
    return nullptr;
}

}  // namespace Vantorin
