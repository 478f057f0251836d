#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "DeveloperToolsFixture.h"
#include "FrontScreenFixture.h"
#include "OfflineNetwork.h"
#include "combat/Weapon.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "flow/DebugHotKeys.h"
#include "rendering/Camera.h"
#include "rendering/DebugDraw.h"
#include "rendering/Light.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

class LevelEditorTest : public DeveloperToolsFixture {};

TEST_F(LevelEditorTest, OpeningPausesAndClosingRestoresAndAnOpeningReselectsTheSelection) {
    EXPECT_EQ(editor_->GetEditedLevelFile(), "INVALID");
    EXPECT_EQ(editor_->GetAssets(), (std::vector<std::string>{"--- None Selected ---", "Crate.kvd",
                                                              "Eye.kvd", "Flat.kvd", "Lamp.kvd"}));
    core_.SetStepMode(false);
    graphics_->debugDraw_ = false;

    Open();
    EXPECT_EQ(editor_->GetEditedLevelFile(), kLevelFile);
    EXPECT_TRUE(editor_->IsOpen());
    EXPECT_TRUE(core_.GetStepMode());
    EXPECT_TRUE(graphics_->debugDraw_);
    ASSERT_NE(editor_->GetLevelBar(), nullptr);
    ASSERT_NE(editor_->GetObjectBar(), nullptr);
    EXPECT_EQ(editor_->GetLevelBar()->GetName(), "LevelEditor");
    const TwBar& levelBar = *editor_->GetLevelBar()->GetBar();
    EXPECT_EQ(levelBar.width_, 310);
    EXPECT_EQ(levelBar.height_, 240);
    EXPECT_EQ(levelBar.valuesWidth_, 170);
    EXPECT_EQ(editor_->GetObjectBar()->GetBar()->height_, 640);
    EXPECT_NE(Var(editor_->GetLevelBar(), "Save Level"), nullptr);
    ASSERT_NE(Var(editor_->GetLevelBar(), "Asset"), nullptr);
    EXPECT_EQ(Var(editor_->GetLevelBar(), "Asset")->GetEnumValues().size(), 5u);
    Choose(Object("Objects/Crate.kvd"));
    EXPECT_TRUE(CrateBody()->isPassable_);

    Close();
    EXPECT_EQ(editor_->GetEditedLevelFile(), "INVALID");
    EXPECT_FALSE(editor_->IsOpen());
    EXPECT_FALSE(core_.GetStepMode());
    EXPECT_FALSE(graphics_->debugDraw_);
    EXPECT_EQ(editor_->GetLevelBar(), nullptr);
    EXPECT_EQ(TwFindBar("ObjectEditor"), nullptr);
    EXPECT_FALSE(CrateBody()->isPassable_);

    Open();
    EXPECT_EQ(editor_->GetSelected().GetId(), Object("Objects/Crate.kvd")->GetId());
    EXPECT_EQ(editor_->GetEntries()[editor_->GetSelectedIndex()].id,
              editor_->GetSelected().GetId());
    EXPECT_TRUE(CrateBody()->isPassable_);
    EXPECT_NE(Var(editor_->GetObjectBar(), "Mass"), nullptr);
    Close();
}

