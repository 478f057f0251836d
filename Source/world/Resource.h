#pragma once

#include "core/Component.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/RegistryLink.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class EconomyRegistry;
class GameObject;
class Industry;
class Model;
class Planet;
class Transform;
struct PlacementRing;
class Transportable;

// Everything the player picks up and places: the base of the buildings
// (Industry, Housing; bridges, cannons, turrets, carts and the aliens'
// buildings derive from it as they come). A resource is free (lying where it
// was made, waiting in the first player's HUD queue), held (on the mouse,
// following the cursor at double model size), or placed (on a planet, or
// coupled to a train, for good).
//
// The player's clicks become routed actions: a click on a free resource
// sends SelectResourceMessage, a click over an explored planet while held
// PlaceResourceMessage, the release control ReleaseResourceMessage. State
// changes only when the router applies them (PickUp, Release, Place,
// registered by the world layer), so every peer applies the same steps.
//
// The resource joins the current EconomyRegistry at initialization and keeps
// it: the count of resources on the mouse, the alternating side of the
// placement search, the ghosts (the preview of each kind) and the calls
// upwards (the first player's controller, the cursor test, the HUD queue,
// the tooltip) are that registry's. A held resource that is destroyed gives
// its place on the mouse back.
//
// A resource on a planet is linked into the planet's resource list (the
// list node); only the bottom of an industry stack is listed. What is left
// of a stack above an industry that went keeps its planet and hangs on the
// planet's second list, so that the planet's destruction reaches it too.
//
// Subclasses set kind_ (ResourceKind) in their constructor, call
// Resource::Initialize first, write their name into the owner's
// BaseResource, and forward every message to HandleSelection (or, for
// carts, to their own cart selection).
class Resource : public IntrusiveList<Resource>::Node, public virtual Component {
public:
    // What PlaceOnPlanet answers.
    enum PlaceResult { Merged = 0, Placed = 1, NoRoom = 2 };

    Resource() = default;
    // Leaves the planet's list, gives back its place on the mouse when held,
    // and clears the pointers between it and its transportable and linked
    // resource.
    ~Resource() override;

    // No data-file values of their own.
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Finds the Transform, Body and Model, makes the body rigid and passable
    // (only this code moves it), keeps the model's size and joins the
    // current economy registry.
    void Initialize() override;
    // Every frame: a held resource follows the mouse or, on the release
    // control, sends its release; hovered is cleared.
    void Update() override;

    // The collision handling of a free or held resource: hovering shows the
    // tooltip, a click on a free one sends its selection, a click over an
    // explored planet while held sends its placement, touching an explored
    // planet while held previews the ghost, a click over an unexplored one
    // announces it.
    // `planet` is the planet touched (or null).
    virtual void HandleSelection(Message* message, Planet* planet);
    // May this resource merge into `other`, a resource standing on `planet`?
    // The subclass that merges has moved itself when it answers true.
    virtual bool MergeWith(Handle<GameObject>* other, Planet* planet);
    // Once the resource has been put down: clears the link on both sides,
    // sets z to 0 and the body's fixed depth, and marks it placed.
    virtual void OnPlaced();
    // Shows this kind's ghost where this resource would stand on `planet`,
    // without moving the placement side; hides it where there is no room.
    virtual void PreviewPlacement(Planet* planet);
    // Makes this kind's ghost visible.
    virtual void MarkTypeObject();
    // Whether this resource's object is its kind's ghost.
    virtual bool IsTypeObject() const;

    // The collision handling of a free cart: the cursor touching it while
    // it is not held and nothing is on the mouse hovers it or, on a click,
    // sends its SelectCartMessage; a held cart touching a train or a
    // coupled cart sends, on a click, the AddCartMessage that couples it.
    void HandleCartSelection(Message* message);
    // Applying a SelectCartMessage: the cart's resource is picked up and
    // every train glows until a cart is coupled. Nothing unless the
    // selector is the cursor.
    static void PickUpCart(GameObject& cart, GameObject* selector);
    // Applying an AddCartMessage: a held cart couples to the train of the
    // other object's cart (a train or a coupled cart): the trains stop
    // glowing, the cart leaves the mouse (the count drops by one), "pop"
    // sounds, the train couples it and it is placed. Nothing for a cart that
    // is not held or is coupled already, or a train side without a train; a
    // cart the train refuses stays on the mouse.
    static void AddCartToTrain(GameObject& cart, GameObject* other);
    // The body reads its values again from "Components/Bodys/CartBody.kvd".
    void ReloadCartBody();
    // Switches on what works from a coupled cart (a turret); others ignore it.
    virtual void Arm() {}
    // The industry this resource is stacked on is going: forget it.
    virtual void ForgetBelow(const Industry*) {}

