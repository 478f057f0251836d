#pragma once

#include <limits>
#include <unordered_map>
#include <vector>

#include "core/RegistryLink.h"
#include "core/Vector3.h"
#include "world/Circle.h"
#include "world/PlanetType.h"
#include "world/SpawnPoints.h"
#include "world/WeightedTable.h"

namespace Vantorin {

class Planet;
class Region;
class ViewCircle;

// The game world's registries: the planets by number, the regions and their
// neighbour links, the view circles, the level's spawn points and the table
// of planet kinds. Plain data: it owns none of the components it lists, and
// any number of registries may exist (a test builds its own). Game logic owns
// the one the world's components register with, the current registry: they
// add themselves when they initialize and leave that same registry (kept in
// a RegistryLink) when they are destroyed, whichever is current by then;
// with no registry current they stay unlisted.
class WorldRegistry {
public:
    // Fills the planet kinds with their starting weights.
    WorldRegistry();
    // Stops being the current registry if it is.
    ~WorldRegistry();
    WorldRegistry(const WorldRegistry&) = delete;
    WorldRegistry& operator=(const WorldRegistry&) = delete;

    // The registry the world's components register with, or null.
    static WorldRegistry* Current();
    // Makes this the current registry (null: none is).
    static void SetCurrent(WorldRegistry* registry);

    // Planets by their number.
    void AddPlanet(Planet* planet);
    // Only the planet listed under its number leaves.
    void RemovePlanet(Planet* planet);
    // The live planet with that number, or null.
    Planet* FindPlanet(int id) const;
    const std::unordered_map<int, Planet*>& GetPlanets() const { return planets_; }

    // Appends the region and links it with every other (all regions' links
    // are rebuilt instead when one has moved since they were made).
    void AddRegion(Region* region);
    // Takes the region out of the list and out of every other region's links.
    void RemoveRegion(Region* region);
    const std::vector<Region*>& GetRegions() const { return regions_; }
    // Empties every region's neighbour links and links every pair again by
    // the gap between their rims (nothing to do while the links and bounds
    // are what that would make).
    void ComputeRegionDistances();
    // Whether the region is in the list.
    bool ListsRegion(const Region* region) const;
    // Bounds of the neighbour links for the route search's estimate: no link
    // is shorter than the smallest gap and no linked region wider than the
    // largest radius. They are set when links are made, and removing a
    // region only loosens them, so it leaves them (+infinity and 0 with no
    // link).
    float GetSmallestGap() const { return smallestGap_; }
    float GetLargestRadius() const { return largestRadius_; }
    // The region whose centre is nearest `position` (the first on ties); null,
    // with a report, when none is registered.
    Region* FindNearestRegion(const Vector3& position) const;
    // The smallest gap between the circle (position, radius) and a region's
    // circle, in x and y; +infinity when no region is registered.
    float DistanceToNearestRegion(const Vector3& position, float radius) const;

    // Shifted by every pick, never reset by ClearLevel.
    WeightedTable<PlanetType>& GetPlanetTypes() { return planetTypes_; }

    // Removing a circle not listed is reported.
    void AddViewCircle(ViewCircle* circle);
    void RemoveViewCircle(ViewCircle* circle);
    const std::vector<ViewCircle*>& GetViewCircles() const { return viewCircles_; }
    // Clears every circle's grid cell, before the grid deletes its cells.
    void ForgetViewCircleCells();

    SpawnPoints& GetSpawnPoints() { return spawnPoints_; }

    // What a level leaves behind: the regions, the planets and the spawn
    // points (the view circles leave with their objects, the planet kinds
    // stay).
    void ClearLevel();

private:
    friend class RegistryLink<WorldRegistry>;

    // Whether every listed region's circle is the one its links were made from.
    bool LinkedCirclesCurrent() const;

    std::unordered_map<int, Planet*> planets_;
    std::vector<Region*> regions_;
    // Each region's circle when its neighbour links were made, in the order
    // of regions_: a new region links only itself while none has changed.
    std::vector<Circle> linkedCircles_;
    float smallestGap_ = std::numeric_limits<float>::infinity();
    float largestRadius_ = 0.0f;
    // A region left since the last rebuild: the bounds may be looser than a
    // rebuild makes them.
    bool boundsLoosened_ = false;
    WeightedTable<PlanetType> planetTypes_;
    std::vector<ViewCircle*> viewCircles_;
    SpawnPoints spawnPoints_;
    // The links of every member that joined (the grid among them); emptied
    // when the registry goes, so none leaves a freed one.
    RegistryLink<WorldRegistry>::Members members_;
};

}  // namespace Vantorin