TEST_F(LevelEditorTest, TheListIsSortedByRawPathThenIdAndTheKeysWrap) {
    // Before the first opening the list is empty: the keys do nothing.
    editor_->SelectNext();
    editor_->SelectPrevious();
    EXPECT_EQ(editor_->GetSelectedIndex(), 0);

    // A file named with a backslash (a path written on another system)
    // sorts after '/' and is shown with '/'.
    folder_.Write("Objects\\Flat.kvd", "Transform At.kvd Sprite Flat.kvd");
    const uint32_t backslashed = factory_.CreateObject("Objects\\Flat.kvd", true, true).GetId();
    const uint32_t secondLamp = factory_.CreateObject("Objects/Lamp.kvd", true, true).GetId();
    GameObject* queued = factory_.CreateObject("Objects/Lamp.kvd", true, true).Get();
    queued->Destroy();
    Open();
    const uint32_t crate = Object("Objects/Crate.kvd")->GetId();
    const uint32_t lamp = Object("Objects/Lamp.kvd")->GetId();
    const uint32_t flat = Object("Objects/Flat.kvd")->GetId();
    const auto label = [](const char* file, uint32_t id) {
        return std::string("{") + file + "}:{" + std::to_string(id) + "}";
    };
    struct Row {
        std::string label;
        uint32_t id;
    };
    const Row expected[] = {
        {"--- None Selected ---", 0},
        {label("Objects/Crate.kvd", crate), crate},
        {label("Objects/Flat.kvd", flat), flat},
        {label("Objects/Lamp.kvd", lamp), lamp},
        {label("Objects/Lamp.kvd", secondLamp), secondLamp},
        {label("Objects/Flat.kvd", backslashed), backslashed},
    };
    const std::vector<InstanceEntry>& entries = editor_->GetEntries();
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].label, expected[i].label) << i;
        EXPECT_EQ(entries[i].id, expected[i].id) << i;
    }
    EXPECT_EQ(entries.back().file, "Objects\\Flat.kvd");

    // ] and [ wrap; the choice is taken up by the next update.
    struct Step {
        bool next;
        int32_t index;
    };
    const Step steps[] = {{false, 5}, {true, 0}, {true, 1}, {false, 0}, {false, 5}, {false, 4}};
    for (const Step& step : steps) {
        step.next ? editor_->SelectNext() : editor_->SelectPrevious();
        EXPECT_EQ(editor_->GetSelectedIndex(), step.index);
    }
    Frame();
    EXPECT_EQ(editor_->GetSelected().GetId(), secondLamp);

    // With the factory empty neither key changes anything.
    Close();
    factory_.DestroyAll();
    Open();
    EXPECT_EQ(editor_->GetEntries().size(), 1u);
    editor_->SelectNext();
    editor_->SelectPrevious();
    EXPECT_EQ(editor_->GetSelectedIndex(), 0);
    Close();
}

