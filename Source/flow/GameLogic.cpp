#include "flow/GameLogic.h"

#include <algorithm>
#include <limits>

#include "combat/Competitor.h"
#include "combat/Followable.h"
#include "combat/Health.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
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
#include "rendering/Model.h"
#include "rendering/SpaceDust.h"
#include "rendering/Spotlight.h"
#include "rendering/TV.h"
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
        factory->AddCreator("Transform", new ComponentTypeCreator<Transform>);
        factory->AddCreator("Connector", new ComponentTypeCreator<Connector>);
        factory->AddCreator("StateMachine", new ComponentTypeCreator<StateMachine>);
        factory->AddCreator("ShootingStateMachine", new ComponentTypeCreator<StateMachine>);
        factory->AddCreator<Competitor>();
        factory->AddCreator("TV", new ComponentTypeCreator<TV>);
        factory->AddCreator("Spotlight", new ComponentTypeCreator<Spotlight>);
        factory->AddCreator<SpawnPoint>();
        factory->AddCreator<Health>();
        factory->AddCreator("SpaceDust", new ComponentTypeCreator<SpaceDust>);
        factory->AddCreator("CollisionList", new ComponentTypeCreator<CollisionList>);
        factory->AddCreator<Selector>();
        // A second body, for the objects that are clicked on.
        factory->AddCreator("ClickBody", new ComponentTypeCreator<Body>);
        factory->AddCreator<Region>();
        factory->AddCreator<Followable>();
        factory->AddCreator<PlayerHud>();
        factory->AddCreator<Player>();
        factory->AddCreator<ViewCircle>();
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
    // Competitors still alive (objects outliving game logic) leave the list
    // rather than keep links into it.
    competitors_.Clear();
}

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

void GameLogic::AddRegion(Region* region) {
    regions_.push_back(region);
    ComputeRegionDistances();
}

void GameLogic::RemoveRegion(Region* region) {
    regions_.erase(std::remove(regions_.begin(), regions_.end(), region), regions_.end());
    for (Region* other : regions_) other->RemoveLinksTo(region);
}

void GameLogic::ComputeRegionDistances() {
    for (Region* region : regions_) region->GetNeighbours().clear();
    for (size_t i = 0; i < regions_.size(); ++i) {
        const Circle a = CircleOf(*regions_[i]);
        for (size_t j = i + 1; j < regions_.size(); ++j) {
            const Circle b = CircleOf(*regions_[j]);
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

void GameLogic::ClearLevelRegistries() {
    competitors_.Clear();
    players_.clear();
    regions_.clear();
    planets_.clear();
    spawnPoints_.Clear();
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
