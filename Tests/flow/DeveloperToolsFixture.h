#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QuietInput.h"
#include "TestPaths.h"
#include "core/Core.h"
#include "core/EngineHarness.h"
#include "core/Events.h"
#include "core/GameObject.h"
#include "core/TempFolder.h"
#include "core/TwBar.h"
#include "core/TweakBar.h"
#include "flow/GameLogic.h"
#include "flow/GameState.h"
#include "flow/LevelEditor.h"
#include "physics/Body.h"
#include "physics/PhysicsWorld.h"
#include "platform/MessageBox.h"
#include "rendering/GraphicsHarness.h"

namespace Vantorin {

// The state the editor opens over: its level file is loaded by Initialize.
class EditedState : public GameState {
public:
    explicit EditedState(const std::string& name) : GameState(name) {}
    void Load() override {}
    void Initialize() override {
        if (Factory::Exists()) Factory::Instance()->LoadLevel(GetLevelFile());
    }
    void Update() override {}
    void Free() override {}
    void Unload() override {}
};

inline const char* const kLevelFile = "Levels/EditorTest/GameObjects.kvd";
// A crate (transform, solid body, model, gravity zone), a lamp (light), a
// flat sprite and the camera, which the editor never offers.
inline const char* const kLevel =
    "[Object] Crate.kvd \n[Overwrite] 0 \n\n"
    "[Object] Lamp.kvd \n[Overwrite] 0 \n\n"
    "[Object] Flat.kvd \n[Overwrite] 0 \n\n"
    "[Object] Eye.kvd \n[Overwrite] 0 \n\n";

// Game logic with the level editor over a level of small fixtures, with a
// real window, graphics system (the active camera, debug drawing, the
// drawables' creators), input and events, on the harness whose temporary
// folder is the working folder once the graphics system is made, and whose
// Assets/ are the build's.
class DeveloperToolsFixture : public ::testing::Test, protected EngineHarness {
public:
    DeveloperToolsFixture() : EngineHarness(HarnessFolder::AsIs) {
        std::filesystem::create_directory_symlink(
            std::filesystem::path(TestPaths::kSourceFolder) / "Assets", folder_.Path("Assets"));
        folder_.Write("Components/Transforms/At.kvd",
                      "[Position] 10 , 20 , 0 \n[Rotation] 0 , 0 , 0 \n");
        folder_.Write("Components/Transforms/Eye.kvd",
                      "[Position] 0 , 0 , -600 \n[Rotation] 0 , 0 , 0 \n");
        folder_.Write("Components/Bodys/Solid.kvd",
                      "[Mass] 2 \n[Restitution] 0.5 \n[Friction] 0 \n[Resistance] 1 \n"
                      "[IsRigid] 1 \n[IsPassable] 0 \n[Attenuate] 0 \n[ID] 0 \n"
                      "[ShapeType] SPHERE \n[Radius] 5 \n");
        folder_.Write("Components/Models/Box.kvd",
                      "[ModelName] Crate\n[TextureName] rock\n[Size] 28 , 28 , 28 \n"
                      "[Color] 1 , 1 , 1 , 1 \n[GlowColor] 0 , 0 , 0 , 1 \n[GlowFrequency] 0 \n"
                      "[Deformable] 0 \n");
        folder_.Write("Components/GravityZoneGenerators/Pull.kvd",
                      "[Direction] 0 , 0 , 0 \n[Strength] 60 \n[Center] 1 \n");
        folder_.Write("Components/Lights/Lamp.kvd", "POINT 260 1.8 1 , 0.5 , 0.25 \n");
        folder_.Write("Components/Sprites/Flat.kvd", "loading\n4 , 2\n1 , 1 , 1 , 1\n1\n");
        folder_.Write("Components/Cameras/Eye.kvd",
                      "[IsActive] 1 \n[CameraSpeed] 30 \n[Map] Color \n[ViewportXPosition] 0 \n"
                      "[ViewportYPosition] 0 \n[ViewportWidth] 160 \n[ViewportHeight] 120 \n"
                      "[MaxSpeed] 400 \n[MaxZSpeed] 30 \n[MinZ] 500 \n[MaxZ] 3000 \n"
                      "[ZoomResistance] 3 \n");
        folder_.Write(
            "Objects/Crate.kvd",
            "Transform At.kvd Body Solid.kvd Model Box.kvd GravityZoneGenerator Pull.kvd");
        folder_.Write("Objects/Lamp.kvd", "Transform At.kvd Light Lamp.kvd");
        folder_.Write("Objects/Flat.kvd", "Transform At.kvd Sprite Flat.kvd");
        folder_.Write("Objects/Eye.kvd", "Transform Eye.kvd Camera Eye.kvd");
        folder_.Write(kLevelFile, kLevel);
        core_.AddSystem(input_.get());
        // The asset list is made when the editor is, from the folder above.
        editor_ = &logic_->GetLevelEditor();
        logic_->PushState(&state_);
    }
    ~DeveloperToolsFixture() override {
        SetYesNoAsker(nullptr);
        factory_.DestroyAll();
        core_.RemoveAllSystems();
        logic_.reset();
        input_.reset();
        graphics_.reset();
        window_.reset();
    }