// Every way of leaving a selected solid body gives it back its own value.
TEST_F(LevelEditorTest, ASelectedBodyIsPassableAndGetsItsOwnValueBackWhenLeft) {
    Answer(true);
    struct Case {
        const char* leaving;
        void (*leave)(LevelEditorTest&);
    };
    const Case cases[] = {
        {"another entry", [](LevelEditorTest& t) { t.Choose(t.Object("Objects/Lamp.kvd")); }},
        {"save", [](LevelEditorTest& t) { EXPECT_TRUE(t.editor_->SaveLevel()); }},
        {"clone",
         [](LevelEditorTest& t) {
             t.editor_->CloneObject(t.Object("Objects/Crate.kvd")->GetHandle());
         }},
        {"generate",
         [](LevelEditorTest& t) {
             Pick(Var(t.editor_->GetLevelBar(), "Asset"), 4);  // Lamp.kvd
             Var(t.editor_->GetLevelBar(), "Generate!")->Press();
         }},
        {"close", [](LevelEditorTest& t) { t.Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaving);
        if (!editor_->IsOpen()) Open();
        Choose(Object("Objects/Crate.kvd"));
        EXPECT_TRUE(CrateBody()->isPassable_);
        EXPECT_FALSE(editor_->GetSavedPassable());
        c.leave(*this);
        // Held again only when it stays selected (after a save).
        const bool held = editor_->IsOpen() &&
                          editor_->GetSelected().GetId() == Object("Objects/Crate.kvd")->GetId();
        EXPECT_EQ(CrateBody()->isPassable_, held);
    }
    // The saved level records the crate's own value, though it was held:
    // its body is as in its file, so it is not written at all.
    EXPECT_EQ(folder_.Read(kLevelFile).find("[Component] Body"), std::string::npos);
    // A clone copies it too.
    std::vector<GameObject*> crates;
    for (const Factory::ObjectPair& pair : factory_.GetObjects())
        if (pair.second->GetArchetypeFile() == "Objects/Crate.kvd") crates.push_back(pair.second);
    ASSERT_EQ(crates.size(), 2u);
    EXPECT_FALSE(crates[1]->GetComponent<Body>()->isPassable_);

    // "Passable" edits the value the body gets back.
    Open();
    Choose(Object("Objects/Crate.kvd"));
    Var(editor_->GetObjectBar(), "Passable")->SetBool(true);
    EXPECT_TRUE(editor_->SaveLevel());
    EXPECT_NE(folder_.Read(kLevelFile).find("[IsPassable] 1"), std::string::npos);
    Close();
    EXPECT_TRUE(CrateBody()->isPassable_);
}

TEST_F(LevelEditorTest, ASaveWritesTheEditsAndLoadsBackByteForByte) {
    Open();
    Choose(Object("Objects/Crate.kvd"));
    TweakBar* bar = editor_->GetObjectBar();
    Var(bar, "Y Position")->SetNumber(10.0);
    Var(bar, "Mass")->SetNumber(3.5);
    Var(bar, "Resistance")->SetNumber(0.5);
    // A resistance of 0 is not taken (the bar's minimum aside).
    const float zero = 0.0f;
    Var(bar, "Resistance")->Write(&zero);
    EXPECT_EQ(CrateBody()->resistance_, 0.5f);
    // The body's position moves the transform with it.
    EXPECT_EQ(Object("Objects/Crate.kvd")->GetComponent<Transform>()->position_,
              Vector3(10.0f, 10.0f, 0.0f));
    Var(bar, "X Rotation")->SetNumber(0.25);
    Var(bar, "Reset Rotation")->Press();
    EXPECT_EQ(Var(bar, "X Rotation")->GetNumber(), 0.0);
    Choose(Object("Objects/Lamp.kvd"));
    Var(editor_->GetObjectBar(), "Radius")->SetNumber(100.0);
    // The kinds run to 2 (spot).
    Var(editor_->GetObjectBar(), "Type")->SetNumber(7.0);
    EXPECT_EQ(Object("Objects/Lamp.kvd")->GetComponent<Light>()->kind_, 2);

    // No leaves the file's bytes as they were.
    Answer(false);
    EXPECT_FALSE(editor_->SaveLevel());
    EXPECT_EQ(folder_.Read(kLevelFile), kLevel);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0], std::string("Overwrite Level: Are you sure you want to overwrite '") +
                                 kLevelFile + "'?");

    Answer(true);
    EXPECT_TRUE(editor_->SaveLevel());
    const std::string saved = folder_.Read(kLevelFile);
    EXPECT_EQ(saved,
              "[Object] Crate.kvd \n"
              "[Overwrite] 1 \n"
              "[Component] Body \n"
              "[Mass] 3.5 \n"
              "[Restitution] 0.5 \n"
              "[Friction] 0 \n"
              "[Resistance] 0.5 \n"
              "[IsRigid] 1 \n"
              "[IsPassable] 0 \n"
              "[Attenuate] 0 \n"
              "[ID] 0 \n"
              "[ShapeType] SPHERE \n"
              "[Radius] 5 \n"
              "[Overwrite] 1 \n"
              "[Component] Transform \n"
              "[Position] 10 , 10 , 0 \n"
              "[Rotation] 0 , 0 , 0 \n"
              "[Overwrite] 0 \n"
              "\n"
              "[Object] Lamp.kvd \n"
              "[Overwrite] 1 \n"
              "[Component] Light \n"
              "SPOT   100   1.8   1 , 0.5 , 0.25 \n"
              "[Overwrite] 0 \n"
              "\n"
              "[Object] Flat.kvd \n"
              "[Overwrite] 0 \n"
              "\n"
              "[Object] Eye.kvd \n"
              "[Overwrite] 0 \n"
              "\n");
    Close();

    // Loaded again and saved again: the same bytes.
    factory_.DestroyAll();
    ASSERT_TRUE(factory_.LoadLevel(kLevelFile));
    EXPECT_EQ(Object("Objects/Crate.kvd")->GetComponent<Transform>()->position_,
              Vector3(10.0f, 10.0f, 0.0f));
    EXPECT_FALSE(CrateBody()->isPassable_);
    Open();
    EXPECT_TRUE(editor_->SaveLevel());
    EXPECT_EQ(folder_.Read(kLevelFile), saved);
    Close();
}

