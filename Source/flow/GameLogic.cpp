#include "flow/GameLogic.h"

#include "combat/Competitor.h"
#include "combat/Followable.h"
#include "combat/Health.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "combat/Selector.h"
#include "core/Assert.h"
#include "core/ComponentCreator.h"
#include "core/Connector.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "core/TweakBar.h"
#include "flow/AnimatedPopup.h"
#include "flow/GameState.h"
#include "flow/MainLevel1.h"
#include "flow/Slider.h"
#include "physics/Body.h"
#include "physics/CollisionList.h"
#include "rendering/SpaceDust.h"
#include "rendering/Spotlight.h"
#include "rendering/TV.h"
#include "world/AnnouncerList.h"
#include "world/EconomyComponents.h"
#include "world/FloatingObject.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/SpawnPoint.h"
#include "world/ViewCircle.h"

namespace Vantorin {

GameLogic::GameLogic() {
    // The components of the program that game logic registers, in their
    // order; the systems register their own kinds.
    Factory* factory = Singleton<Factory>::Instance();
    if (factory) {
        factory->AddCreator<Transform>();
        factory->AddCreator<Connector>();
        factory->AddCreator<StateMachine>();
        factory->AddCreator("ShootingStateMachine", new ComponentTypeCreator<StateMachine>);
        factory->AddCreator<Competitor>();
        factory->AddCreator<TV>();
        factory->AddCreator<Spotlight>();
        factory->AddCreator<SpawnPoint>();
        factory->AddCreator<AnnouncerList>();
        factory->AddCreator<Health>();
        factory->AddCreator<SpaceDust>();
        factory->AddCreator<Slider>();
        factory->AddCreator<CollisionList>();
        factory->AddCreator<Selector>();
        // A second body, for the objects that are clicked on.
        factory->AddCreator("ClickBody", new ComponentTypeCreator<Body>);
        factory->AddCreator<Planet>();
        factory->AddCreator<Region>();
        factory->AddCreator<Followable>();
        factory->AddCreator<PlayerHud>();
        factory->AddCreator<Player>();
        factory->AddCreator<ViewCircle>();
        factory->AddCreator<FloatingObject>();
        RegisterEconomyComponents(*factory);
    }

    WorldRegistry::SetCurrent(&world_);
    CombatRegistry::SetCurrent(&combat_);
    EconomyRegistry::SetCurrent(&economy_);
    FillEconomyCalls();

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
    // The level's grid clears the view circles' cells as it goes.
    mainLevel1_.reset();
    ClearPopups();
    // Competitors still alive (objects outliving game logic) leave the
    // combat registry's list as it goes rather than keep links into it.
}

void GameLogic::Update() {
    UpdateObjects();
    states_.UpdateTop();
    states_.RunRequests();
    UpdatePopups(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

MainLevel1& GameLogic::GetMainLevel1() {
    if (mainLevel1_ == nullptr && MainLevel1::Exists()) return *MainLevel1::Instance();
    if (mainLevel1_ == nullptr) mainLevel1_ = std::make_unique<MainLevel1>();
    return *mainLevel1_;
}

void GameLogic::UpdateObjects() {
    Factory* factory = Singleton<Factory>::Instance();
    if (!factory) return;
    // Updates create and destroy objects: walk a copy of the ids, look each
    // one up again, and leave objects made during the walk for next frame.
    objectIds_.clear();
    for (const Factory::ObjectPair& pair : factory->GetObjects()) objectIds_.push_back(pair.first);
    for (uint32_t id : objectIds_) {
        if (GameObject* object = factory->Find(id)) object->Update();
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
    calls.firstController = [this] { return combat_.GetFirstPlayerController(); };
    calls.isCursor = [](GameObject& object) { return object.GetComponent<Selector>() != nullptr; };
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
    ClearPopups();
}

}  // namespace Vantorin
