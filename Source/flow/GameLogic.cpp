#include "flow/GameLogic.h"

#include "combat/AnnouncerList.h"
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
#include "core/Events.h"
#include "core/Factory.h"
#include "core/FilePath.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/StateMachine.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "core/TweakBar.h"
#include "flow/AnimatedPopup.h"
#include "flow/GameState.h"
#include "flow/MainLevel1.h"
#include "flow/Slider.h"
#include "physics/Body.h"
#include "physics/CollisionList.h"
#include "rendering/Model.h"
#include "rendering/SpaceDust.h"
#include "rendering/Spotlight.h"
#include "rendering/Sprite.h"
#include "rendering/TV.h"
#include "rendering/Text.h"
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
    }

    WorldRegistry::SetCurrent(&world_);
    CombatRegistry::SetCurrent(&combat_);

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

void GameLogic::CreateMatchEvents() {
    if (VANTORIN_FAILED(!Events::Exists(), "Match rules need the events system.")) return;
    Events* events = Events::Instance();
    matchEvents_.push_back(
        events->Create([this] { return combat_.GetTeam(0).score_ >= scoreLimit_; },
                       [this] { StartWin(); }, false, true, false));
    matchEvents_.push_back(events->Create(
        [this] {
            return combat_.GetTeam(1).score_ >= scoreLimit_ ||
                   combat_.GetTeam(2).score_ >= scoreLimit_;
        },
        [this] {
            // Restart the level being played.
            if (GameState* top = GetTopState()) RequestChangeState(top);
        },
        false, true, false));
}

void GameLogic::EnableMatchEvents() {
    for (const Handle<Event>& rule : matchEvents_)
        if (Event* event = rule.Get()) event->Disable();
    if (!matchEvents_.empty())
        if (Event* win = matchEvents_.front().Get()) win->Enable();
}

std::string GameLogic::WinText(const Handle<GameObject>& leader, int team) {
    if (GameObject* object = leader.Get())
        return FilePath(object->GetArchetypeFile()).name_ + " Wins!";
    return "Team " + std::to_string(team) + " Wins!";
}

void GameLogic::StartWin() {
    Factory* factory = Factory::Exists() ? Factory::Instance() : nullptr;
    if (factory != nullptr) {
        GameObject* announcement = factory->CreateObject("Objects/TestText.kvd").Get();
        Text* text =
            announcement ? dynamic_cast<Text*>(announcement->GetComponent("Text")) : nullptr;
        VANTORIN_ASSERT(AssertError, text == nullptr, "\"Objects/TestText.kvd\" has no Text.");
        // A leader who has left (the object destroyed) still gets the win,
        // in the team's name.
        VANTORIN_ASSERT(AssertWarning, !combat_.GetTeam(0).leader_.IsValid(),
                        "The winning team's leader is gone; the team is named instead.");
        if (text != nullptr) {
            text->size_ = 25.0f;
            text->SetText(WinText(combat_.GetTeam(0).leader_, 0));
        }
    }
    Events* events = Events::Instance();
    const Handle<Event> fade =
        events->Create([] { return true; }, [this] { FadeStep(); }, false, false, false);
    winEvents_.push_back(fade);
    winEvents_.push_back(Timer::CallAfter(kFadeEnd, false, [fade] {
        if (Event* event = fade.Get()) event->Destroy();
    }));
    winEvents_.push_back(Timer::CallAfter(kMenuDelay, false, [this] {
        if (VANTORIN_FAILED(mainMenu_ == nullptr, "No main menu to return to after the win."))
            return;
        RequestChangeState(mainMenu_);
    }));
}

void GameLogic::FadeStep() {
    if (!fadeSprite_.IsValid() && Factory::Exists())
        fadeSprite_ = Factory::Instance()->CreateObject("Objects/BlackSprite.kvd");
    GameObject* object = fadeSprite_.Get();
    Sprite* sprite = object ? dynamic_cast<Sprite*>(object->GetComponent("Sprite")) : nullptr;
    if (sprite == nullptr) return;
    float& alpha = sprite->color_.w;
    if (alpha < 1.0f)
        IncreaseTowards(&alpha, 1.0f, 0.3f);
    else if (alpha > 1.0f)
        DecreaseTowards(&alpha, 1.0f, 0.3f);
}

void GameLogic::ClearLevelRegistries() {
    if (Events::Exists()) {
        for (const Handle<Event>& rule : matchEvents_)
            if (rule.IsValid()) Events::Instance()->Remove(rule);
        for (const Handle<Event>& step : winEvents_)
            if (step.IsValid()) Events::Instance()->Remove(step);
    }
    matchEvents_.clear();
    winEvents_.clear();
    combat_.ClearLevel();
    world_.ClearLevel();
    ClearPopups();
}

void GameLogic::AddToPlayerHud(Handle<GameObject> object) {
    Player* player = GetFirstPlayer();
    VANTORIN_FAIL_RETURN(player == nullptr, "No player to hand object %u to.", object.GetId());
    GameObject* owner = player->GetOwner();
    PlayerHud* hud = owner ? owner->GetComponent<PlayerHud>() : nullptr;
    VANTORIN_FAIL_RETURN(hud == nullptr, "The first player has no PlayerHud to hand object %u to.",
                         object.GetId());
    hud->AddItem(object);
    GameObject* target = object.Get();
    VANTORIN_FAIL_RETURN(target == nullptr, "Cannot dereference handle, invalid data.");
    if (Model* model = dynamic_cast<Model*>(target->GetComponent("Model"))) model->size_ *= 0.5f;
}

}  // namespace Vantorin