TEST_F(LevelEditorTest, ASaveThatCannotBeWrittenIsReportedAndWritesNothing) {
    AssertRecorder recorder;
    Answer(true);
    // A state without a level folder (the pause menu's case).
    EditedState folderless("PauseMenuGameStateName");
    logic_->PushState(&folderless);
    Open();
    EXPECT_EQ(editor_->GetEditedLevelFile(), "Levels/PauseMenuGameStateName/GameObjects.kvd");
    EXPECT_FALSE(editor_->SaveLevel());
    EXPECT_FALSE(std::filesystem::exists("Levels/PauseMenuGameStateName"));
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("could not be saved"));
    }
    editor_->Toggle();
    Frame();
    logic_->PopState();

    // Closed, the editor has no level file and writes none ("INVALID").
    questions_.clear();
    EXPECT_FALSE(editor_->SaveLevel());
    EXPECT_TRUE(questions_.empty());
    EXPECT_FALSE(std::filesystem::exists("INVALID"));
    EXPECT_EQ(folder_.Read(kLevelFile), kLevel);

    struct Case {
        const char* path;
        bool level;
    };
    const Case cases[] = {
        {"Levels/MainLevel1/GameObjects.kvd", true}, {"INVALID", false},
        {"Levels/../GameObjects.kvd", false},        {"Levels/a/b/GameObjects.kvd", false},
        {"Levels/a\\..\\GameObjects.kvd", false},    {"/Levels/a/GameObjects.kvd", false},
        {"Levels//GameObjects.kvd", false},          {"Levels/a/GameObjects.kvd.x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(GameState::IsLevelFile(c.path), c.level) << c.path;
}

TEST_F(LevelEditorTest, GenerateCloneAndDeleteAskAndSelectWhatTheyMake) {
    Open();
    const size_t objects = factory_.GetObjects().size();
    // "Generate!" with nothing chosen does nothing.
    Var(editor_->GetLevelBar(), "Generate!")->Press();
    EXPECT_EQ(factory_.GetObjects().size(), objects);
    Pick(Var(editor_->GetLevelBar(), "Asset"), 3);  // Flat.kvd
    Var(editor_->GetLevelBar(), "Generate!")->Press();
    ASSERT_EQ(factory_.GetObjects().size(), objects + 1);
    const uint32_t made = factory_.GetLastId();
    EXPECT_EQ(editor_->GetSelected().GetId(), made);
    EXPECT_TRUE(factory_.GetLevelObjects().count(made));
    EXPECT_EQ(editor_->GetEntries()[editor_->GetSelectedIndex()].id, made);
    Frame();
    EXPECT_EQ(editor_->GetSelected().GetId(), made);

    // No changes nothing; Yes clones the crate with its values and selects the clone.
    Choose(Object("Objects/Crate.kvd"));
    Var(editor_->GetObjectBar(), "Mass")->SetNumber(9.0);
    Answer(false);
    Var(editor_->GetObjectBar(), "Clone Object")->Press();
    Var(editor_->GetObjectBar(), "Delete Object")->Press();
    EXPECT_EQ(factory_.GetObjects().size(), objects + 1);
    EXPECT_EQ(questions_, (std::vector<std::string>{
                              "Clone Object: Are you sure you want to clone this object?",
                              "Delete Object: Are you sure you want to delete this object?"}));
    Answer(true);
    Var(editor_->GetObjectBar(), "Clone Object")->Press();
    const uint32_t clone = factory_.GetLastId();
    ASSERT_EQ(editor_->GetSelected().GetId(), clone);
    EXPECT_EQ(editor_->GetSelected().Get()->GetComponent<Body>()->mass_, 9.0f);
    EXPECT_TRUE(factory_.GetLevelObjects().count(clone));

    // Delete queues the clone and takes it from the list; the next update
    // selects the entry now at its index.
    const int32_t index = editor_->GetSelectedIndex();
    Var(editor_->GetObjectBar(), "Delete Object")->Press();
    EXPECT_TRUE(factory_.IsQueuedForDestruction(clone));
    for (const InstanceEntry& entry : editor_->GetEntries()) EXPECT_NE(entry.id, clone);
    EXPECT_EQ(editor_->GetSelectedIndex(), index % int32_t(editor_->GetEntries().size()));
    factory_.Update();
    Frame();
    EXPECT_EQ(editor_->GetSelected().GetId(), editor_->GetEntries()[index].id);

    // Deleting the last entry wraps to "--- None Selected ---".
    editor_->SelectPrevious();
    while (editor_->GetSelectedIndex() != int32_t(editor_->GetEntries().size()) - 1)
        editor_->SelectNext();
    Frame();
    Var(editor_->GetObjectBar(), "Delete Object")->Press();
    EXPECT_EQ(editor_->GetSelectedIndex(), 0);
    factory_.Update();
    Frame();
    EXPECT_EQ(editor_->GetSelected().GetId(), 0u);
    Close();
}

TEST_F(LevelEditorTest, TheObjectBarHasAGroupPerComponent) {
    struct Case {
        const char* file;
        std::vector<std::string> groups;  // group names, "parent/child" when nested
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"Objects/Crate.kvd",
         {"Base", "Transform", "Body", "Body/Position", "Body/Shape", "Model",
          "GravityZoneGenerator"},
         {"File Name", "ID", "Follow Target", "Z Translation", "Z Rotation", "Reset Rotation",
          "X Position", "Passable", "Mass", "Restitution", "Friction", "Rigid", "Resistance",
          "X Size", "SizeZ", "Strength"}},
        {"Objects/Lamp.kvd",
         {"Base", "Transform", "Light"},
         {"Type", "Radius", "Intensity", "Color"}},
        {"Objects/Flat.kvd", {"Base", "Transform", "Sprite"}, {"Sprite SizeX", "Sprite SizeY"}},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Choose(Object(c.file));
        TwBar& bar = *editor_->GetObjectBar()->GetBar();
        std::vector<std::string> groups;
        for (const auto& group : bar.GetGroups()) {
            groups.push_back(group->parent ? group->parent->name + "/" + group->name : group->name);
            // Only "Base" starts open (nested groups show inside theirs).
            if (!group->parent) {
                EXPECT_EQ(group->opened, group->name == "Base") << group->name;
            }
        }
        EXPECT_EQ(groups, c.groups);
        for (const std::string& entry : c.entries) EXPECT_NE(bar.FindVar(entry), nullptr) << entry;
    }
    TwBar& bar = *editor_->GetObjectBar()->GetBar();
    EXPECT_EQ(bar.FindVar("ID")->GetNumber(), Object("Objects/Flat.kvd")->GetId());
    EXPECT_EQ(bar.FindVar("File Name")->GetText(), "Objects/Flat.kvd");
    EXPECT_EQ(bar.FindVar("Sprite SizeX")->label, "SizeX");
    EXPECT_EQ(bar.FindVar("Sprite SizeY")->GetNumber(), 2.0);
    Close();
}

