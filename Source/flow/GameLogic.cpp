#include "flow/GameLogic.h"

#include "combat/CombatComponents.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "combat/Selector.h"
#include "core/Assert.h"
#include "core/Core.h"
#include "core/CoreComponents.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/TweakBar.h"
#include "flow/AnimatedPopup.h"
#include "flow/FlowComponents.h"
#include "flow/GameState.h"
#include "flow/Introduction.h"
#include "flow/LevelEditor.h"
#include "flow/MainLevel1.h"
#include "flow/MainMenu.h"
#include "flow/PauseMenu.h"
#include "physics/PhysicsComponents.h"
#include "physics/PhysicsWorld.h"
#include "rendering/RenderingComponents.h"
#include "world/WorldComponents.h"

namespace Vantorin {

GameLogic::GameLogic() {
    // Each layer registers what it owns, from the bottom up; the systems
    // register their own kinds. The factory keeps its creators by name, so
    // nothing rests on the order across layers.
    if (Factory* factory = Singleton<Factory>::Instance()) {
        RegisterCoreComponents(*factory);
        RegisterPhysicsComponents(*factory);
        RegisterRenderingComponents(*factory);
        RegisterWorldComponents(*factory);
        RegisterCombatComponents(*factory);
        RegisterFlowComponents(*factory);
    }

    WorldRegistry::SetCurrent(&world_);
    CombatRegistry::SetCurrent(&combat_);
    EconomyRegistry::SetCurrent(&economy_);
    TransportRegistry::SetCurrent(&transport_);
    AlienMind::SetCurrent(&alienMind_);
    FillEconomyCalls();
    combat_.togglePause_ = [this] { GetPauseMenu().TogglePause(); };
    matchRules_.SetMainMenu([this] { return &GetMainMenu(); });

#if VANTORIN_DEVELOPMENT
    if (TweakBar* bar = TweakBar::GetMainBar()) {
        bar->SetGroup("LOGIC");
        bar->AddVar(TweakBar::ReadWrite, "Zoom Influence", TW_TYPE_FLOAT, &zoomInfluence_,
                    "precision=1 step=0.1 min=1.0 max=5.0");
        bar->SetGroup("LOGIC");
        bar->CloseGroup();
    }
#endif
}

// The states belong to their owners: none is freed or unloaded here.
GameLogic::~GameLogic() {
    levelEditor_.reset();
    // The level's grid clears the view circles' cells as it goes.
    mainLevel1_.reset();
    pauseMenu_.reset();
    mainMenu_.reset();
    introduction_.reset();
    ClearPopups();
    // Competitors still alive (objects outliving game logic) leave the
    // combat registry's list as it goes rather than keep links into it.
}

void GameLogic::Update() {
    UpdateObjects();
    states_.UpdateTop();
    states_.RunRequests();
    UpdatePopups(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
    // The editor's bars are drawn while a state over it holds its Update,
    // so its object bar is checked against its selection here as well. The
    // factory deletes objects after the drawing: this check comes between
    // a deletion and the next drawing.
    if (LevelEditor::Exists()) LevelEditor::Instance()->CheckSelection();
}

MainLevel1& GameLogic::GetMainLevel1() {
    if (mainLevel1_ == nullptr && MainLevel1::Exists()) return *MainLevel1::Instance();
    if (mainLevel1_ == nullptr) mainLevel1_ = std::make_unique<MainLevel1>();
    return *mainLevel1_;
}

Introduction& GameLogic::GetIntroduction() {
    if (introduction_ == nullptr) introduction_ = std::make_unique<Introduction>();
    return *introduction_;
}

MainMenu& GameLogic::GetMainMenu() {
    if (mainMenu_ == nullptr && MainMenu::Exists()) return *MainMenu::Instance();
    if (mainMenu_ == nullptr) mainMenu_ = std::make_unique<MainMenu>();
    return *mainMenu_;
}

PauseMenu& GameLogic::GetPauseMenu() {
    if (pauseMenu_ == nullptr && PauseMenu::Exists()) return *PauseMenu::Instance();
    if (pauseMenu_ == nullptr) pauseMenu_ = std::make_unique<PauseMenu>();
    return *pauseMenu_;
}

LevelEditor& GameLogic::GetLevelEditor() {
    if (levelEditor_ == nullptr && LevelEditor::Exists()) return *LevelEditor::Instance();
    if (levelEditor_ == nullptr) levelEditor_ = std::make_unique<LevelEditor>();
    return *levelEditor_;
}

void GameLogic::SetPaused(bool paused) {
    if (PhysicsWorld::Exists() && paused != combat_.IsPaused()) {
        const uint32_t last = paused && Factory::Exists() ? Factory::Instance()->GetLastId() : 0;
        PhysicsWorld::Instance()->HoldObjectsUpTo(last);
    }
    combat_.SetPaused(paused);
}

void GameLogic::UpdateObjects() {
    Factory* factory = Singleton<Factory>::Instance();
    if (!factory) return;
    // Only the objects with something to update, in id order. Updates create
    // and destroy objects and change what others update: objects made during
    // the walk wait for the next frame, and when the list changes the walk
    // goes on after the last id it visited.
    const uint32_t last = factory->GetLastId();
    const std::vector<GameObject*>& objects = factory->GetUpdatedObjects();
    uint64_t revision = factory->GetUpdatedRevision();
    for (size_t i = 0; i < objects.size() && objects[i]->GetId() <= last;) {
        GameObject* object = objects[i];
        // The objects ahead start loading what their updates read first, a
        // stage an object (objects lie scattered over memory: without this
        // the walk waits for each one in turn once the world outgrows the
        // caches).
        if (i + 4 < objects.size()) objects[i + 4]->PrefetchFields();
        if (i + 3 < objects.size()) objects[i + 3]->PrefetchUpdateList();
        if (i + 2 < objects.size()) objects[i + 2]->PrefetchUpdated();
        if (i + 1 < objects.size()) objects[i + 1]->PrefetchUpdatedParts();
        const uint32_t id = object->GetId();
        object->Update();
        if (revision == factory->GetUpdatedRevision()) {
            ++i;
            continue;
        }
        revision = factory->GetUpdatedRevision();
        i = factory->FirstUpdatedAfter(id);
    }
}

void GameLogic::AddPopup(AnimatedPopup* popup) {
    if (popup != nullptr) popups_.push_back(popup);
}

void GameLogic::UpdatePopups(float dt) {
    // A pop-up's deletion only queues its object's destruction, so nothing
    // here can add or remove other pop-ups.
    size_t kept = 0;
    for (AnimatedPopup* popup : popups_) {
        popup->Update(dt);
        if (popup->IsFinished())
            delete popup;
        else
            popups_[kept++] = popup;
    }
    popups_.resize(kept);
}

void GameLogic::ClearPopups() {
    std::vector<AnimatedPopup*> popups;
    popups.swap(popups_);
    for (AnimatedPopup* popup : popups) delete popup;
}

void GameLogic::FillEconomyCalls() {
    EconomyRegistry::Calls& calls = economy_.GetCalls();
    // The clicks of a paused match are the pause menu's: a resource carried
    // into the pause is neither let go nor put down by them.
    calls.firstController = [this] {
        return combat_.IsPaused() ? nullptr : combat_.GetFirstPlayerController();
    };
    calls.isCursor = [](GameObject& object) { return object.GetComponent<Selector>() != nullptr; };
    calls.selection = [](GameObject& cursor) {
        const Selector* selector = cursor.GetComponent<Selector>();
        return selector != nullptr ? selector->selected_ : Handle<GameObject>();
    };
    calls.clearSelection = [](GameObject& cursor) {
        if (Selector* selector = cursor.GetComponent<Selector>()) selector->ClearSelection();
    };
    calls.addToHud = [this](Handle<GameObject> object) { combat_.AddToPlayerHud(object); };
    calls.removeFromHud = [this](uint32_t objectId) {
        Player* player = combat_.GetFirstPlayer();
        GameObject* owner = player != nullptr ? player->GetOwner() : nullptr;
        if (PlayerHud* hud = owner != nullptr ? owner->GetComponent<PlayerHud>() : nullptr)
            hud->RemoveItem(objectId);
    };
}

void GameLogic::ClearLevelRegistries() {
    matchRules_.Clear();
    combat_.ClearLevel();
    world_.ClearLevel();
    economy_.ClearLevel();
    transport_.ClearLevel();
    alienMind_.ClearLevel();
    ClearPopups();
}

}  // namespace Vantorin
