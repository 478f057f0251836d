/*
 * Ties a planet's object into the region graph: Initialize caches its sibling components and joins
 * the registry, and the destructor leaves it. Links sit in two maps ordered by distance, so
 * finding one region by pointer means walking a map unless its key is known. The free functions at
 * the end read a region's position, radius and id, and accept a null region.
 */
#include "world/Region.h"

#include "core/CachedComponent.h"
#include "core/Connector.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "rendering/Model.h"
#include "world/Planet.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

namespace {

void EraseLinksTo(RegionLinkMap& links, const Region* other) {
    for (auto it = links.begin(); it != links.end();)
        it = it->second.region == other ? links.erase(it) : std::next(it);
}

}  // namespace

// Leaves the registry it joined, which need not be the current one by now.
Region::~Region() {
    if (WorldRegistry* world = world_.Get()) world->RemoveRegion(this);
}

void Region::Initialize() {
    if (initialized_) return;
    if (owner_ != nullptr) {
        transform_ = owner_->GetComponent<Transform>();
        connector_ = owner_->GetComponent<Connector>();
        body_ = owner_->GetComponent<Body>();
        planet_ = owner_->GetComponent<Planet>();
    }
    // Registration follows the lookups because the registry adds this region's links as it
    // registers, and their gaps depend on its centre and radius.
    if (WorldRegistry* world = WorldRegistry::Current()) {
        world->AddRegion(this);
        world_.Join(world);
    }
    // Whatever the planet carries sits just above its surface.
    if (connector_ != nullptr && !connector_->GetOwned().empty()) {
        const Model* model = owner_->GetComponent<Model>();
        const float height = model != nullptr ? model->size_.y : 0.0f;
        // A model 12 high puts the offset at 17; without a model it is 5.
        connector_->GetOwned().front().offset_.position_.y = height + 5.0f;
    }
    initialized_ = true;
}

Vector3 Region::FindConnection(const Region* other) {
    if (WorldRegistry* world = world_.Get()) world->ComputeRegionDistances();
    for (const RegionLink& link : neighbours_)
        if (link.second.region == other) return link.second.point;
    return Vector3();
}

void Region::RemoveLinksTo(const Region* other, const float* gap) {
    bool found = false;
    if (gap != nullptr) {
        // Several regions can share one gap, so entries under the key are still compared by
        // pointer.
        auto [it, end] = neighbours_.equal_range(*gap);
        while (it != end)
            if (it->second.region == other) {
                it = neighbours_.erase(it);
                found = true;
            } else {
                ++it;
            }
    }
    if (!found) EraseLinksTo(neighbours_, other);
    // Pathways are keyed by centre distance, so the gap cannot find their entries.
    EraseLinksTo(pathways_, other);
}

Vector3 CentreOf(const Region* region) {
    return PositionOf(region != nullptr ? region->GetOwner() : nullptr);
}

Vector3 CentreOf(const Region* region, CachedComponent<Transform>& kept) {
    const Transform* transform = kept.Of(region != nullptr ? region->GetOwner() : nullptr);
    return transform != nullptr ? transform->position_ : Vector3();
}

float RadiusOf(const Region* region) {
    return ShapeRadius(region != nullptr ? region->GetBody() : nullptr);
}

uint32_t ObjectIdOf(const Region* region) {
    const GameObject* object = region != nullptr ? region->GetOwner() : nullptr;
    return object != nullptr ? object->GetId() : 0u;
}

}  // namespace Vantorin
