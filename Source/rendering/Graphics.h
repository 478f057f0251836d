#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Handle.h"
#include "core/Matrix.h"
#include "core/Memory.h"
#include "core/PlaneEquation.h"
#include "core/Singleton.h"
#include "core/System.h"
#include "core/Vector3.h"
#include "platform/Display.h"
#include "platform/RenderTypes.h"
#include "rendering/Bounds.h"
#include "rendering/DebugDraw.h"
#include "rendering/DisplayMode.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/ShaderManager.h"
#include "rendering/Sky.h"
#include "rendering/Sprite.h"

namespace Vantorin {

class Camera;
class Effect;
class GameObject;
class Message;
class ModelData;
class ParticleManager;
class RenderDevice;
class RenderSurface;
class Backdrop;
class Sprite;
class Texture;
class Transform;
class TweakBar;
class VertexBuffer;
class VertexLayout;
class Window;

// A render-target texture made for a render-target model, kept so that a
// reset can make it again at the same size.
struct Surface : public MemoryObject {
    RenderSurface* surface = nullptr;
    std::unique_ptr<Texture> texture;
    float width = 0.0f;
    float height = 0.0f;
    ~Surface() override;
};

// The rendering system: owns the render device and what several drawables
// share (the texture table, the shader manager with its effects and render
// targets, the full-screen and unit quads, the vertex layouts, the display
// modes) and the engine's tweak bar. Its update draws one frame.
class Graphics : public Singleton<Graphics>, public System {
public:
    // Needs the window; creates the device and everything on it.
    Graphics();
    ~Graphics() override;

    const char* GetName() const override { return "Graphics"; }
    // Passed on to every camera (which ignore messages).
    void HandleMessage(Message* message) override;
    // Draws one frame from the active camera; the steps are listed in
    // Graphics.cpp and each pass lives in a file of its own.
    void Update() override;

    // The lists of what is drawn. Drawables join when they initialize and
    // leave in their destructors; Graphics never frees them.
    // A camera joins once; the first to join while none is active becomes
    // the active camera, which the return value tells.
    bool AddCamera(Camera* camera);
    // Leaves the list and, when it was the active camera, the active slot.
    void RemoveCamera(Camera* camera);
    const std::vector<Camera*>& GetCameras() const { return cameras_; }
    Camera* GetActiveCamera() const { return activeCamera_; }
    // The active camera's Transform: null without graphics or an active
    // camera, for callers that move the eye whether or not anything draws.
    static Transform* ActiveCameraTransform();
    // Models; the geometry pass draws them in list order.
    void AddModel(Model* model);
    void RemoveModel(Model* model);
    const IntrusiveList<Model>& GetModels() const { return models_; }
    // Lights, each in the list of its kind (point, directional, spot; a
    // kind outside those joins no list). RemoveLight takes a light out of
    // whichever list holds it.
    void AddLight(Light* light);
    void RemoveLight(Light* light);
    // Moves every light whose kind changed to its kind's list.
    void RelistLights();
    const IntrusiveList<Light>& GetPointLights() const { return pointLights_; }
    const IntrusiveList<Light>& GetDirectionalLights() const { return directionalLights_; }
    const IntrusiveList<Light>& GetSpotLights() const { return spotLights_; }
    // A free directional light Graphics owns (and deletes when it goes).
    Light* AddDirectionalLight(const Vector3& direction, const Vector3& colour);
    // The default white light Graphics makes at start.
    Light* GetDefaultLight() const {
        return ownLights_.empty() ? nullptr : ownLights_.front().get();
    }

    // Creates the device and everything that depends on it; run once by the
    // constructor.
    void Initialize();

    // A render-target texture of the size (truncated to whole pixels),
    // remembered with its index in surfaces_ so a reset makes it again.
    Texture* CreateSurface(float width, float height, int& index);
    // Gives the surface's texture back; the slot stays (ids are positions)
    // and a reset leaves it empty.
    void ReleaseSurface(int index);

