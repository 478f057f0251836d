#include "flow/LevelEditor.h"

#include <algorithm>
#include <cmath>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/TwBar.h"
#include "core/TweakBar.h"
#include "flow/GameLogic.h"
#include "physics/Body.h"
#include "platform/FileSearch.h"
#include "platform/MessageBox.h"
#include "rendering/Camera.h"
#include "rendering/DebugDraw.h"
#include "rendering/Graphics.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"

namespace Vantorin {

namespace {

// Below this length the side vector of a look-at has no direction: the
// object is straight above or below the camera (or all but).
constexpr float kLookAtSideEpsilon = 1e-4f;

Camera* ActiveCamera() {
    return Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
}

// The main bar's camera entries read and write the active camera of the
// moment (client data: the axis, 0 for x, 1 for y), so they never hold a
// camera that has gone; without one they show 0 and change nothing.
void GetCameraAxis(void* value, void* clientData) {
    const Transform* transform = Graphics::ActiveCameraTransform();
    const bool y = clientData != nullptr;
    *static_cast<float*>(value) =
        transform == nullptr ? 0.0f : (y ? transform->position_.y : transform->position_.x);
}

void SetCameraAxis(const void* value, void* clientData) {
    Transform* transform = Graphics::ActiveCameraTransform();
    if (transform == nullptr) return;
    float& axis = clientData != nullptr ? transform->position_.y : transform->position_.x;
    axis = *static_cast<const float*>(value);
}

void* const kCameraX = nullptr;
// Any non-null client data stands for y.
void* const kCameraY = reinterpret_cast<void*>(uintptr_t(1));

}  // namespace

LevelEditor::LevelEditor() : GameState("LevelEditorGameStateName") {
    BuildAssetList();
}

LevelEditor::~LevelEditor() {
    // Still loaded when the program ends with the editor open.
    delete objectBar_;
    delete levelBar_;
}

// Sorted names rather than the file system's order, which differs between
// systems and runs.
void LevelEditor::BuildAssetList() {
    assets_.assign(1, kNoneSelected);
    for (const std::string& name : FileSearch::FilesWithExtension(kObjectFolder, ".kvd"))
        assets_.push_back(name);
}

std::string LevelEditor::Label(const std::string& file, uint32_t id) {
    std::string path = file;
    std::replace(path.begin(), path.end(), '\\', '/');
    return "{" + path + "}:{" + std::to_string(id) + "}";
}

bool LevelEditor::IsEditable(uint32_t id) {
    if (!Factory::Exists()) return false;
    const Factory* factory = Factory::Instance();
    const GameObject* object = factory->Find(id);
    return object != nullptr && !factory->IsQueuedForDestruction(id) &&
           object->GetComponent("Camera") == nullptr;
}

void LevelEditor::BuildInstanceList() {
    entries_.clear();
    if (Factory::Exists()) {
        for (const Factory::ObjectPair& pair : Factory::Instance()->GetObjects()) {
            if (!IsEditable(pair.first)) continue;
            const std::string& file = pair.second->GetArchetypeFile();
            entries_.push_back({Label(file, pair.first), file, pair.first});
        }
    }
    // Byte-wise by the raw file, a prefix first, then by id.
    std::sort(entries_.begin(), entries_.end(), [](const InstanceEntry& a, const InstanceEntry& b) {
        return a.file != b.file ? a.file < b.file : a.id < b.id;
    });
    entries_.insert(entries_.begin(), InstanceEntry{kNoneSelected, "", 0});
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == selected_.GetId()) {
            selectedIndex_ = static_cast<int32_t>(i);
            break;
        }
    }
}

void LevelEditor::ClearBar(TweakBar* bar) {
    if (bar != nullptr) bar->Clear();
}

