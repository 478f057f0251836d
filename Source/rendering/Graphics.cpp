#include "rendering/Graphics.h"

#include <algorithm>
#include <cstdlib>

#include "core/Assert.h"
#include "core/ComponentCreator.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Settings.h"
#include "core/Transform.h"
#include "core/TweakBar.h"
#include "platform/Display.h"
#include "platform/Effect.h"
#include "platform/FrameCapture.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/TweakScreen.h"
#include "platform/VertexLayout.h"
#include "platform/Window.h"
#include "rendering/Animation2D.h"
#include "rendering/Backdrop.h"
#include "rendering/Camera.h"
#include "rendering/DebugDraw.h"
#include "rendering/Explosion.h"
#include "rendering/GraphicsTweakEntries.h"
#include "rendering/Light.h"
#include "rendering/ListSort.h"
#include "rendering/Mesh.h"
#include "rendering/Model.h"
#include "rendering/ModelData.h"
#include "rendering/ParticleManager.h"
#include "rendering/RtModel.h"
#include "rendering/Sparkle.h"
#include "rendering/Text.h"
#include "rendering/TextManager.h"

namespace Vantorin {

namespace {

// How an explosion reaches the size and alpha of its shockwave's sprite.
bool ReachSprite(Component* component, Explosion::SpriteValues& values) {
    Sprite* sprite = dynamic_cast<Sprite*>(component);
    if (sprite == nullptr) return false;
    values.width = &sprite->size_.x;
    values.height = &sprite->size_.y;
    values.alpha = &sprite->color_.w;
    return true;
}

}  // namespace

Graphics::Graphics() {
    sky_.fileName_ = kSkyFileName;
    Initialize();
    RegisterCreators();
    // The default white light.
    AddDirectionalLight(Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f));
    previousPhysicsLines_ = PhysicsDebugDraw::Set(&physicsLines_);
    DebugDraw::SetSwitch(&debugDraw_);
}

Graphics::~Graphics() {
    if (PhysicsDebugDraw::Get() == &physicsLines_) PhysicsDebugDraw::Set(previousPhysicsLines_);
    if (DebugDraw::GetSwitch() == &debugDraw_) DebugDraw::SetSwitch(nullptr);
    SaveScreenshot();
#if VANTORIN_DEVELOPMENT
    if (TweakBar::GetMainBar() == tweakBar_) TweakBar::SetMainBar(nullptr);
    delete tweakBar_;
    tweakBar_ = nullptr;
    TwTerminate();
#endif
    // The lights Graphics made have no object to free them.
    for (std::unique_ptr<Light>& light : ownLights_) RemoveLight(light.get());
    ownLights_.clear();
    sky_.fileName_.clear();
    // Its buffers go before the device.
    particles_.reset();
    TextManager::Instance().Release();
    // Sprites still listed outlive the system: they are reported, then let
    // go, so their own destruction later finds no list to leave.
    VANTORIN_ASSERT(AssertError, sprites_.Size() > 0, "List still has %d live objects.",
                    sprites_.Size());
    sprites_.Clear();
    backdrops_.Clear();
    modelTable_.clear();
    textures_.clear();
    ownedTextures_.clear();
    fallbackTexture_.reset();
    for (Surface* surface : surfaces_) delete surface;
    surfaces_.clear();
}

// A test run or a person may ask for the last frame as a picture.
bool Graphics::SaveScreenshot() {
    if (screenshotTaken_) return true;
    screenshotTaken_ = true;
    const char* path = std::getenv("VANTORIN_SCREENSHOT");
    if (path == nullptr || *path == '\0' || FrameCapture::SaveBackBuffer(*device_, path))
        return true;
    LogError("Could not save the screenshot %s.", path);
    return false;
}

void Graphics::AddBackdrop(Backdrop* backdrop) {
    backdrops_.PushBack(backdrop);
}

void Graphics::HandleMessage(Message* message) {
    for (Camera* camera : cameras_) camera->HandleMessage(message);
}

// The drawable components, in the order "Text", "Sprite", "Animation2D",
// "Model", "Sparkle", "Light", "Camera", "RtModel"; each type joins at its
// place as it comes.
void Graphics::RegisterCreators() {
    if (!Factory::Exists()) return;
    Factory* factory = Factory::Instance();
    factory->AddCreator<Text>();
    factory->AddCreator<Sprite>();
    factory->AddCreator<Backdrop>();
    factory->AddCreator<Animation2D>();
    factory->AddCreator<Model>();
    factory->AddCreator<Sparkle>();
    factory->AddCreator<Light>();
    factory->AddCreator<Camera>();
    factory->AddCreator<RtModel>();
}