    // Loads every texture of the texture folder, showing the loading screen
    // as it goes.
    void LoadAssets();
    // Loads or releases the DDS files of one folder (ending in a slash).
    void LoadTextureFolder(const std::string& folder);
    void UnloadTextureFolder(const std::string& folder);
    // Releases every texture (the names stay) and loads the folder again.
    void ReloadTextures();
    // The texture of the name; null when no file of that name was loaded. A
    // file that could not be read has the fallback texture under its name.
    Texture* GetTexture(const std::string& name) const;
    // The texture to draw under the name: a name with no texture loaded
    // (its file missing from the folders) is reported once and drawn with
    // the fallback texture, as a file that could not be read is. Until the
    // texture folder has been loaded, and while it loads again, frames draw
    // with what is there so far (null for the rest), unreported.
    Texture* TextureToDraw(const std::string& name);

    // Loads one model file, the ".bin" of the same folder and name when the
    // path ends in ".fbx", without entering it in the model table. Null, with
    // a report naming the file and the reason, when it cannot be loaded.
    std::unique_ptr<ModelData> LoadModel(const std::string& path);
    // The record of the model table under the name; null when none loaded.
    ModelData* GetModel(const std::string& name) const;
    // A frame's animation of one record: advances its animator by the
    // core's frame time while "Animate Models" is on, then recomputes its
    // bone matrices.
    void AnimateModel(ModelData& record);

    // Whether the box meets the view of the active camera (its frustum
    // planes, viewPlanes_); the counted form counts culled and drawn objects.
    bool IsInView(const Bounds& box) const;
    bool IsInViewCounted(const Bounds& box);
    // Grows the box over the positions (three floats at the start of each
    // vertex of `stride` bytes); x and y start from the first vertex, z from
    // what the box holds.
    static void ComputeBounds(Bounds& box, int stride, const float* vertices, int vertexCount);

    // True when the frame must be skipped.
    bool CheckDevice();
    void OnLostDevice();
    void OnResetDevice();
    // Resizes the window and the back buffer (sizes truncated to whole
    // pixels) and switches full screen. Returns false, with everything left
    // at the old size, when the device cannot take the new mode.
    bool ChangeResolution(float width, float height, bool fullScreen);

    // The list of display modes from the sizes the display offers, in its
    // order: sorted, one entry a size, currentMode_ on the first offered of
    // the window's size (null when none is).
    void BuildDisplayModes(const std::vector<DisplaySize>& offered, int windowWidth,
                           int windowHeight);

    // Draws the tweak bars onto the back buffer (development configuration).
    void DrawTweakBars();

    // The sprite list: sprites join when they initialize and leave when they
    // are destroyed (or when a game state draws one only as the overlay).
    // Backdrops are drawn over the sky, behind every model.
    void AddBackdrop(Backdrop* backdrop);
    void AddSprite(Sprite* sprite) { sprites_.PushBack(sprite); }
    void RemoveSprite(Sprite* sprite) { sprites_.Remove(sprite); }
    const IntrusiveList<Sprite>& GetSprites() const { return sprites_; }
    // Orders the sprite list by the z of each sprite's Transform, ascending;
    // sprites of equal z keep their order.
    void SortSprites();
    // Sorts, then lists the sprites in the order DrawSprites draws them:
    // layer by layer upwards, in each the world sprites and after them the
    // screen sprites, each in list order.
    const std::vector<Sprite*>& OrderSprites();
    // Draws the sprites in the order OrderSprites gives.
    void DrawSprites();
    // The frame's sprites and texts, layer by layer upwards: the layer's
    // sprites in the order OrderSprites gives, then its texts.
    void DrawPictures();
    // One sprite or text the last DrawPictures went through. The pointer
    // only tells pictures apart: the factory may have deleted it since (at
    // the end of the frame); the owner's handle says whether it lives.
    struct DrawnPicture {
        const Renderable* picture = nullptr;
        Handle<GameObject> owner;
        bool text = false;
    };
    // The sprites and texts the last DrawPictures went through, in its order
    // (those it found transparent or out of view included).
    const std::vector<DrawnPicture>& GetPictureOrder() const { return pictureOrder_; }
    // The overlay object's sprite, drawn last in a frame.
    void DrawOverlay();