void LevelEditor::BuildMainBar() {
    ClearBar(levelBar_);
    BuildInstanceList();
    if (levelBar_ == nullptr) return;
    TweakBar& bar = *levelBar_;

    bar.SetGroup("Base");
    bar.AddButton(
        "Save Level", [this] { (void)SaveLevel(); }, "");
    bar.AddVarCB("Main Camera Pos X", TW_TYPE_FLOAT, SetCameraAxis, GetCameraAxis, kCameraX, "");
    bar.AddVarCB("Main Camera Pos Y", TW_TYPE_FLOAT, SetCameraAxis, GetCameraAxis, kCameraY, "");
    bar.AddButton(
        "Reset Main Camera", [this] { ResetMainCamera(); }, "");

    std::vector<TwEnumVal> instances;
    instances.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        instances.push_back({static_cast<int>(i), entries_[i].label.c_str()});
    const TwType instanceType = TwDefineEnum("GameObjectInstanceList", instances.data(),
                                             static_cast<unsigned>(instances.size()));
    bar.SetGroup("Game_Object_Instances");
    bar.AddSeparator("", "");
    bar.AddVar(TweakBar::ReadWrite, "Select Instance", instanceType, &selectedIndex_, "");
    bar.AddSeparator("", "");

    bar.SetGroup("Available_Assets");
    bar.AddSeparator("", "");
    const TwType assetType = TwDefineEnum("AssetList", nullptr, 0);
    std::string assetEnum = "enum='";
    for (size_t i = 0; i < assets_.size(); ++i)
        assetEnum += std::to_string(i) + " {" + assets_[i] + "}, ";
    assetEnum.resize(assetEnum.size() - 2);
    assetEnum += "'";
    bar.AddVar(TweakBar::ReadWrite, "Asset", assetType, &selectedAsset_, assetEnum);
    bar.AddButton(
        "Generate!", [this] { GenerateObject(); }, "");
}

void LevelEditor::Load() {
    const auto define = [](const std::string& bar, const char* parameters) {
        TwDefine((bar + parameters).c_str());
    };
    delete levelBar_;
    levelBar_ = new TweakBar(kLevelBarName);
    define(kLevelBarName, " color='255 40 30' alpha=220");
    define(kLevelBarName, " size='310 240'");
    define(kLevelBarName, " refresh=0.5");
    define(kLevelBarName, " valueswidth=170");
    delete objectBar_;
    objectBar_ = new TweakBar(kObjectBarName);
    define(kObjectBarName, " color='223 130 30' alpha=220");
    define(kObjectBarName, " size='310 640'");
    define(kObjectBarName, " refresh=0.5");
    define(kObjectBarName, " valueswidth=170");
    isOpen_ = true;
}

void LevelEditor::Initialize() {
    if (Core::Exists()) {
        savedStepMode_ = Core::Instance()->GetStepMode();
        Core::Instance()->SetStepMode(true);
    }
    if (Graphics::Exists()) {
        savedDebugDraw_ = Graphics::Instance()->debugDraw_;
        Graphics::Instance()->debugDraw_ = true;
        // Step mode stops the world, but cameras glide on by the default
        // frame (the pause menu's moves need it): held, the main camera
        // is saved where the editor found it.
        savedHoldCameras_ = Graphics::Instance()->holdCameras_;
        Graphics::Instance()->holdCameras_ = true;
    }
    if (IsEditable(selected_.GetId()))
        SelectObject();
    else
        selected_ = Handle<GameObject>();
    BuildMainBar();
}

void LevelEditor::Update() {
    // 1. A new choice in the list (the bar or a key).
    if (selectedIndex_ < 0 || static_cast<size_t>(selectedIndex_) >= entries_.size())
        selectedIndex_ = 0;
    const uint32_t chosen = entries_.empty() ? 0 : entries_[selectedIndex_].id;
    if (chosen != selected_.GetId()) {
        LeaveSelection();
        selected_ = Handle<GameObject>(chosen, FindGameObject(chosen));
        SelectObject();
    }

    // 2. Only an editable selection is outlined.
    if (!CheckSelection()) return;
    const GameObject* object = selected_.Get();
    const Transform* transform = object->GetComponent<Transform>();
    if (transform == nullptr) return;

    // 3.
    if (followTarget_) LookAtSelected();

    // 4-6. By the default frame time, not the frame's, so the outline pulses
    // while the world stands still.
    highlightPhase_ += 2.0f * Core::GetDefaultFrameTime();
    if (std::fabs(highlightPhase_) > 1.0f) highlightPhase_ = 0.0f;
    DrawOutline(*transform, object->GetComponent<Model>(), object->GetComponent<Sprite>());
}