void Graphics::Initialize() {
    Window* window = Singleton<Window>::Instance();
    Settings* settings = Singleton<Settings>::Instance();

    DisplaySize desktop = Display::Desktop();
    desktopWidth_ = static_cast<uint32_t>(desktop.width);
    desktopHeight_ = static_cast<uint32_t>(desktop.height);
    // The first run (no settings file yet) takes the desktop's size.
    if (settings->GetFirstRun() && desktop.width > 0 && desktop.height > 0) {
        window->SetSize(desktop.width, desktop.height);
        settings->SetWindowWidth(desktop.width);
        settings->SetWindowHeight(desktop.height);
        settings->Save();
    }

    presentParams_ = PresentParameters();
    presentParams_.windowed = !settings->GetFullScreen();
    presentParams_.interval = PresentInterval::Default;
    device_ = std::make_unique<RenderDevice>();
    // A size the driver cannot draw at (its largest back buffer is smaller,
    // no context is made for a drawable that large, or its memory does not
    // hold the back buffer and the render targets) is tried once more at the
    // default size, as the window does with a size it is refused.
    std::string error;
    bool created = false;
    do {
        created = MakeDeviceAndTargets(*window, &error);
    } while (!created && window->GetHandle() != nullptr &&
             window->FallBackToDefaultSize(error.c_str()));
    if (!created) LogError("The graphics device could not be made: %s", error.c_str());

    device_->SetRenderState(RenderState::CullMode, CullCounterClockwise);
    device_->SetRenderState(RenderState::DepthEnable, 1);

    BuildDisplayModes(Display::Modes(), window->GetWidth(), window->GetHeight());
    shaderManager_.LoadShaders();

    CreateUnitQuadAndInstanceBuffer();
    fallbackTexture_ = device_->CreateFallbackTexture();
    TextManager::Instance().Initialize(device_.get());
    if (device_->IsCreated()) sky_.Create(*device_);
    particles_ = std::make_unique<ParticleManager>();
    particles_->Initialize(device_.get());
    Explosion::SetSpriteAccess(&ReachSprite);

#if VANTORIN_DEVELOPMENT
    // Without a device there is no context to draw the bars with.
    TwInit(device_->IsCreated() ? TW_OPENGL_CORE : TW_NO_RENDERER, nullptr);
    TwWindowSize(int(presentParams_.backBufferWidth), int(presentParams_.backBufferHeight));
    tweakBar_ = new TweakBar(settings->GetGameTitle());
    TweakBar::SetMainBar(tweakBar_);
    const std::string& name = tweakBar_->GetName();
    TwDefine((name + " color='26 160 193' alpha=220").c_str());
    TwDefine((name + " size='240 640'").c_str());
    TwDefine((name + " refresh=0.25").c_str());
    AddGraphicsTweakEntries(*this, *tweakBar_);
#endif
}

// The frame, from the active camera: the scene into the geometry targets,
// the lights into the light map, the post effects, the combine pass onto the
// back buffer, then the overlays. Render states a pass leaves behind carry
// into the next passes and frames.
void Graphics::Update() {
    // 1. The first frame after a camera registers only chooses it.
    if (activeCamera_ == nullptr) {
        if (!cameras_.empty()) activeCamera_ = cameras_.front();
        return;
    }
    // 2. This frame's counters.
    drawCalls_ = pointLightCount_ = dirLightCount_ = culledObjects_ = drawnObjects_ = 0;
    // 3. Particles move before anything is drawn.
    UpdateParticles();
    // 4. Every model's own skeleton.
    AnimateModels();
    // 5. A device that cannot draw skips the frame.
    if (CheckDevice()) return;
    // 6. Only depth is cleared: the combine pass covers the whole picture.
    device_->BeginScene();
    device_->Clear(ClearDepth, PackColor(255, 0, 0, 0), 1.0f, 0);
    // 7. The back buffer, to come back to after the off-screen passes.
    RenderSurface* backBuffer = device_->GetRenderTarget(0);
    // 8. Nothing to draw from without a camera.
    if (!cameras_.empty()) {
        // 9. The active camera's matrices for this frame.
        CopyActiveCamera();
        // 10. Colour, normal and depth at once.
        device_->SetRenderTarget(0, TargetSurface(TargetColor));
        device_->SetRenderTarget(1, TargetSurface(TargetNormal));
        device_->SetRenderTarget(2, TargetSurface(TargetDepth));
        // 11.
        shaderManager_.ClearTargets();
        // 12.
        GeometryPass();
        // 13.
        device_->SetRenderTarget(1, nullptr);
        device_->SetRenderTarget(2, nullptr);
        // 14.
        LightPass();
        // 15.
        shaderManager_.RunPostEffects();
        // 16.
        device_->SetRenderTarget(0, backBuffer);
        // 17. The active camera's viewport is the whole back buffer.
        activeCamera_->SetViewportSize(presentParams_.backBufferWidth,
                                       presentParams_.backBufferHeight);
        CombinePass(activeCamera_->viewport_);
        // 18. Overlays only over the finished picture; a camera showing one
        // of the other targets shows it bare.
        if (activeCamera_->map_ == Camera::Color) {
            device_->SetRenderState(RenderState::DepthEnable, 0);
            DrawParticles();
            DrawPictures();
            device_->SetRenderTarget(0, backBuffer);
            FlushDebugLines();
            DrawTweakBars();
            DrawOverlay();
            device_->SetRenderState(RenderState::DepthEnable, 1);
        } else {
            DebugDraw::Clear();
        }
    }
    // 19.
    device_->EndScene();
    device_->Present();
}

