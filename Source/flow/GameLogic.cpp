#include "flow/GameLogic.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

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
#include "world/RegionGeometry.h"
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

    for (PlanetType type : {REGULAR, SAND, ICE, ABANDONED}) planetTypes_.Add(type);
    const float planetWeights[] = {0.6f, 0.1f, 0.1f, 0.2f};
    planetTypes_.SetWeights(planetWeights);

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
    // Competitors still alive (objects outliving game logic) leave the list
    // rather than keep links into it.
    competitors_.Clear();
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

void GameLogic::AddPlanet(Planet* planet) {
    planets_[planet->GetId()] = planet;
}

void GameLogic::RemovePlanet(Planet* planet) {
    auto found = planets_.find(planet->GetId());
    if (found != planets_.end() && found->second == planet) planets_.erase(found);
}

Planet* GameLogic::FindPlanet(int id) const {
    auto found = planets_.find(id);
    return found != planets_.end() ? found->second : nullptr;
}

namespace {

bool SameCircle(const Circle& a, const Circle& b) {
    return a.x == b.x && a.y == b.y && a.radius == b.radius;
}

}  // namespace

// Rebuilding every pair at each registration costs the square of the
// regions each time, the cube over a long game of world generation. While
// no region has moved or changed size since the links were made, the new
// region's links alone give the same maps: a rebuild adds each region's
// links in region order and equal distances keep their order of insertion,
// so the newcomer, last in the list, goes after every equal distance.
void GameLogic::AddRegion(Region* region) {
    bool unchanged = linkedCircles_.size() == regions_.size();
    for (size_t i = 0; unchanged && i < regions_.size(); ++i)
        unchanged = SameCircle(CircleOf(*regions_[i]), linkedCircles_[i]);
    regions_.push_back(region);
    if (!unchanged) {
        ComputeRegionDistances();
        return;
    }
    const Circle added = CircleOf(*region);
    region->GetNeighbours().clear();
    for (size_t i = 0; i + 1 < regions_.size(); ++i) {
        const Circle other = linkedCircles_[i];
        const float gap = CircleGap(other, added);
        regions_[i]->GetNeighbours().emplace(gap, RegionTarget{region, FacingPoint(other, added)});
        region->GetNeighbours().emplace(gap, RegionTarget{regions_[i], FacingPoint(added, other)});
    }
    linkedCircles_.push_back(added);
}

void GameLogic::RemoveRegion(Region* region) {
    for (size_t i = regions_.size(); i-- > 0;)
        if (regions_[i] == region) {
            regions_.erase(regions_.begin() + std::ptrdiff_t(i));
            if (i < linkedCircles_.size())
                linkedCircles_.erase(linkedCircles_.begin() + std::ptrdiff_t(i));
        }
    // Each of the others finds its link to the region under the gap of the
    // region's own link to it, instead of a walk over every map: removing
    // every region, as the level's end does, stays near the square of their
    // number rather than its cube.
    std::unordered_map<const Region*, float> gaps;
    for (const RegionLink& link : region->GetNeighbours())
        gaps.emplace(link.second.region, link.first);
    for (Region* other : regions_) {
        auto gap = gaps.find(other);
        other->RemoveLinksTo(region, gap != gaps.end() ? &gap->second : nullptr);
    }
}

void GameLogic::ComputeRegionDistances() {
    linkedCircles_.clear();
    for (Region* region : regions_) {
        region->GetNeighbours().clear();
        linkedCircles_.push_back(CircleOf(*region));
    }
    for (size_t i = 0; i < regions_.size(); ++i) {
        const Circle a = linkedCircles_[i];
        for (size_t j = i + 1; j < regions_.size(); ++j) {
            const Circle b = linkedCircles_[j];
            const float gap = CircleGap(a, b);
            regions_[i]->GetNeighbours().emplace(gap, RegionTarget{regions_[j], FacingPoint(a, b)});
            regions_[j]->GetNeighbours().emplace(gap, RegionTarget{regions_[i], FacingPoint(b, a)});
        }
    }
}

Region* GameLogic::FindNearestRegion(const Vector3& position) const {
    if (VANTORIN_FAILED(regions_.empty(), "There is no region to be near to.")) return nullptr;
    Region* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (Region* region : regions_) {
        const Transform* transform = region->GetTransform();
        const Vector3 centre = transform != nullptr ? transform->position_ : Vector3();
        const Vector3 offset = centre - position;
        const float squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (nearest == nullptr || squared < best) {
            nearest = region;
            best = squared;
        }
    }
    return nearest;
}

float GameLogic::DistanceToNearestRegion(const Vector3& position, float radius) const {
    const Circle probe{position.x, position.y, radius};
    float best = std::numeric_limits<float>::infinity();
    for (Region* region : regions_) best = std::min(best, CircleGap(probe, CircleOf(*region)));
    return best;
}

void GameLogic::AddPlayer(Player* player) {
    players_.push_back(player);
}

void GameLogic::RemovePlayer(Player* player) {
    auto found = std::find(players_.begin(), players_.end(), player);
    VANTORIN_FAIL_RETURN(found == players_.end(),
                         "Player \"%s\" not found when trying to remove it from list.",
                         player ? player->GetDataFile().c_str() : "");
    players_.erase(found);
}

void GameLogic::AddCompetitor(Competitor* competitor) {
    competitors_.PushBack(competitor);
    VANTORIN_FAIL_RETURN(competitor->team_ < 0 || competitor->team_ >= kTeamCount,
                         "Competitor \"%s\" has team %d; teams are 0 to 2.",
                         competitor->GetDataFile().c_str(), competitor->team_);
    teams_[competitor->team_].members_.push_back(competitor);
}

void GameLogic::RemoveCompetitor(Competitor* competitor) {
    if (competitor->GetList() == &competitors_) competitors_.Remove(competitor);
    // A competitor with a team number out of range never joined a team.
    if (competitor->team_ < 0 || competitor->team_ >= kTeamCount) return;
    std::vector<Competitor*>& members = teams_[competitor->team_].members_;
    auto found = std::find(members.begin(), members.end(), competitor);
    VANTORIN_FAIL_RETURN(found == members.end(),
                         "Competitor \"%s\" not found in its own team list.",
                         competitor->GetDataFile().c_str());
    members.erase(found);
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
    matchEvents_.push_back(events->Create([this] { return teams_[0].score_ >= scoreLimit_; },
                                          [this] { StartWin(); }, false, true, false));
    matchEvents_.push_back(events->Create(
        [this] { return teams_[1].score_ >= scoreLimit_ || teams_[2].score_ >= scoreLimit_; },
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
        VANTORIN_ASSERT(AssertWarning, !teams_[0].leader_.IsValid(),
                        "The winning team's leader is gone; the team is named instead.");
        if (text != nullptr) {
            text->size_ = 25.0f;
            text->SetText(WinText(teams_[0].leader_, 0));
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
    competitors_.Clear();
    players_.clear();
    regions_.clear();
    linkedCircles_.clear();
    planets_.clear();
    spawnPoints_.Clear();
    ClearPopups();
    for (Team& team : teams_) {
        team.score_ = 0;
        team.deaths_ = 0;
        team.members_.clear();
    }
}

Controller* GameLogic::GetFirstPlayerController() const {
    Player* player = GetFirstPlayer();
    return player != nullptr ? player->GetController() : nullptr;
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