    // The factory's object made from the file (the first one).
    GameObject* Object(const std::string& file) {
        for (const Factory::ObjectPair& pair : factory_.GetObjects())
            if (pair.second->GetArchetypeFile() == file) return pair.second;
        return nullptr;
    }
    Body* CrateBody() { return Object("Objects/Crate.kvd")->GetComponent<Body>(); }
    // One frame of physics (bodies take their transforms' positions) and
    // game logic (the top state's update, then the state requests).
    void Frame() {
        physics_.Update();
        logic_->Update();
    }
    void Open() {
        editor_->Toggle();
        Frame();
        ASSERT_EQ(logic_->GetTopState(), editor_);
    }
    void Close() {
        editor_->Toggle();
        Frame();
        ASSERT_EQ(logic_->GetTopState(), &state_);
    }
    // Chooses the entry of the object as the "Select Instance" list does.
    void Choose(const GameObject* object) {
        TwVar* list = Var(editor_->GetLevelBar(), "Select Instance");
        ASSERT_NE(list, nullptr);
        const std::vector<InstanceEntry>& entries = editor_->GetEntries();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].id == (object ? object->GetId() : 0u)) {
                Pick(list, static_cast<int>(i));
                Frame();
                ASSERT_EQ(editor_->GetSelected().GetId(), entries[i].id);
                return;
            }
        }
        FAIL() << "no entry for the object";
    }
    // A choice of an enumeration, as the bar's list writes it.
    static void Pick(TwVar* list, int value) { list->Write(&value); }
    static TwVar* Var(TweakBar* bar, const char* name) {
        return bar != nullptr ? bar->GetBar()->FindVar(name) : nullptr;
    }
    // A key held down for `frames` frames, then let go for one: SDL events
    // through the window's pump, as a developer's keyboard gives them.
    static void KeyEvent(bool down, SDL_Keycode key) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // One whole frame in the systems' order: input, window, physics, game
    // logic, events.
    void KeyFrame() {
        input_->Update();
        window_->Update();
        Frame();
        events_.Update();
    }
    void Press(SDL_Keycode key, int frames = 1) {
        KeyEvent(true, key);
        for (int frame = 0; frame < frames; ++frame) KeyFrame();
        KeyEvent(false, key);
        KeyFrame();
    }
    void Answer(bool yes) {
        SetYesNoAsker([this, yes](const char* title, const char* text) {
            questions_.push_back(std::string(title) + ": " + text);
            return yes;
        });
    }

    TempFolder home_;
    // The window and the graphics system are made where the shaders are.
    int settingsMade_ = (UseHomeIn(home_), SaveWindowedSettings(160, 120), 0);
    Settings settings_;
    Core core_;
    Events events_;
    std::unique_ptr<Window> window_ = std::make_unique<Window>(160, 120);
    std::unique_ptr<Graphics> graphics_ = std::make_unique<Graphics>();
    // The level's data files are read from the temporary folder from here on.
    int folderEntered_ = (folder_.Enter(), 0);
    PhysicsWorld physics_;
    std::unique_ptr<Input> input_ = MakeQuietInput();
    std::unique_ptr<GameLogic> logic_ = std::make_unique<GameLogic>();
    EditedState state_{"EditorTest"};
    LevelEditor* editor_ = nullptr;
    std::vector<std::string> questions_;
};

}  // namespace Vantorin