RenderSurface* Graphics::TargetSurface(int id) const {
    RenderTarget* target = shaderManager_.GetTarget(id);
    return target != nullptr ? target->surface : nullptr;
}

Texture* Graphics::TargetTexture(int id) const {
    RenderTarget* target = shaderManager_.GetTarget(id);
    return target != nullptr ? target->texture.get() : nullptr;
}

Effect* Graphics::FindEffect(const char* name) {
    return shaderManager_.FindEffect(name);
}

ModelData* Graphics::FindModel(const char* name) {
    ModelData* record = GetModel(name);
    if ((record == nullptr || record->mesh_ == nullptr) &&
        reportedMissingModels_.insert(name).second)
        LogError("The model \"%s\" is not loaded: the passes that use it are skipped.", name);
    return record != nullptr && record->mesh_ != nullptr ? record : nullptr;
}

bool Graphics::AddCamera(Camera* camera) {
    if (camera == nullptr) return false;
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end())
        cameras_.push_back(camera);
    if (activeCamera_ != nullptr) return false;
    activeCamera_ = camera;
    return true;
}

Transform* Graphics::ActiveCameraTransform() {
    const Camera* camera = Exists() ? Instance()->GetActiveCamera() : nullptr;
    return camera != nullptr ? camera->GetTransform() : nullptr;
}

void Graphics::RemoveCamera(Camera* camera) {
    if (activeCamera_ == camera) activeCamera_ = nullptr;
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), camera), cameras_.end());
}

void Graphics::AddModel(Model* model) {
    if (model != nullptr && model->GetList() == nullptr) models_.PushBack(model);
}

void Graphics::RemoveModel(Model* model) {
    if (model != nullptr && model->GetList() == &models_) models_.Remove(model);
}

IntrusiveList<Light>* Graphics::ListOfKind(int32_t kind) {
    switch (kind) {
        case Light::Point:
            return &pointLights_;
        case Light::Directional:
            return &directionalLights_;
        case Light::Spot:
            return &spotLights_;
        default:
            return nullptr;
    }
}

void Graphics::AddLight(Light* light) {
    if (light == nullptr || light->GetList() != nullptr) return;
    if (IntrusiveList<Light>* list = ListOfKind(light->kind_)) list->PushBack(light);
}

void Graphics::RemoveLight(Light* light) {
    if (light == nullptr) return;
    IntrusiveList<Light>* list = static_cast<IntrusiveList<Light>*>(light->GetList());
    if (list == &pointLights_ || list == &directionalLights_ || list == &spotLights_)
        list->Remove(light);
}

void Graphics::RelistLights() {
    std::vector<Light*> moved;
    for (IntrusiveList<Light>* list : {&directionalLights_, &pointLights_, &spotLights_})
        for (Light& light : *list) {
            IntrusiveList<Light>* wanted = ListOfKind(light.kind_);
            if (wanted != nullptr && wanted != list) moved.push_back(&light);
        }
    for (Light* light : moved) {
        RemoveLight(light);
        AddLight(light);
    }
}

Light* Graphics::AddDirectionalLight(const Vector3& direction, const Vector3& colour) {
    ownLights_.push_back(std::make_unique<Light>(direction, colour, Light::Directional));
    Light* light = ownLights_.back().get();
    light->Initialize();
    return light;
}