// The entries point into the selected object's components: one destroyed
// by the game while every entry is read each frame (as the drawing does)
// takes the entries with it before anything reads them again.
TEST_F(LevelEditorTest, ASelectionDestroyedElsewhereTakesTheObjectBarWithIt) {
    Open();
    Choose(Object("Objects/Crate.kvd"));
    const auto readAll = [this] {
        for (const auto& var : editor_->GetObjectBar()->GetBar()->GetVars())
            if (var->kind == TwVar::Value) (void)var->Format();
    };
    readAll();
    Object("Objects/Crate.kvd")->Destroy();
    Frame();
    readAll();
    factory_.Update();
    Frame();
    EXPECT_TRUE(editor_->GetObjectBar()->GetBar()->GetVars().empty());
    readAll();
    Frame();
    Close();
}

// The outline blends from red towards white by 1/30 a frame and drops back
// to red past 1; the box is the model's size, or the sprite's with depth 3.
TEST_F(LevelEditorTest, TheOutlinePulsesAndTheLookAtNeverTurnsToNaN) {
    Open();
    Choose(Object("Objects/Crate.kvd"));
    struct Pulse {
        float phase;
        float green;
    };
    std::vector<Pulse> seen;
    for (int frame = 0; frame < 32; ++frame) {
        DebugDraw::Clear();
        this->Frame();
        DebugDraw::CloseStrip();
        const std::vector<DebugDraw::Strip>& strips = DebugDraw::GetStrips();
        ASSERT_FALSE(strips.empty());
        EXPECT_EQ(strips.back().count, 12u);
        EXPECT_EQ(strips.back().colour[0], 1.0f);
        seen.push_back({editor_->GetHighlightPhase(), strips.back().colour[1]});
    }
    int drops = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].green, seen[i].phase, 1e-6f) << i;
        const float rise = seen[i - 1].phase + 1.0f / 30;
        if (seen[i].phase == 0.0f) {
            ++drops;
            EXPECT_GT(rise, 1.0f - 1e-5f) << "red again only past 1: " << i;
        } else {
            EXPECT_NEAR(seen[i].phase, rise, 1e-5f) << i;
        }
    }
    EXPECT_EQ(drops, 1);
    // The box, the last 12 lines of the frame: the model's size.
    const auto extent = [] {
        const std::vector<DebugDraw::Segment>& lines = DebugDraw::GetSegments();
        Vector3 most;
        for (size_t i = lines.size() - 12; i < lines.size(); ++i) {
            most.x = std::max(most.x, std::fabs(lines[i].to.x - lines[i].from.x));
            most.z = std::max(most.z, std::fabs(lines[i].to.z - lines[i].from.z));
        }
        return most;
    };
    EXPECT_FLOAT_EQ(extent().x, 28.0f);

    Choose(Object("Objects/Flat.kvd"));
    DebugDraw::Clear();
    this->Frame();
    DebugDraw::CloseStrip();
    EXPECT_FLOAT_EQ(extent().x, 4.0f);
    EXPECT_FLOAT_EQ(extent().z, 3.0f);

    // Choosing turns the camera towards the object; straight (or nearly)
    // above or below it leaves the camera as it was.
    Camera* camera = graphics_->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    const Vector3 eye = camera->GetTransform()->position_;
    Transform* flat = Object("Objects/Flat.kvd")->GetComponent<Transform>();
    flat->position_ = eye + Vector3(0.0f, 0.0f, 100.0f);
    Choose(Object("Objects/Lamp.kvd"));
    Choose(Object("Objects/Flat.kvd"));
    EXPECT_NEAR(camera->forward_.z, 1.0f, 1e-6f);
    const Vector3 offsets[] = {Vector3(0, 50, 0), Vector3(0, -50, 0), Vector3(1e-5f, -50, 0)};
    for (const Vector3& offset : offsets) {
        const Vector3 before = camera->forward_;
        flat->position_ = eye + offset;
        Choose(Object("Objects/Lamp.kvd"));
        camera->forward_ = before;
        Choose(Object("Objects/Flat.kvd"));
        EXPECT_EQ(camera->forward_, before) << offset.y;
        EXPECT_FALSE(std::isnan(camera->right_.x) || std::isnan(camera->up_.y)) << offset.y;
    }
    Var(editor_->GetLevelBar(), "Main Camera Pos X")->SetNumber(40.0);
    EXPECT_EQ(camera->GetTransform()->position_.x, 40.0f);
    Var(editor_->GetLevelBar(), "Reset Main Camera")->Press();
    EXPECT_EQ(camera->forward_, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(camera->GetTransform()->position_, Vector3(0.0f, 0.0f, eye.z));
    Close();
}