bool LevelEditor::CheckSelection() {
    if (IsEditable(selected_.GetId())) return true;
    ClearBar(objectBar_);
    return false;
}

void LevelEditor::DrawOutline(const Transform& transform, const Model* model,
                              const Sprite* sprite) {
    float colour[4];
    for (int i = 0; i < 4; ++i)
        colour[i] = highlightFrom_[i] + (highlightTo_[i] - highlightFrom_[i]) * highlightPhase_;
    DebugDraw::SetColor(colour[0], colour[1], colour[2], colour[3]);
    const Vector3 noTurn(0.0f, 0.0f, 0.0f);
    if (model != nullptr)
        DebugDraw::DrawBox(noTurn, transform.position_, model->size_);
    else if (sprite != nullptr)
        DebugDraw::DrawBox(noTurn, transform.position_,
                           Vector3(sprite->size_.x, sprite->size_.y, 3.0f));
}

void LevelEditor::Free() {
    LeaveSelection();
    if (Graphics::Exists()) {
        Graphics::Instance()->debugDraw_ = savedDebugDraw_;
        Graphics::Instance()->holdCameras_ = savedHoldCameras_;
    }
    if (Core::Exists()) Core::Instance()->SetStepMode(savedStepMode_);
}

void LevelEditor::Unload() {
    delete objectBar_;
    objectBar_ = nullptr;
    delete levelBar_;
    levelBar_ = nullptr;
    // Also when something else took the editor off the stack (a state
    // change over it): L then opens it again rather than popping another state.
    isOpen_ = false;
    levelFile_ = kNoLevelFile;
}

void LevelEditor::Toggle() {
    if (!GameLogic::Exists()) return;
    GameLogic* logic = GameLogic::Instance();
    // Not over the pause menu, nor from under it: the menu's Escape pops
    // only the menu, so an editor over it could not be closed by it, and
    // one under it cannot be popped without taking the menu off first.
    if (logic->GetCombat().IsPaused()) return;
    if (isOpen_) {
        if (logic->IsBuried(this)) return;
        levelFile_ = kNoLevelFile;
        logic->RequestPopStateOf(this);
    } else {
        const GameState* top = logic->GetTopState();
        VANTORIN_FAIL_RETURN(top == nullptr, "The level editor has no state to open over.");
        levelFile_ = top->GetLevelFile();
        logic->RequestPushState(this);
    }
    isOpen_ = !isOpen_;
}

// Before the editor's first Initialize the list is empty: there is nothing
// to count the wrap by.
void LevelEditor::SelectNext() {
    if (!isOpen_ || entries_.empty() || !Factory::Exists() ||
        Factory::Instance()->GetObjects().empty())
        return;
    selectedIndex_ = (selectedIndex_ + 1) % static_cast<int32_t>(entries_.size());
}

void LevelEditor::SelectPrevious() {
    if (!isOpen_ || entries_.empty() || !Factory::Exists() ||
        Factory::Instance()->GetObjects().empty())
        return;
    --selectedIndex_;
    if (selectedIndex_ < 0) selectedIndex_ = static_cast<int32_t>(entries_.size()) - 1;
}

void LevelEditor::SelectObject() {
    if (!IsEditable(selected_.GetId())) return;
    HoldBody();
    BuildObjectBar();
    if (selected_.Get()->GetComponent<Transform>() != nullptr) LookAtSelected();
}

Body* LevelEditor::SelectedBody() const {
    return ComponentOf<Body>(selected_.Get());
}

void LevelEditor::HoldBody() {
    if (Body* body = SelectedBody()) {
        savedPassable_ = body->isPassable_;
        body->isPassable_ = true;
    }
}

void LevelEditor::ReleaseBody() {
    if (Body* body = SelectedBody()) body->isPassable_ = savedPassable_;
}