// The frame is drawn with the view of this moment and the projection the
// camera has just made, so viewProjection_ is built here rather than taken
// from the camera (whose own pairs the view with the previous projection).
void Graphics::CopyActiveCamera() {
    Camera* camera = activeCamera_;
    camera->UpdateMatrices();
    view_ = camera->view_;
    projection_ = camera->projection_;
    viewProjection_ = view_ * projection_;
    for (int i = 0; i < 6; ++i) viewPlanes_[i] = camera->planes_[i];
    if (const Transform* transform = camera->GetTransform()) cameraPosition_ = transform->position_;
    // The post effects skip an orthographic view and scale the edge test by
    // the camera's distance.
    shaderManager_.SetView(orthographic_, cameraPosition_.z);
}

void Graphics::DrawTweakBars() {
#if VANTORIN_DEVELOPMENT
    device_->DrawUpright([] { TwDraw(); });
#endif
}

void Graphics::SortSprites() {
    MergeSortList(
        sprites_,
        [](const Sprite& sprite) {
            return sprite.transform_ != nullptr ? sprite.transform_->position_.z : 0.0f;
        },
        sortScratch_, sortBuffer_);
}

const std::vector<Sprite*>& Graphics::OrderSprites() {
    SortSprites();
    drawOrder_.clear();
    if (sprites_.Empty()) return drawOrder_;
    // Nearly always one layer: two passes a layer over the sorted list (the
    // world sprites, then the screen ones, noting the next layer up) rather
    // than a second sort.
    int32_t layer = sprites_.Begin()->layer_;
    for (const Sprite& sprite : sprites_) layer = std::min(layer, sprite.layer_);
    for (;;) {
        bool higher = false;
        int32_t next = layer;
        for (Sprite& sprite : sprites_)
            if (sprite.layer_ == layer && !sprite.screenSpace_) drawOrder_.push_back(&sprite);
        for (Sprite& sprite : sprites_) {
            if (sprite.layer_ == layer && sprite.screenSpace_) drawOrder_.push_back(&sprite);
            if (sprite.layer_ > layer && (!higher || sprite.layer_ < next)) {
                next = sprite.layer_;
                higher = true;
            }
        }
        if (!higher) return drawOrder_;
        layer = next;
    }
}

void Graphics::DrawSprites() {
    for (Sprite* sprite : OrderSprites()) sprite->Draw();
    spriteCount_ = uint32_t(sprites_.Size());
}

namespace {

Graphics::DrawnPicture PictureDrawn(Renderable& picture, bool text) {
    GameObject* owner = picture.GetOwner();
    return {&picture, owner != nullptr ? owner->GetHandle() : Handle<GameObject>(), text};
}

}  // namespace

void Graphics::DrawPictures() {
    const std::vector<Sprite*>& sprites = OrderSprites();
    TextManager& texts = TextManager::Instance();
    const bool letters = texts.Fill();
    layers_.clear();
    for (const Sprite* sprite : sprites)
        if (layers_.empty() || layers_.back() != sprite->layer_) layers_.push_back(sprite->layer_);
    if (letters)
        for (const TextManager::BatchEntry& entry : texts.GetBatches())
            layers_.push_back(entry.text->layer_);
    std::sort(layers_.begin(), layers_.end());
    layers_.erase(std::unique(layers_.begin(), layers_.end()), layers_.end());

    pictureOrder_.clear();
    size_t next = 0;
    for (const int32_t layer : layers_) {
        for (; next < sprites.size() && sprites[next]->layer_ == layer; ++next) {
            sprites[next]->Draw();
            pictureOrder_.push_back(PictureDrawn(*sprites[next], false));
        }
        if (!letters) continue;
        texts.DrawLayer(layer);
        for (const TextManager::BatchEntry& entry : texts.GetBatches())
            if (entry.text->layer_ == layer)
                pictureOrder_.push_back(PictureDrawn(*entry.text, true));
    }
    spriteCount_ = uint32_t(sprites_.Size());
}

void Graphics::DrawOverlay() {
    if (overlay_ == nullptr) return;
    GameObject* object = overlay_->Get();
    if (object == nullptr) return;
    if (Sprite* sprite = object->GetComponent<Sprite>()) sprite->Draw();
}

bool Graphics::IsInView(const Bounds& box) const {
    return IsBoxInPlanes(viewPlanes_, box);
}

bool Graphics::IsInViewCounted(const Bounds& box) {
    bool inView = IsInView(box);
    if (inView)
        ++drawnObjects_;
    else
        ++culledObjects_;
    return inView;
}

void Graphics::ComputeBounds(Bounds& box, int stride, const float* vertices, int vertexCount) {
    GrowToVertices(box, stride, vertices, vertexCount);
}

}  // namespace Vantorin