// L, ] and [ as keys: pushed through the window's pump to the input
// system's debug controller, whose events the hot keys registered.
TEST_F(LevelEditorTest, TheHotKeysOpenStepAndCloseTheEditor) {
    SetupDebugHotKeys();
    // A second set-up replaces the first: each key acts once.
    SetupDebugHotKeys();
    window_->Update();
    Press(SDLK_l);
    Frame();
    ASSERT_EQ(logic_->GetTopState(), editor_);
    Press(SDLK_RIGHTBRACKET);
    Press(SDLK_RIGHTBRACKET);
    EXPECT_EQ(editor_->GetSelectedIndex(), 2);
    Press(SDLK_LEFTBRACKET);
    EXPECT_EQ(editor_->GetSelectedIndex(), 1);
    Press(SDLK_l);
    Frame();
    EXPECT_EQ(logic_->GetTopState(), &state_);
    EXPECT_FALSE(editor_->IsOpen());
}

// Without a scripted answer an automated run is never asked: the answer is No.
TEST_F(LevelEditorTest, AnUnattendedRunAnswersNo) {
    SetYesNoAsker(nullptr);
    SetAssertPolicy(AssertPolicy::Continue);
    EXPECT_FALSE(ShowYesNo("Question", "Answered?"));
    Open();
    EXPECT_FALSE(editor_->SaveLevel());
    EXPECT_EQ(folder_.Read(kLevelFile), kLevel);
    Close();
}

// The shipped main level in a working folder of its own, every other entry
// of the source folder linked in, so the editor's saves leave the shipped
// level as it is. The game runs as the program runs it, without drawing: a
// frame takes game time unless the editor holds the world (step mode
// without a step).
class ShippedLevelEditorTest : public FrontScreenFixture {
protected:
    static constexpr const char* kMainLevel = "Levels/MainLevel1/GameObjects.kvd";