    // Applying a SelectResourceMessage: puts the resource on the mouse.
    // False (nothing changes) when a resource is on the mouse already or
    // this one is placed.
    bool PickUp();
    // Applying a ReleaseResourceMessage: back into the HUD queue and to the
    // linked object (a product to its industry), or, with none, to where it
    // waited before it was picked up, on no planet. Only a held resource is
    // released.
    void Release();
    // Applying a PlaceResourceMessage: puts a held resource on the planet at
    // the angle (or nearby, or onto a building it merges with); with no room
    // it stays held and "There isn't enough space!" is announced.
    void Place(float angle, GameObject& planetObject);
    // Puts the resource on the planet's rim at the angle, searching either
    // side for room (see PlacementSearch.h), advancing the registry's
    // placement side. Does not list it on the planet (Place does).
    int PlaceOnPlanet(Planet* planet, float angle, float offset);
    // The same search with the given side, which it advances (the preview
    // passes a copy).
    int PlaceOnPlanet(Planet* planet, float angle, float offset, int& side);
    // Stands the resource on the planet's rim at the angle, upright, where
    // the search's first attempt would put it, without asking for room (an
    // alien building that found none stands there all the same).
    void StandOnRim(const Planet& planet, float angle);

    // Whether the planet may be built on: the starter planet, or one with a
    // path to another planet.
    static bool IsExplored(const Planet& planet);

    int GetKind() const { return kind_; }
    bool IsHeld() const { return held_; }
    bool IsPlaced() const { return placed_; }
    bool IsHovered() const { return hovered_; }
    float GetAngle() const { return angle_; }
    // Also tells the list that holds the resource (a planet's copies of its
    // resources' angles).
    void SetAngle(float angle);
    Planet* GetPlanet() const { return planet_; }
    // The planet's destruction clears it (an industry clears the industries
    // stacked on it too).
    virtual void ForgetPlanet() { planet_ = nullptr; }
    // The object this resource is paired with: the industry that made it
    // until it is placed (a released product goes back there), or the
    // product an industry waits for. Carts read it as the holder.
    Handle<GameObject>& GetLink() { return link_; }
    bool TakesTransportables() const { return takesTransportables_; }
    Transportable* GetTransportable() const { return transportable_; }
    // Sets both sides: the transportable's holder is not touched.
    void SetTransportable(Transportable* transportable) { transportable_ = transportable; }
    // The transportable this resource holds is being destroyed: it is
    // forgotten (a cart shows itself empty again).
    virtual void TransportableGone() { transportable_ = nullptr; }
    bool IsSelectable() const { return selectable_; }
    void SetSelectable(bool selectable) { selectable_ = selectable; }
    // The owner Model's size when the resource was initialized; effects that
    // squash the model restore it.
    const Vector3& GetModelSize() const { return modelSize_; }
    Transform* GetTransform() const { return transform_; }
    Body* GetBody() const { return body_; }
    Model* GetModel() const { return model_; }
    // The registry joined at initialization (null before, or once it went).
    EconomyRegistry* GetEconomy() const { return economy_.Get(); }

    // A held resource's shape size on its first two axes.
    static constexpr int kCursorShapeSize = 35;

    // Sends an action made by Network::CreateMessage through the router;
    // without a router it is reported and freed.
    static void Route(class NetworkMessageBase* message);

protected:
    void MarkHovered() { hovered_ = true; }
    // The network id of an object this resource names in an action; -1
    // without one, reported once per resource when the object has no
    // NetworkIdComponent.
    int IdToSend(GameObject* object) const;
    void SetHovered(bool hovered) { hovered_ = hovered; }
    // A held resource that is used up rather than placed leaves the mouse:
    // the count drops once, here, and not again when it is destroyed.
    void LeaveMouse();

    int kind_ = 0;
    bool takesTransportables_ = false;
    Transportable* transportable_ = nullptr;
    bool selectable_ = true;

private:
    void TurnUpright(const Vector3& centre);
    // Moves the body (or, without one, the transform) to the spot.
    void MoveTo(const Vector3& at);
    // The rim a building of this size stands on around the planet's object.
    PlacementRing RingAround(const GameObject& planetObject) const;
    void SetShapeSize(float size);
    void HideGhost() const;

    Handle<GameObject> link_;
    Transform* transform_ = nullptr;
    Body* body_ = nullptr;
    Model* model_ = nullptr;
    bool held_ = false;
    bool placed_ = false;
    bool hovered_ = false;
    float angle_ = -5.0f;
    Planet* planet_ = nullptr;
    float savedSize_ = 0.0f;
    // Where the resource lay when it was picked up.
    Vector3 waitingAt_;
    Vector3 modelSize_;
    RegistryLink<EconomyRegistry> economy_;
    mutable bool reportedNoId_ = false;
};

}  // namespace Vantorin