    RenderDevice* GetDevice() const { return device_.get(); }
    // Saves the last frame where VANTORIN_SCREENSHOT names, once: the entry
    // point asks before its end so the run's status can tell, and the
    // destructor saves for an owner that did not ask. True when nothing was
    // asked for or the picture was written whole; false after a report.
    bool SaveScreenshot();
    // The effect or the registered model of the name; null, reported once
    // per name, when there is none (the pass that needs it is skipped).
    Effect* FindEffect(const char* name);
    ModelData* FindModel(const char* name);
    // The surface and the texture of the shader manager's target of the id;
    // null when there is none.
    RenderSurface* TargetSurface(int id) const;
    Texture* TargetTexture(int id) const;
    // Every particle system, the explosions and the particle buffer.
    ParticleManager* GetParticles() const { return particles_.get(); }
    const VertexLayout* GetQuadLayout() const { return quadDeclaration_.get(); }
    // The layout of static meshes, the one Mesh draws them with.
    const VertexLayout* GetMeshLayout() const;
    const VertexLayout* GetInstanceLayout() const { return instanceDeclaration_.get(); }
    VertexBuffer* GetInstanceBuffer() const { return instanceBuffer_.get(); }
    // The folder the asset textures come from ("Assets/Textures/").
    void SetTextureFolder(const std::string& folder) { textureFolder_ = folder; }
    // The folder the asset models come from ("Assets/Models/").
    void SetModelFolder(const std::string& folder) { modelFolder_ = folder; }
    const std::string& GetModelFolder() const { return modelFolder_; }

    // What other rendering code reads and writes.
    std::vector<Surface*> surfaces_;
    std::list<DisplayMode> displayModes_;
    DisplayMode* currentMode_ = nullptr;
    uint32_t desktopHeight_ = 0;
    uint32_t desktopWidth_ = 0;
    std::unordered_map<std::string, Texture*> textures_;
    // The models of the model folder by file name without extension.
    std::unordered_map<std::string, std::unique_ptr<ModelData>> modelTable_;

    bool debugDraw_ = false;
    // While set, cameras neither glide nor zoom: the level editor holds the
    // world, and what it saves must stay where it is.
    bool holdCameras_ = false;
    bool pointLightsOn_ = true;
    bool dirLightsOn_ = true;
    bool debugDrawLights_ = false;
    bool animateModels_ = true;
    bool orthographic_ = false;

    uint32_t drawCalls_ = 0;
    uint32_t culledObjects_ = 0;
    uint32_t drawnObjects_ = 0;
    uint32_t pointLightCount_ = 0;
    uint32_t dirLightCount_ = 0;
    uint32_t lightCount_ = 0;
    uint32_t maxPointLights_ = 150;
    uint32_t spriteCount_ = 0;
    uint32_t modelCount_ = 0;

    // Copied from the active camera at the start of each frame.
    Matrix projection_;
    Matrix view_;
    Matrix viewProjection_;
    // The active camera's frustum planes (near, far, left, right, top,
    // bottom; normals inwards) and position, copied with the matrices.
    PlaneEquation viewPlanes_[6];
    Vector3 cameraPosition_;

    ShaderManager shaderManager_;
    Sky sky_;
    PresentParameters presentParams_;
    Bounds quadBounds_ = Bounds::Empty();
    // Owned by the current game state; its "Sprite" is drawn last in a frame.
    Handle<GameObject>* overlay_ = nullptr;
    Handle<GameObject> loadingObject_;

    std::unique_ptr<VertexBuffer> screenQuad_;
    std::unique_ptr<VertexBuffer> unitQuad_;

    // Bytes a vertex of the full-screen quad.
    static constexpr uint32_t kQuadStride = 48;
    // Bytes a vertex of the unit quad: a position and a texture point.
    static constexpr uint32_t kUnitQuadStride = 20;

