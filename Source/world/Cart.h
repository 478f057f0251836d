#pragma once

#include <cstdint>
#include <deque>

#include "core/CachedComponent.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/MemoryAllocator.h"
#include "world/CartMotion.h"
#include "world/Pathway.h"

namespace Vantorin {

class Body;
class Connector;
class GameObject;
class Model;
class Planet;
class Resource;
class Train;
class Transform;
struct PathInfo;

// The base of everything that rides the rails between planets: the
// locomotive (Train) and the cart kinds. A cart follows a route of planets:
// it circles a planet clockwise until it reaches the point where the rail to
// the next planet of its route leaves, rides that rail, lands and circles
// again (CartMotion holds the arithmetic). While circling it passes the
// planet's resources and hands each to OnPassResource. It never moves by
// itself: each frame it asks the Train of its train_ object for the speed,
// so a train and its carts keep their spacing.
//
// A locomotive is linked (the list node) into the transport registry's list
// of trains, a coupled cart into its train's list of carts. A coupled cart
// that goes before its train leaves the train's list itself. A coupled cart
// never takes the rail away from a planet that the cart ahead of it has
// still to leave: it goes round once more instead.
//
// Routes over a destroyed planet: a planet keeps its entry for a destroyed
// neighbour without a pathway. A cart about to leave over such an entry (or
// towards a planet that is gone) drops that destination instead, as every
// cart of the train does when it gets there; with none left it circles on.
// A cart whose rail or planet went while it was on it stays where it is.
class Cart : public IntrusiveList<Cart>::Node, public virtual Component {
public:
    // The most destinations a route holds: a player's clicks append to it.
    static constexpr int kMaxDestinations = 64;
    // The planets still to reach. A step reads the front every frame: its
    // blocks come from the engine's pools, which lie in large pages, as the
    // carts and their parts do, rather than from the heap's small ones.
    using Route = std::deque<Handle<GameObject>, MemoryAllocator<Handle<GameObject>>>;

    Cart() = default;
    // Leaves its train's list of carts (the train's speed and last cart
    // follow) or any other list it is on.
    ~Cart() override;

    // Finds the owner's Body and Model.
    void Initialize() override;
    // Moves by the train's speed times the frame time and places the owner.
    void Update() override;
    // Starts loading what Update reads of the cart's parts: its body, model,
    // train, connector and front destination.
    void PrefetchParts() const override;

    // When circling ends, before the front destination is removed.
    virtual void OnArrive() {}
    // For every resource passed while circling.
    virtual void OnPassResource(Resource*) {}

    // Spends a travel distance along the route; the path entry of the last
    // step, or null when the cart could not move.
    const PathInfo* FollowPath(float distance);
    // The path entry of the rail from current_ to next_ (the one the cart
    // rides while off a planet), or null.
    const PathInfo* RailEntry() const;
    // One step each, reducing the distance by what they used.
    void MoveAroundPlanet(const PathInfo& entry, const Circle& circle, float& distance);
    void MoveAlongPath(const PathInfo& entry, float& distance);
    // The change of route when circling ends.
    void NextDestination();
    // Hands every resource of planet next_ within the swept angle (from the
    // place where the step started) to OnPassResource; passing the bottom
    // of a stack of industries hands on the whole stack, bottom first.
    void PassResources(float start, float swept);
    // The destinations of the cart on the object with that id (through its
    // BaseCart), in place of this cart's; nothing when that is this cart.
    void CopyDestinations(uint32_t leaderId);
    // The rail the cart rides or will ride next; a zero rail when there is
    // none.
    Pathway::Side GetCurrentSegment() const;
    // Where the cart circles the planet it heads for: its angle there, or,
    // riding the rail in, the angle at which it will land (its place on the
    // rail when the rail went).
    float AngleOnPlanet() const;

    // Places the owner where the cart stands now on the planet it heads for
    // (before its first move, as a new train shows itself); nothing while
    // it rides a rail or without a planet.
    void StandOnPlanet();

    // Appends a planet to this cart's route; false, reported, when the
    // route is full (a train appends to its carts too: Train::AddDestination).
    bool AppendDestination(Handle<GameObject> planet);

    const Route& GetDestinations() const { return destinations_; }
    Route& GetDestinations() { return destinations_; }
    Handle<GameObject>& Current() { return current_; }
    Handle<GameObject>& Next() { return next_; }
    const Handle<GameObject>& GetCurrent() const { return current_; }
    const Handle<GameObject>& GetNext() const { return next_; }
    const Handle<GameObject>& GetTrain() const { return train_; }
    CartPlace& Place() { return place_; }
    const CartPlace& GetPlace() const { return place_; }
    Body* GetBody() const { return body_; }
    Model* GetModel() const { return model_; }
    // The train whose list of carts holds this cart, or null.
    Train* GetCoupledTrain() const { return coupledTrain_; }

    // The cart of an object, through its BaseCart marker; null without one.
    static Cart* Of(const GameObject* object);

protected:
    friend class Train;

    // Places the owner for the entry of this frame's last step.
    void PlaceOwner(const PathInfo& entry, float heading);
    // One resource passed: to OnPassResource, with the stack above it when
    // it is the bottom of a stack of industries.
    void PassResource(Resource& resource);
    // The cart ahead of this one on its train (the locomotive ahead of the
    // first); null for a cart on no train.
    const Cart* Leader() const;
    // At the way out of the planet it circles: whether its leader has still
    // to leave the planet, and the cart goes round once more so as not to
    // leave ahead of it (a route changed after the leader had passed the
    // new way out sends the leader round again; a cart then still on an
    // earlier planet less than a turn behind would reach the way out first).
    bool LeaderYetToLeave() const;
    // Drops the front destination when the cart cannot leave towards it;
    // otherwise `entry` is the path entry towards it.
    bool DropUnreachableFront(Planet* here, const PathInfo*& entry);
    // Asks for the model's size and the route's front, which every step
    // reads and which lie apart from the cart.
    void PrefetchSizeAndFront() const;
    // The sparkle of the second object of the owner's Connector, if any.
    void SetSparkle(bool on);

    Body* body_ = nullptr;
    Model* model_ = nullptr;
    Route destinations_;
    Handle<GameObject> current_;
    Handle<GameObject> next_;
    Handle<GameObject> train_;
    CartPlace place_;
    Train* coupledTrain_ = nullptr;
    bool reportedNoPath_ = false;
    // The components read every step of the train, of the planets the cart
    // rides from and to, and of the front destination: each found by name
    // again only when its object is another or changed.
    mutable CachedComponent<Train> trainPart_;
    mutable CachedComponent<Planet> currentPlanet_;
    mutable CachedComponent<Planet> nextPlanet_;
    mutable CachedComponent<Transform> nextTransform_;
    mutable CachedComponent<Body> nextBody_;
    mutable CachedComponent<Planet> frontPlanet_;
    // The owner's Connector, and the sparkle object SetSparkle wrote last
    // and what. Once it found the sparkle as written, the connector's
    // count of changes then: while the connector and the count stay, so
    // does the sparkle, and its entries need not be read again.
    CachedComponent<Connector> connector_;
    uint32_t sparkleId_ = 0;
    bool sparkleOn_ = false;
    bool sparkleKnown_ = false;
    uint64_t sparkleChanges_ = 0;
};

}  // namespace Vantorin
