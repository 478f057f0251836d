#include "flow/GameLogic.h"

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
        factory->AddCreator("SpaceDust", new ComponentTypeCreator<SpaceDust>);
        factory->AddCreator("CollisionList", new ComponentTypeCreator<CollisionList>);
        // A second body, for the objects that are clicked on.
        factory->AddCreator("ClickBody", new ComponentTypeCreator<Body>);
        factory->AddCreator("Spotlight", new ComponentTypeCreator<Spotlight>);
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
    if (GameState* top = GetTopState()) top->Update();
    RunCommands();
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

void GameLogic::RunCommands() {
    // Commands a command appends run in this pass as well.
    while (!commands_.empty()) {
        Command command = std::move(commands_.front());
        commands_.pop_front();
        command();
    }
}

void GameLogic::PushState(GameState* state) {
    VANTORIN_ASSERT(AssertError, state == nullptr, "Cannot push a state that does not exist.");
    if (!state) return;
    states_.push_back(state);
    state->Load();
    state->Initialize();
}

void GameLogic::PopState() {
    GameState* top = GetTopState();
    VANTORIN_ASSERT(AssertError, top == nullptr, "Cannot pop a state: the state stack is empty.");
    if (!top) return;
    top->Free();
    top->Unload();
    states_.pop_back();
}

void GameLogic::ChangeState(GameState* state) {
    VANTORIN_ASSERT(AssertError, state == nullptr, "Cannot change to a state that does not exist.");
    if (!state) return;
    GameState* top = GetTopState();
    if (top == state) {
        // A restart: it keeps what its Load read.
        top->Free();
        top->Initialize();
        return;
    }
    if (top) PopState();
    PushState(state);
}

void GameLogic::RequestPushState(GameState* state) {
    commands_.push_back([this, state] { PushState(state); });
}

void GameLogic::RequestPopState() {
    commands_.push_back([this] { PopState(); });
}

void GameLogic::RequestChangeState(GameState* state) {
    commands_.push_back([this, state] { ChangeState(state); });
}

}  // namespace Vantorin