    ShippedLevelEditorTest() : sound_(0.0f, 0.0f, AudioOutput::None) {
        namespace fs = std::filesystem;
        const fs::path source = TestPaths::kSourceFolder;
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.path().filename() != "Levels")
                fs::create_directory_symlink(entry.path(), work_.Path(entry.path().filename()));
        for (const auto& entry : fs::directory_iterator(source / "Levels")) {
            const fs::path to = work_.Path("Levels/" + entry.path().filename().string());
            fs::create_directories(to.parent_path());
            if (entry.path().filename() == "MainLevel1")
                fs::copy(entry.path(), to, fs::copy_options::recursive);
            else
                fs::create_directory_symlink(entry.path(), to);
        }
        fs::current_path(work_.Path(""));
        sound_.LoadAll();
        core_.SetStepMode(true);
        for (System* system :
             {static_cast<System*>(input_.get()), static_cast<System*>(physics_.get()),
              static_cast<System*>(logic_.get()), static_cast<System*>(events_.get()),
              static_cast<System*>(&sound_), static_cast<System*>(&factory_),
              static_cast<System*>(&offline_.GetNetwork())})
            core_.AddSystem(system);
        editor_ = &logic_->GetLevelEditor();
        SetYesNoAsker([](const char*, const char*) { return true; });
    }
    ~ShippedLevelEditorTest() override {
        SetYesNoAsker(nullptr);
        factory_.DestroyAll();
        core_.RemoveAllSystems();
        offline_.Stop();
    }

    // Frames in the program's order of systems; a frame takes one default
    // frame of game time unless the editor is on top.
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            if (logic_->GetTopState() != editor_) core_.StepFrame();
            core_.RunFrame();
        }
    }
    // The editor's "Save Level", answered Yes: the level file's bytes.
    std::string Save() {
        EXPECT_EQ(logic_->GetTopState(), editor_);
        EXPECT_TRUE(editor_->SaveLevel());
        return work_.Read(kMainLevel);
    }
    // One start of the game over the level file, the shared random sequence
    // from its first seed as the program starts it: the editor opened while
    // the camera still glides to the first player and saving twice while it
    // holds the world, then more play and the save that is returned. Every
    // report is a failure.
    std::string StartPlayAndSave() {
        AssertRecorder recorder;
        RandomSeed(1);
        logic_->PushState(&logic_->GetMainLevel1());
        Frames(3);
        editor_->Toggle();
        Frames(2);
        const std::string held = Save();
        Frames(10);
        EXPECT_EQ(Save(), held) << "the held world moved what is saved";
        editor_->Toggle();
        Frames(40);
        editor_->Toggle();
        Frames(1);
        const std::string saved = Save();
        editor_->Toggle();
        Frames(1);
        logic_->PopState();
        factory_.DestroyAll();
        for (const AssertInfo& report : recorder.Reports()) ADD_FAILURE() << report.message;
        return saved;
    }

    TempFolder work_;
    Sound sound_;
    OfflineNetwork offline_;
    Core core_;
    LevelEditor* editor_ = nullptr;
};

// Opened over the shipped main level and saved with nothing changed, the
// level loads again without a report; saved again after that start, it
// keeps its bytes from then on.
TEST_F(ShippedLevelEditorTest, AnUnchangedMainLevelLoadsAgainAndKeepsItsBytes) {
    StartPlayAndSave();
    const std::string second = StartPlayAndSave();
    EXPECT_EQ(StartPlayAndSave(), second);
}

// After "Reload Data Files" the cache holds no archetype values, so the
// save writes every component in full; the weapon the player was given
// when it spawned is still no part of the level, and the saved level loads
// again without a report.
TEST_F(ShippedLevelEditorTest, ASaveAfterReloadingTheDataFilesLeavesOutThePlayersWeapon) {
    {
        AssertRecorder recorder;
        RandomSeed(1);
        logic_->PushState(&logic_->GetMainLevel1());
        Frames(3);
        const GameObject* player = nullptr;
        for (const Factory::ObjectPair& pair : factory_.GetObjects())
            if (pair.second->GetArchetypeFile() == "Objects/Player1.kvd") player = pair.second;
        ASSERT_NE(player, nullptr);
        ASSERT_NE(Weapon::Of(player), nullptr);
        cache_.ReloadDataFiles();
        editor_->Toggle();
        Frames(1);
        const std::string saved = Save();
        EXPECT_EQ(saved.find("Weapon"), std::string::npos) << saved;
        EXPECT_NE(saved.find("[Component] Transform"), std::string::npos) << saved;
        editor_->Toggle();
        Frames(1);
        logic_->PopState();
        factory_.DestroyAll();
        for (const AssertInfo& report : recorder.Reports()) ADD_FAILURE() << report.message;
    }
    StartPlayAndSave();
}

}  // namespace
}  // namespace Vantorin
