// What Graphics loads from disk: the textures of the texture folders (with
// the loading screen drawn as they come) and the models of the model folder.

#include "core/Assert.h"
#include "core/Console.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/FilePath.h"
#include "core/GameObject.h"
#include "core/Stopwatch.h"
#include "core/Transform.h"
#include "platform/FileSearch.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Graphics.h"
#include "rendering/ModelData.h"
#include "rendering/ModelFile.h"
#include "rendering/Sprite.h"

namespace Vantorin {

// Textures come before models, and the loading picture is made before either, because
// DrawLoadingFrame draws through loadingObject_. If no Factory exists the picture is simply not
// made, and the textures still load.
void Graphics::LoadAssets() {
    // The loading picture: a screen-space sprite that moves right a step
    // with each texture loaded.
    if (Factory::Exists()) {
        loadingObject_ = Factory::Instance()->CreateObject("Objects//TestSprite.kvd");
        if (GameObject* object = loadingObject_.Get()) {
            if (Sprite* sprite = object->GetComponent<Sprite>()) {
                sprite->textureName_ = "loading";
                sprite->screenSpace_ = true;
                sprite->size_ = Vector2(0.6f, 0.6f);
            }
            if (Transform* transform = object->GetComponent<Transform>()) {
                // The picture starts at -1.0 and DrawLoadingFrame adds 0.0125 for each texture
                // file, so 80 files bring it to 0.0.
                transform->position_.x = -1.0f;
                transform->position_.y = -0.9f;
            }
        }
    }
    Stopwatch stopwatch;
    stopwatch.Start();
    LoadTexturesWithLoadingScreen();
    stopwatch.Stop();
    if (!IsServerConsole())
        VANTORIN_LOG("Completed Loading Textures. Time Spent: %f", stopwatch.GetElapsedTime());

    stopwatch.Start();
    LoadModels();
    stopwatch.Stop();
    if (!IsServerConsole())
        VANTORIN_LOG("Completed Loading Models. Time Spent: %f", stopwatch.GetElapsedTime());
}

void Graphics::LoadModels() {
    for (const std::string& file : FileSearch::FilesWithExtension(modelFolder_, ".bin")) {
        const std::string name = FilePath(file).name_;
        // LoadModel hands over ownership and has already logged the reason when it returns null,
        // so the loop only has to skip the file.
        std::unique_ptr<ModelData> record = LoadModel(modelFolder_ + file);
        // A refused file leaves no model under its name, not an older one.
        if (record == nullptr) {
            modelTable_.erase(name);
            continue;
        }
        record->name_ = name;
        // Assigning over an existing entry destroys the older ModelData, so a pointer that
        // GetModel gave out for this name must not be used after a reload.
        modelTable_[name] = std::move(record);
    }
}

std::unique_ptr<ModelData> Graphics::LoadModel(const std::string& path) {
    FilePath parts(path);
    std::string file = path;
    // A path to the source model is turned to the .bin file beside it: directory "Models/" and
    // name "Tree" with ".fbx" become "Models/Tree.bin". The comparison is exact, so any other
    // extension is passed on unchanged.
    if (parts.extension_ == ".fbx") file = parts.directory_ + parts.name_ + ".bin";
    std::string error;
    std::unique_ptr<ModelData> record = ModelFile::Load(file, device_.get(), error);
    if (record == nullptr)
        LogError("Model %s could not be loaded: %s", file.c_str(), error.c_str());
    return record;
}

// The table keeps ownership; the caller gets a borrowed pointer, or null for an unknown name.
ModelData* Graphics::GetModel(const std::string& name) const {
    auto found = modelTable_.find(name);
    return found != modelTable_.end() ? found->second.get() : nullptr;
}

void Graphics::AnimateModel(ModelData& record) {
    // Without a Core there is no frame clock, so the model is animated with a step of zero.
    const float frameTime = Singleton<Core>::Exists() ? Singleton<Core>::Instance()->GetDt() : 0.0f;
    record.Animate(frameTime, animateModels_);
}

void Graphics::LoadTexturesWithLoadingScreen() {
    // While this is false, TextureToDraw returns null quietly for names still to come, instead of
    // reporting them as missing.
    texturesReady_ = false;
    for (const std::string& file : FileSearch::FilesWithExtension(textureFolder_, ".dds")) {
        LoadTexture(textureFolder_, file);
        // A frame is drawn for each file, even one that failed to load, so the picture's movement
        // counts files and not successes.
        DrawLoadingFrame();
    }
    texturesReady_ = true;
}

// The back buffer is not cleared: the picture leaves a trail as it moves.
void Graphics::DrawLoadingFrame() {
    GameObject* object = loadingObject_.Get();
    if (object == nullptr) return;
    if (Transform* transform = object->GetComponent<Transform>()) transform->position_.x += 0.0125f;
    device_->BeginScene();
    // The first sprite in the list, if there is one, is drawn before the loading picture, so it
    // lies underneath.
    if (!sprites_.Empty()) sprites_.Begin()->Draw();
    if (Sprite* sprite = object->GetComponent<Sprite>()) sprite->Draw();
    device_->EndScene();
    device_->Present();
}

void Graphics::LoadTextureFolder(const std::string& folder) {
    for (const std::string& file : FileSearch::FilesWithExtension(folder, ".dds"))
        LoadTexture(folder, file);
    // Only the main texture folder decides whether a missing name is an error; loading another
    // folder leaves the flag as it was.
    if (folder == textureFolder_) texturesReady_ = true;
}

void Graphics::UnloadTextureFolder(const std::string& folder) {
    // The folder's present files decide what is unloaded, not a record of what was loaded from it.
    for (const std::string& file : FileSearch::FilesWithExtension(folder, ".dds")) {
        std::string name = FileSearch::NameBeforeFirstDot(file);
        if (textures_.count(name) == 0) continue;
        ReleaseTexture(name);
        // ReleaseTexture only sets the entry to null, so the name itself is removed here.
        textures_.erase(name);
    }
}

void Graphics::ReloadTextures() {
    // The borrowed pointers are cleared before their owners are destroyed, so no entry points to a
    // dead texture. The names stay in the table until loading fills them again.
    for (auto& entry : textures_) entry.second = nullptr;
    ownedTextures_.clear();
    LoadTexturesWithLoadingScreen();
}

void Graphics::LoadTexture(const std::string& folder, const std::string& file) {
    std::string name = FileSearch::NameBeforeFirstDot(file);
    std::string error;
    std::unique_ptr<Texture> texture = device_->CreateTextureFromFile(folder + file, &error);
    // The old texture goes even when the new one could not be made: a failed reload shows the
    // fallback, not the earlier picture.
    ReleaseTexture(name);
    if (texture == nullptr) {
        // A checkerboard shows where the picture is missing, rather than nothing.
        LogError("Texture %s could not be loaded: %s", name.c_str(), error.c_str());
        // The fallback is entered only in textures_, never in ownedTextures_, so releasing this
        // name cannot destroy the texture that other names share.
        textures_[name] = fallbackTexture_.get();
        return;
    }
    textures_[name] = texture.get();
    ownedTextures_[name] = std::move(texture);
}

// Sets the entry to null, then destroys the texture if this name owns one. Harmless for a name in
// neither table.
void Graphics::ReleaseTexture(const std::string& name) {
    auto entry = textures_.find(name);
    if (entry != textures_.end()) entry->second = nullptr;
    ownedTextures_.erase(name);
}

Texture* Graphics::GetTexture(const std::string& name) const {
    auto found = textures_.find(name);
    return found != textures_.end() ? found->second : nullptr;
}

Texture* Graphics::TextureToDraw(const std::string& name) {
    Texture* texture = GetTexture(name);
    // A null result here means that loading is still under way; once it is done, a missing name
    // gets the fallback below.
    if (texture != nullptr || !texturesReady_) return texture;
    // insert().second is true only the first time a name goes in, so a texture missing in every
    // frame is logged once.
    if (reportedMissingTextures_.insert(name).second)
        LogError(
            "Texture \"%s\" is drawn but none of that name was loaded (looked for %s%s.dds); "
            "it shows as the fallback texture.",
            name.c_str(), textureFolder_.c_str(), name.c_str());
    return fallbackTexture_.get();
}

}  // namespace Vantorin
