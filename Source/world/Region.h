#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/RegistryLink.h"
#include "core/Vector3.h"
#include "world/RegionLink.h"

namespace Vantorin {

class Body;
template <class T>
class CachedComponent;
class Transform;
class Connector;
class Planet;
class Transform;
class WorldRegistry;

// The node through which path finding and the alien ships see a planet. It
// keeps two maps of links to other regions, both ordered by distance:
// - neighbours: every other registered region, keyed by the gap between the
//   two planets' surfaces, with the point of this planet's surface that faces
//   it (z 0). The world registry adds a region's links as it registers,
//   takes them out as it leaves, and empties and refills them all
//   (ComputeRegionDistances) when a connection is looked up after a region
//   moved or left.
// - pathways: the regions a pathway leads to, keyed by the 3D distance
//   between the two centres, the point the origin. Planets add them when they
//   open a path.
//
// A region registers with the current world registry at its first Initialize
// and leaves that registry's list, and every other region's maps, when it is
// destroyed. It has
// no data-file values.
class Region : public Component {
public:
    static constexpr const char* kTypeName = "Region";

    ~Region() override;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Once: finds its siblings, registers, and lifts the first object its
    // connector owns to just above the planet.
    void Initialize() override;

    // The point of this region's neighbour link to `other`, after the registry
    // has refreshed the links; the origin when `other` is no neighbour.
    Vector3 FindConnection(const Region* other);

    // Takes every link to `other` out of both maps. With `gap`, the gap of
    // `other`'s own neighbour link to this region: neighbour links come in
    // pairs of equal gaps, so the one to take is looked up by that key, and
    // the whole map is walked only when it is not there.
    void RemoveLinksTo(const Region* other, const float* gap = nullptr);

    RegionLinkMap& GetNeighbours() { return neighbours_; }
    const RegionLinkMap& GetNeighbours() const { return neighbours_; }
    RegionLinkMap& GetPathways() { return pathways_; }
    const RegionLinkMap& GetPathways() const { return pathways_; }

    Body* GetBody() const { return body_; }
    Transform* GetTransform() const { return transform_; }
    Planet* GetPlanet() const { return planet_; }
    bool IsInitialized() const { return initialized_; }

private:
    Body* body_ = nullptr;
    Connector* connector_ = nullptr;
    Transform* transform_ = nullptr;
    Planet* planet_ = nullptr;
    bool initialized_ = false;
    RegistryLink<WorldRegistry> world_;
    RegionLinkMap neighbours_;
    RegionLinkMap pathways_;
};

// The region's centre (its Transform's position); the origin without one.
Vector3 CentreOf(const Region* region);
// The same, for what reads it every frame: the Transform is kept in `kept`
// and looked up by name again only for another object than the last call's
// or one that changed since.
Vector3 CentreOf(const Region* region, CachedComponent<Transform>& kept);
// The radius of the region's Body shape; 0 without one.
float RadiusOf(const Region* region);
// The id of the region's object; 0 without one.
uint32_t ObjectIdOf(const Region* region);

}  // namespace Vantorin