    static constexpr const char* kSkyFileName = "Assets/Textures/grassenvmap1024.dds";

private:
    // Hands a light of the directional or spot list what its pass reads.
    void PrepareLight(Light& light);
    void SetHalfPixel(Light& light) const;
    // Draws a light of the directional or spot list by its kind.
    void DrawLightByKind(Light& light);
    IntrusiveList<Light>* ListOfKind(int32_t kind);
    // The steps of the frame, each in the file of its pass.
    void UpdateParticles();
    void AnimateModels();
    void GeometryPass();
    void LightPass();
    void DrawLights();
    void CombinePass(const Viewport& viewport);
    void DrawOverlays();
    void DrawParticles();
    void FlushDebugLines();
    void DrawDebugLines();

    void RegisterCreators();
    // The active camera's new matrices, planes and position for this frame.
    void CopyActiveCamera();
    void CreateLayoutsAndScreenQuad();
    // One try at the window's size: the device with its back buffer, then the
    // screen quad and the render targets. False, with the reason in `error`,
    // when the driver refuses the size or its memory does not hold them all;
    // the device is then one never made, as is what was made on it.
    bool MakeDeviceAndTargets(const Window& window, std::string* error);
    // The render-target texture of the surface's size, and its surface.
    void MakeSurfaceTexture(Surface& surface);
    // A size truncated to whole pixels; 0 for a size not above 0.
    static uint32_t WholePixels(float size);
    void CreateUnitQuadAndInstanceBuffer();
    void LoadTexturesWithLoadingScreen();
    // One frame of the loading screen: the picture moves right a step.
    void DrawLoadingFrame();
    // Loads one file into the table under its name; a file that cannot be
    // read is reported and gets the fallback texture.
    void LoadTexture(const std::string& folder, const std::string& file);
    void ReleaseTexture(const std::string& name);
    // Loads every model of the model folder into the table.
    void LoadModels();
    // Each list reports, when it goes, any drawable still in it.
    IntrusiveList<Model> models_;
    IntrusiveList<Light> directionalLights_;
    IntrusiveList<Light> pointLights_;
    IntrusiveList<Light> spotLights_;
    // The lights Graphics made; deleted before the lists are checked.
    std::vector<std::unique_ptr<Light>> ownLights_;
    std::vector<Camera*> cameras_;
    Camera* activeCamera_ = nullptr;
    // The bodies draw their shapes into the debug lines through it.
    DebugDrawAdapter physicsLines_;
    PhysicsDebugDraw* previousPhysicsLines_ = nullptr;
    // Whether SaveScreenshot has run (it saves only once).
    bool screenshotTaken_ = false;
    // Names of the missing models already reported (the shader manager
    // keeps those of the effects).
    std::set<std::string> reportedMissingModels_;
    // Names of the textures drawn but never loaded, already reported.
    std::set<std::string> reportedMissingTextures_;
    // Set once the texture folder has been loaded; clear while it loads.
    bool texturesReady_ = false;

    std::unique_ptr<RenderDevice> device_;
    std::unique_ptr<ParticleManager> particles_;
    std::unique_ptr<VertexLayout> quadDeclaration_;
    std::unique_ptr<VertexLayout> instanceDeclaration_;
    std::unique_ptr<VertexBuffer> instanceBuffer_;
    std::unordered_map<std::string, std::unique_ptr<Texture>> ownedTextures_;
    std::unique_ptr<Texture> fallbackTexture_;
    std::string textureFolder_ = "Assets/Textures/";
    std::string modelFolder_ = "Assets/Models/";
    TweakBar* tweakBar_ = nullptr;
    IntrusiveList<Backdrop> backdrops_;
    IntrusiveList<Sprite> sprites_;
    std::vector<Sprite*> sortScratch_;
    std::vector<Sprite*> sortBuffer_;
    std::vector<Sprite*> drawOrder_;
    std::vector<int32_t> layers_;
    std::vector<DrawnPicture> pictureOrder_;
};

}  // namespace Vantorin
