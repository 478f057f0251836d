#include "world/WorldRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/Assert.h"
#include "core/Transform.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/RegionGeometry.h"
#include "world/ViewCircle.h"

namespace Vantorin {

namespace {

WorldRegistry* currentWorld = nullptr;

bool SameCircle(const Circle& a, const Circle& b) {
    return a.x == b.x && a.y == b.y && a.radius == b.radius;
}

}  // namespace

WorldRegistry::WorldRegistry() {
    for (PlanetType type : {REGULAR, SAND, ICE, ABANDONED}) planetTypes_.Add(type);
    const float planetWeights[] = {0.6f, 0.1f, 0.1f, 0.2f};
    planetTypes_.SetWeights(planetWeights);
}

WorldRegistry::~WorldRegistry() {
    if (currentWorld == this) currentWorld = nullptr;
}

WorldRegistry* WorldRegistry::Current() {
    return currentWorld;
}

void WorldRegistry::SetCurrent(WorldRegistry* registry) {
    currentWorld = registry;
}

void WorldRegistry::AddPlanet(Planet* planet) {
    planets_[planet->GetId()] = planet;
}

void WorldRegistry::RemovePlanet(Planet* planet) {
    auto found = planets_.find(planet->GetId());
    if (found != planets_.end() && found->second == planet) planets_.erase(found);
}

Planet* WorldRegistry::FindPlanet(int id) const {
    auto found = planets_.find(id);
    return found != planets_.end() ? found->second : nullptr;
}

// Rebuilding every pair at each registration costs the square of the
// regions each time, the cube over a long game of world generation. While
// no region has moved or changed size since the links were made, the new
// region's links alone give the same maps: a rebuild adds each region's
// links in region order and equal distances keep their order of insertion,
// so the newcomer, last in the list, goes after every equal distance.
void WorldRegistry::AddRegion(Region* region) {
    const bool unchanged = LinkedCirclesCurrent();
    regions_.push_back(region);
    if (!unchanged) {
        ComputeRegionDistances();
        return;
    }
    const Circle added = CircleOf(*region);
    region->GetNeighbours().clear();
    largestRadius_ = std::max(largestRadius_, added.radius);
    for (size_t i = 0; i + 1 < regions_.size(); ++i) {
        const Circle other = linkedCircles_[i];
        const float gap = CircleGap(other, added);
        smallestGap_ = std::min(smallestGap_, gap);
        regions_[i]->GetNeighbours().emplace(gap, RegionTarget{region, FacingPoint(other, added)});
        region->GetNeighbours().emplace(gap, RegionTarget{regions_[i], FacingPoint(added, other)});
    }
    linkedCircles_.push_back(added);
}

void WorldRegistry::RemoveRegion(Region* region) {
    for (size_t i = regions_.size(); i-- > 0;)
        if (regions_[i] == region) {
            regions_.erase(regions_.begin() + std::ptrdiff_t(i));
            if (i < linkedCircles_.size())
                linkedCircles_.erase(linkedCircles_.begin() + std::ptrdiff_t(i));
        }
    boundsLoosened_ = true;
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

bool WorldRegistry::ListsRegion(const Region* region) const {
    return std::find(regions_.begin(), regions_.end(), region) != regions_.end();
}

bool WorldRegistry::LinkedCirclesCurrent() const {
    if (linkedCircles_.size() != regions_.size()) return false;
    for (size_t i = 0; i < regions_.size(); ++i)
        if (!SameCircle(CircleOf(*regions_[i]), linkedCircles_[i])) return false;
    return true;
}

// Asked before every route between regions (an alien ship's each move), so
// a rebuild that would make the same links again is left out: while no
// region has moved or changed size since the links were made, they are the
// rebuild's (see AddRegion), and so are the bounds unless a removal
// loosened them.
void WorldRegistry::ComputeRegionDistances() {
    if (!boundsLoosened_ && LinkedCirclesCurrent()) return;
    boundsLoosened_ = false;
    linkedCircles_.clear();
    smallestGap_ = std::numeric_limits<float>::infinity();
    largestRadius_ = 0.0f;
    for (Region* region : regions_) {
        region->GetNeighbours().clear();
        linkedCircles_.push_back(CircleOf(*region));
        largestRadius_ = std::max(largestRadius_, linkedCircles_.back().radius);
    }
    for (size_t i = 0; i < regions_.size(); ++i) {
        const Circle a = linkedCircles_[i];
        for (size_t j = i + 1; j < regions_.size(); ++j) {
            const Circle b = linkedCircles_[j];
            const float gap = CircleGap(a, b);
            smallestGap_ = std::min(smallestGap_, gap);
            regions_[i]->GetNeighbours().emplace(gap, RegionTarget{regions_[j], FacingPoint(a, b)});
            regions_[j]->GetNeighbours().emplace(gap, RegionTarget{regions_[i], FacingPoint(b, a)});
        }
    }
}

Region* WorldRegistry::FindNearestRegion(const Vector3& position) const {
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

namespace {

// True when CircleGap(a, b) is certainly above `best`, found without its
// trigonometry: the facing points lie on the line of the centres, so the gap
// is | d - ra - rb | for centres d apart, and the margin is far more than
// rounding makes of either computation at these magnitudes.
bool GapSurelyAbove(const Circle& a, const Circle& b, float best) {
    if (!(best < std::numeric_limits<float>::infinity())) return false;
    const double dx = double(b.x) - double(a.x);
    const double dy = double(b.y) - double(a.y);
    const double reach = double(a.radius) + double(b.radius);
    const double margin = 1e-3 + 1e-4 * (std::fabs(double(a.x)) + std::fabs(double(a.y)) +
                                         std::fabs(double(b.x)) + std::fabs(double(b.y)) +
                                         std::fabs(double(a.radius)) + std::fabs(double(b.radius)));
    const double limit = double(best) + margin;
    const double squared = dx * dx + dy * dy;
    const double beyond = reach + limit;
    if (beyond >= 0.0 && squared > beyond * beyond) return true;
    const double within = reach - limit;
    return within > 0.0 && squared < within * within;
}

}  // namespace

// Called for every cell that may hold a new planet, so a long exploration
// asks it often with many regions: a region whose gap surely cannot beat the
// best so far is passed over without its gap, which leaves the result as the
// full computation gives it.
float WorldRegistry::DistanceToNearestRegion(const Vector3& position, float radius) const {
    const Circle probe{position.x, position.y, radius};
    float best = std::numeric_limits<float>::infinity();
    for (Region* region : regions_) {
        const Circle circle = CircleOf(*region);
        if (GapSurelyAbove(probe, circle, best)) continue;
        best = std::min(best, CircleGap(probe, circle));
    }
    return best;
}

void WorldRegistry::AddViewCircle(ViewCircle* circle) {
    viewCircles_.push_back(circle);
}

void WorldRegistry::RemoveViewCircle(ViewCircle* circle) {
    auto found = std::find(viewCircles_.begin(), viewCircles_.end(), circle);
    VANTORIN_FAIL_RETURN(found == viewCircles_.end(),
                         "ViewCircle \"%s\" not found when trying to remove it from list.",
                         circle != nullptr ? circle->GetDataFile().c_str() : "");
    viewCircles_.erase(found);
}

void WorldRegistry::ForgetViewCircleCells() {
    for (ViewCircle* circle : viewCircles_) circle->cell_ = nullptr;
}

void WorldRegistry::ClearLevel() {
    regions_.clear();
    linkedCircles_.clear();
    boundsLoosened_ = false;
    smallestGap_ = std::numeric_limits<float>::infinity();
    largestRadius_ = 0.0f;
    planets_.clear();
    spawnPoints_.Clear();
}

}  // namespace Vantorin
