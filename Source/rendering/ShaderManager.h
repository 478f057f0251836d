#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rendering/RenderTarget.h"

namespace Vantorin {

class Effect;
class RenderDevice;
class VertexBuffer;
class VertexLayout;

// Every effect of the program, loaded by file name from the shader folder;
// the five screen-sized render targets of the deferred renderer; and the
// chain of post effects that runs between the light pass and the combine
// pass.
class ShaderManager {
public:
    // A post effect draws from the source target into the bound target and
    // returns whether it did; one that could not (its effect is missing,
    // which is reported once) leaves the source as the chain's result.
    using PostEffect = bool (ShaderManager::*)(const std::string& technique);

    ShaderManager();
    ~ShaderManager();
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    // The device, and the full-screen quad and its layout the post effects
    // draw with; given before the targets and effects are made.
    void Attach(RenderDevice* device, const VertexLayout* quadLayout,
                const VertexBuffer* screenQuad);
    // The folder of the effect files, ending in a slash ("Shaders/").
    void SetShaderFolder(const std::string& folder) { folder_ = folder; }

    // Makes the five targets anew at the back buffer's size: Color, Normal,
    // Combine, Light (four 8-bit channels), then Depth (one float).
    void CreateRenderTargets();
    // Loads every effect file of the folder, each under its file name cut at
    // the first '.'. A file that does not compile is reported with its name
    // and the compiler's text and skipped; the others still load. True when
    // every file loaded.
    bool LoadShaders();
    // Loads the files again; an effect that loads replaces the one of its
    // name (the old one stays valid until the manager goes).
    bool ReloadShaders();
    // The effect of that name, or null when none was loaded.
    Effect* GetEffect(const std::string& name) const;
    // The same for a pass about to draw: a missing effect is reported once
    // per name, not every frame, and the pass that needs it is skipped.
    Effect* FindEffect(const std::string& name);
    // Forgets the effect of the name, as if its file were missing (the
    // effect itself lives on until the manager goes).
    void RemoveEffect(const std::string& name) { effects_.erase(name); }

    // Fills every target with its clear value; the Light target alone.
    void ClearTargets();
    void ClearLightMap();

    // What the frame tells the post effects before they run: whether the
    // view is orthographic (post effects are skipped then) and the active
    // camera's z.
    void SetView(bool orthographic, float cameraZ);
    // Runs the chain from the Color target; afterwards GetSourceId() names
    // the target holding the result.
    void RunPostEffects();
    void SwapTargets();
    bool EdgeDetect(const std::string& technique);

    // The driver keeps effects across a reset; the targets are made again at
    // the back buffer's current size.
    void OnLostDevice();
    void OnResetDevice();

    // The first target with the id, or null.
    RenderTarget* GetTarget(int id) const;
    const std::vector<std::unique_ptr<RenderTarget>>& GetTargets() const { return targets_; }
    const std::map<std::string, Effect*>& GetEffects() const { return effects_; }
    int GetSourceId() const { return sourceId_; }
    int GetTargetId() const { return targetId_; }

    // Values the tweak bar edits and the passes read.
    unsigned postProcess_ = 1;  // post effects run while non-zero
    float blurWeight_ = 0.2f;
    float screenQuadScale_ = 1.0f;
    bool toonShader_ = false;
    bool crossHatch_ = false;
    float edgeThickness_ = 1.0f;
    float edgeColour_[4] = {0.0f, 0.0f, 0.0f, 1.0f};

private:
    // What OnLostDevice lets go, also on the way out.
    void ReleaseDeviceResources();

    RenderDevice* device_ = nullptr;
    const VertexLayout* quadLayout_ = nullptr;
    const VertexBuffer* screenQuad_ = nullptr;
    std::string folder_ = "Shaders/";

    std::map<std::string, Effect*> effects_;
    // Owners of every effect loaded, replaced ones included.
    std::vector<std::unique_ptr<Effect>> loadedEffects_;
    std::vector<std::unique_ptr<RenderTarget>> targets_;
    std::vector<std::pair<PostEffect, std::string>> postEffects_;
    int sourceId_ = 0;
    int targetId_ = 1;
    bool orthographic_ = false;
    float cameraZ_ = 0.0f;
    // Names of the missing effects already reported.
    std::set<std::string> reportedMissing_;
};

}  // namespace Vantorin
