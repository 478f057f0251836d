#include "flow/GameLogic.h"

#include <algorithm>

#include "combat/Followable.h"
#include "combat/Health.h"
#include "combat/Selector.h"
#include "core/Assert.h"
#include "core/ComponentCreator.h"
#include "core/Connector.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "core/TweakBar.h"
#include "flow/GameState.h"
#include "physics/Body.h"
#include "physics/CollisionList.h"
#include "rendering/SpaceDust.h"
#include "rendering/Spotlight.h"
#include "rendering/TV.h"
#include "world/SpawnPoint.h"
#include "world/ViewCircle.h"

namespace Vantorin {

GameLogic::GameLogic() {
    // The components of the program that game logic registers, in their
    // order; the systems register their own kinds.
    Factory* factory = Singleton<Factory>::Instance();
    if (factory) {
        factory->AddCreator("Transform", new ComponentTypeCreator<Transform>);
        factory->AddCreator("Connector", new ComponentTypeCreator<Connector>);
        factory->AddCreator("StateMachine", new ComponentTypeCreator<StateMachine>);
        factory->AddCreator("ShootingStateMachine", new ComponentTypeCreator<StateMachine>);
        factory->AddCreator("TV", new ComponentTypeCreator<TV>);
        factory->AddCreator("Spotlight", new ComponentTypeCreator<Spotlight>);
        factory->AddCreator<SpawnPoint>();
        factory->AddCreator<Health>();
        factory->AddCreator("SpaceDust", new ComponentTypeCreator<SpaceDust>);
        factory->AddCreator("CollisionList", new ComponentTypeCreator<CollisionList>);
        factory->AddCreator<Selector>();
        // A second body, for the objects that are clicked on.
        factory->AddCreator("ClickBody", new ComponentTypeCreator<Body>);
        factory->AddCreator<Followable>();
        factory->AddCreator<ViewCircle>();
    }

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
GameLogic::~GameLogic() = default;

void GameLogic::Update() {
    UpdateObjects();
    states_.UpdateTop();
    states_.RunRequests();
}

void GameLogic::AddViewCircle(ViewCircle* circle) {
    viewCircles_.push_back(circle);
}

void GameLogic::RemoveViewCircle(ViewCircle* circle) {
    auto found = std::find(viewCircles_.begin(), viewCircles_.end(), circle);
    if (found == viewCircles_.end()) {
        VANTORIN_ASSERT(AssertError, true,
                        "ViewCircle \"%s\" not found when trying to remove it from list.",
                        circle != nullptr ? circle->GetDataFile().c_str() : "");
        return;
    }
    viewCircles_.erase(found);
}

void GameLogic::ForgetViewCircleCells() {
    for (ViewCircle* circle : viewCircles_) circle->cell_ = nullptr;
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

}  // namespace Vantorin