void LevelEditor::LeaveSelection() {
    ClearBar(objectBar_);
    if (IsEditable(selected_.GetId())) ReleaseBody();
}

void LevelEditor::LookAtSelected() {
    Camera* camera = ActiveCamera();
    const Transform* eye = Graphics::ActiveCameraTransform();
    const Transform* target = ComponentOf<Transform>(selected_.Get());
    if (eye == nullptr || target == nullptr) return;
    Vector3 d = target->position_ - eye->position_;
    if (std::fabs(d.x) < 0.001f && std::fabs(d.y) < 0.001f && std::fabs(d.z) < 0.001f) return;
    d = Vector3NormalizeOrZero(d);
    // Straight above or below (or so near that the side vector has no
    // direction) the camera keeps its basis rather than take a NaN one.
    const Vector3 side = Cross(Vector3(0.0f, 1.0f, 0.0f), d);
    if (side.Length() < kLookAtSideEpsilon) return;
    camera->forward_ = d;
    camera->right_ = Vector3NormalizeOrZero(side);
    camera->up_ = Vector3NormalizeOrZero(Cross(camera->forward_, camera->right_));
}

void LevelEditor::ResetMainCamera() {
    Camera* camera = ActiveCamera();
    Transform* transform = Graphics::ActiveCameraTransform();
    if (transform == nullptr) return;
    transform->position_.x = 0.0f;
    transform->position_.y = 0.0f;
    camera->forward_ = Vector3(0.0f, 0.0f, 1.0f);
    camera->up_ = Vector3(0.0f, 1.0f, 0.0f);
    camera->right_ = Vector3(1.0f, 0.0f, 0.0f);
}

bool LevelEditor::SaveLevel() {
    // Only the level file of the state the editor opened over, never
    // "INVALID" or any other path.
    VANTORIN_FAIL_RETURN_VALUE(!GameState::IsLevelFile(levelFile_), false,
                               "The level editor has no level file to save (%s).",
                               levelFile_.c_str());
    const std::string question = "Are you sure you want to overwrite '" + levelFile_ + "'?";
    if (!ShowYesNo("Overwrite Level", question.c_str())) return false;
    LeaveSelection();
    // A level that could not be written (its folder is missing: the editor
    // was opened over a state without a level) is said so, not taken as saved.
    const bool saved = Factory::Exists() && Factory::Instance()->SaveLevel(levelFile_);
    if (!saved) LogError("The level could not be saved to %s.", levelFile_.c_str());
    SelectObject();
    return saved;
}

void LevelEditor::GenerateObject() {
    if (selectedAsset_ <= 0 || static_cast<size_t>(selectedAsset_) >= assets_.size()) return;
    if (!Factory::Exists()) return;
    LeaveSelection();
    selected_ =
        Factory::Instance()->CreateObject(kObjectFolder + assets_[selectedAsset_], true, true);
    BuildMainBar();
    SelectObject();
}

void LevelEditor::DeleteObject(Handle<GameObject> object) {
    if (!ShowYesNo("Delete Object", "Are you sure you want to delete this object?")) return;
    GameObject* target = object.Get();
    if (target == nullptr || !Factory::Exists()) return;
    // The bar points into the object's components; its body is not given
    // back (it goes).
    ClearBar(objectBar_);
    Factory::Instance()->Destroy(target);
    BuildMainBar();
    selectedIndex_ %= static_cast<int32_t>(entries_.size());
}

void LevelEditor::CloneObject(Handle<GameObject> object) {
    if (!ShowYesNo("Clone Object", "Are you sure you want to clone this object?")) return;
    if (object.Get() == nullptr || !Factory::Exists()) return;
    // The clone copies the object's own passable value.
    LeaveSelection();
    selected_ = Factory::Instance()->CloneObject(object);
    BuildMainBar();
    SelectObject();
}

void LevelEditor::ResetRotation(Transform* transform) {
    if (transform == nullptr) return;
    transform->rotation_.x = 0.0f;
    transform->rotation_.y = 0.0f;
    transform->rotation_.z = 0.0f;
    transform->rotation_.w = 1.0f;
}

}  // namespace Vantorin
