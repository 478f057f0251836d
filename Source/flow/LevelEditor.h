#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/Singleton.h"
#include "flow/GameState.h"

namespace Vantorin {

class Body;
class GameObject;
class GravityZoneGenerator;
class Light;
class Model;
class Sprite;
class Transform;
class TweakBar;

// One object offered by the editor's "Select Instance" list.
struct InstanceEntry {
    // "{" + the file with every '\' turned into '/' + "}:{" + the id + "}".
    std::string label;
    // The object's archetype file exactly as stored, backslashes included.
    std::string file;
    uint32_t id = 0;
};

// The level editor: a game state pushed over the running state by L (the
// developer hot keys) and popped by L again. While it is on top the core is
// in step mode, so the world stands still although every object is still
// updated, and debug drawing is on, so the selected object is outlined by a
// box pulsing from red to white. What it edits is the level of the state it
// opened over: "Save Level" writes that state's level file.
//
// It works through two tweak bars: "LevelEditor" (save, the main camera,
// the list of editable objects, creating an object from a file of Objects/)
// and "ObjectEditor" (the selected object's values by component, bound to
// the live components; LevelEditorObjectBar.cpp). In the final configuration
// the bars are built but never shown: the keys ] and [, the paused world and
// the outline remain.
//
// An object is editable while the factory holds it, it is not queued for
// destruction and it has no "Camera". While selected, its body is passable
// (HoldBody); its own value is kept in savedPassable_, which the bar's
// "Passable" edits, and given back (ReleaseBody) before anything writes,
// copies or leaves the object, so saved levels and clones carry the
// object's own value. The object bar's entries point into the selected
// object's components: it is cleared whenever the selection changes, before
// the object is deleted, cloned or saved, and as soon as the selection stops
// being editable for any other reason.
//
// Confirmations ask through the platform's Yes/No box, which answers No in
// an automated or headless run.
class LevelEditor : public Singleton<LevelEditor>, public GameState {
public:
    // Where "Asset" looks for object files, and the file prefix of objects
    // made from it.
    static constexpr const char* kObjectFolder = "Objects/";
    // The first entry of both lists: nothing chosen.
    static constexpr const char* kNoneSelected = "--- None Selected ---";
    static constexpr const char* kLevelBarName = "LevelEditor";
    static constexpr const char* kObjectBarName = "ObjectEditor";
    // The level file while the editor is closed.
    static constexpr const char* kNoLevelFile = "INVALID";

    // Lists the object files once: files added later are not offered.
    LevelEditor();
    ~LevelEditor() override;

    // Makes the two bars.
    void Load() override;
    // Step mode and debug drawing on (the previous values kept), selects
    // the surviving selection again and builds the main bar.
    void Initialize() override;
    // Follows the list's choice, then outlines the selection.
    void Update() override;
    // Gives the selection its own passable value back and restores step
    // mode and debug drawing.
    void Free() override;
    // Deletes both bars; the editor counts as closed from here.
    void Unload() override;

    // L: opens the editor over the state on top of the stack, or closes it
    // when it is on top. Nothing while the pause menu is open.
    void Toggle();
    // ] and [: the next or previous entry of the list, wrapping; seen by the
    // next Update. Nothing while closed, with no object, or before the list
    // was first built.
    void SelectNext();
    void SelectPrevious();

    // The buttons. Each confirmation answered anything but Yes changes nothing.
    // "Save Level": writes the level file. True only when it was written; a
    // file that cannot be written is reported.
    bool SaveLevel();
    // "Reset Main Camera": the active camera back to x = y = 0 with its first basis.
    void ResetMainCamera();
    // "Generate!": a new level object from the chosen file, selected.
    void GenerateObject();
    // "Delete Object": queues the object for destruction.
    void DeleteObject(Handle<GameObject> object);
    // "Clone Object": a level object with the object's values, selected.
    void CloneObject(Handle<GameObject> object);
    // "Reset Rotation": no turn.
    static void ResetRotation(Transform* transform);

    // Whether the factory holds the object, it is not queued for
    // destruction and it has no "Camera".
    static bool IsEditable(uint32_t id);

    // A selection that stopped being editable (destroyed by the game) takes
    // the object bar with it, whose entries point into its components. True
    // while the selection is editable. Update asks it, and game logic every
    // frame besides: a state over the editor (the pause menu) holds its
    // Update, not the drawing of its bars.
    bool CheckSelection();

    // The layout of the list a file's objects are labelled and sorted by.
    static std::string Label(const std::string& file, uint32_t id);

    bool IsOpen() const { return isOpen_; }
    // The level file "Save Level" writes; kNoLevelFile while closed.
    const std::string& GetEditedLevelFile() const { return levelFile_; }
    const Handle<GameObject>& GetSelected() const { return selected_; }
    int32_t GetSelectedIndex() const { return selectedIndex_; }
    bool GetSavedPassable() const { return savedPassable_; }
    const std::vector<InstanceEntry>& GetEntries() const { return entries_; }
    const std::vector<std::string>& GetAssets() const { return assets_; }
    float GetHighlightPhase() const { return highlightPhase_; }
    // The bars while the editor is loaded, else null.
    TweakBar* GetLevelBar() const { return levelBar_; }
    TweakBar* GetObjectBar() const { return objectBar_; }

private:
    void BuildAssetList();
    void BuildInstanceList();
    void BuildMainBar();
    void SelectObject();
    void HoldBody();
    void ReleaseBody();
    // The body of the selection, or null.
    Body* SelectedBody() const;
    // Turns the active camera towards the selection without moving it.
    void LookAtSelected();
    // The pulsing box round the selection.
    void DrawOutline(const Transform& transform, const Model* model, const Sprite* sprite);
    // Empties a bar (its callables, then its entries); null is ignored.
    static void ClearBar(TweakBar* bar);
    // Releases the selection's body when it is still editable, after
    // clearing the object bar: before the object is written, copied or left.
    void LeaveSelection();

    // The object bar (LevelEditorObjectBar.cpp).
    void BuildObjectBar();
    void AddBaseGroup(GameObject& object);
    void AddTransformGroup(Transform& transform);
    void AddBodyGroup(Body& body);
    void AddModelGroup(Model& model);
    void AddGravityZoneGroup(GravityZoneGenerator& zone);
    void AddLightGroup(Light& light);
    void AddSpriteGroup(Sprite& sprite);
    // Collapses a group of the object bar.
    void CloseObjectGroup(const char* group);

    bool savedStepMode_ = false;
    bool savedDebugDraw_ = false;
    bool savedHoldCameras_ = false;
    std::string levelFile_ = kNoLevelFile;
    Handle<GameObject> selected_;
    bool savedPassable_ = false;
    int32_t selectedIndex_ = 0;
    bool isOpen_ = false;
    bool followTarget_ = false;
    std::vector<InstanceEntry> entries_;
    std::vector<std::string> assets_;
    int32_t selectedAsset_ = 0;
    TweakBar* levelBar_ = nullptr;
    TweakBar* objectBar_ = nullptr;
    float highlightFrom_[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float highlightTo_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float highlightPhase_ = 0.0f;
};

}  // namespace Vantorin
