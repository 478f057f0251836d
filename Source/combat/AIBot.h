#pragma once

#include <cstdint>
#include <vector>

#include "core/CachedComponent.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/Vector3.h"
#include "world/PathLeg.h"

namespace Vantorin {

class Body;
class Health;
class Region;
class Transform;

// What a computer-driven object knows of the world: the region it last
// touched, the region it heads for, its route there as legs from region to
// region (over the neighbour links, RegionAStar), its Health, an optional
// partner object and the object it chose to shoot at. The movement states
// steer by it; PathFindingState fills the route.
//
// A bot object with a Health, a "StateMachine" and a Connector is the
// controlling half of a two-object bot: the first object its Connector owns
// is the visible half, whose AIBot takes this Health and this object as
// partner, so damage to either half lands on one Health. A missing owned
// object or partner AIBot is reported, and the bot keeps its own Health;
// without a Connector it is a bot of one object and keeps it silently.
//
// The regions are other objects' components: when a region's object is
// destroyed, the bot forgets it (and a route through it) before its next use.
// No data-file values.
class AIBot : public Component {
public:
    static constexpr const char* kTypeName = "AIBot";
    // isNear_ holds within this squared distance of the route's first region.
    static constexpr float kNearDistanceSquared = 40.0f;

    AIBot() = default;
    // Deletes the route's legs.
    ~AIBot() override;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Finds the owner's Transform, Body and Health, then hands the Health to
    // the partner half (see above).
    void Initialize() override;
    // A contact with an object that has a Region makes it the current region.
    void HandleMessage(Message* message) override;
    uint64_t CollisionPartnerBits() const override;
    // While there is a route: isNear_, and the route in debug lines. Without
    // one it rests until FindPath finds one.
    void Update() override;
    // Starts loading the transform, the route's first leg and the ids of
    // its regions' objects, which the update reads.
    void PrefetchParts() const override;

    // Unlinks and deletes every leg.
    void ClearPath();
    // Unlinks and deletes the route's first leg, once the bot has travelled
    // it; nothing without a route.
    void DropFirstLeg();
    // Searches the cheapest route from the current region to the target
    // region over the neighbour links, putting its legs in front of path_.
    // False without a route, or without both regions.
    bool FindPath();
    // Passes the damage to the Health while the object that owns it lives
    // and still holds it; otherwise nothing happens.
    void TakeDamage(int amount);

    // The region last touched, or null (none yet, or its object is gone).
    Region* GetRegion();
    Region* GetTargetRegion();
    void SetRegion(Region* region);
    void SetTargetRegion(Region* region);
    const IntrusiveList<PathLeg>& GetPath() const { return path_; }
    // The Health damage goes to: the owner's, or the partner's shared one.
    Health* GetHealth() const { return health_; }
    // Makes `health`, held by `owner`, the one damage goes to.
    void ShareHealth(Health* health, const Handle<GameObject>& owner);

    // The fields come in the order a frame reads them: first what the
    // update, the region checks and the machines' edges read of every bot,
    // then what only an entered state, a hit or a new route reads (the
    // leg's direction fills the room the flags leave). Contacts find the
    // region they compare with beside them.
    Transform* transform_ = nullptr;
    bool isNear_ = false;
    bool hasPassedFarSide_ = false;
    // Cleared when a target to shoot is chosen, set again when shooting ends.
    bool isSearching_ = true;
    // Set by the movement state, read by the transfer state.
    Vector3 legDirection_;

private:
    // The factory's count of lost objects that held a Region
    // (Factory::GetLossesNamed) when the regions and the route were last
    // found alive: every object they name held one, so they are checked
    // again only once it moved (the movement states ask several times a
    // frame, and shots go almost every frame without moving it) or they
    // changed. kAliveUnknown: check at the next ask (and at every ask
    // while the factory cannot count).
    static constexpr uint64_t kAliveUnknown = UINT64_MAX;
    uint64_t aliveAt_ = kAliveUnknown;
    // The route's first leg, or null: the list reaches it only through its
    // sentinel, a block of its own elsewhere in memory, which the update
    // walk would otherwise wait for at every bot.
    const PathLeg* firstLeg_ = nullptr;
    // The Transform of the object of the first leg's starting region, whose
    // position the update compares with the bot's every frame.
    CachedComponent<Transform> fromTransform_;
    Region* region_ = nullptr;
    Handle<GameObject> regionObject_;
    // The Region of the object last touched: a ship touches the planet below
    // it every frame, and the search by name is made again only when that
    // object is another or changed.
    CachedComponent<Region> touchedRegion_;
    IntrusiveList<PathLeg> path_;
    Region* targetRegion_ = nullptr;
    Handle<GameObject> targetObject_;
    // The objects of the route's regions, checked before the route is used.
    std::vector<uint32_t> pathObjects_;

public:
    Handle<GameObject> target_;
    Body* body_ = nullptr;
    // The object whose bot handed its Health to this one.
    Handle<GameObject> partner_;

private:
    void HandHealthToPartner();
    // Forgets the regions, and the route, whose objects are gone.
    void DropGoneRegions();
    // After the route changed: notes its first leg again.
    void NoteFirstLeg();

    Health* health_ = nullptr;
    Handle<GameObject> healthOwner_;
};

}  // namespace Vantorin
