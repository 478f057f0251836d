#include "flow/GameLogic.h"

#include <algorithm>
#include <limits>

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
#include "world/Planet.h"
#include "world/Region.h"
#include "world/RegionGeometry.h"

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
        factory->AddCreator<Region>();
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
GameLogic::~GameLogic() = default;

void GameLogic::Update() {
    UpdateObjects();
    states_.UpdateTop();
    states_.RunRequests();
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

void GameLogic::ClearLevelRegistries() {
    regions_.clear();
    planets_.clear();
}

}  // namespace Vantorin
