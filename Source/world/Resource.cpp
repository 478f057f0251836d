/*
 * Moves a resource between lying free, hanging on the mouse and standing placed. Collisions and
 * controls only send routed messages; the state itself changes later in PickUp, Release, Place and
 * the cart functions, whose guards let a repeated or late action fall through. While held, Update
 * drags the body along at an enlarged shape size, and Place restores the real size before
 * PlaceOnPlanet searches the planet's rim. The preview runs that same search on the kind's ghost.
 * held_ and the registry's count of resources on the mouse must change together, and much of the
 * code rests on that pairing.
 */
#include "world/Resource.h"

#include <cmath>
#include <vector>

#include "core/Assert.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Message.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "input/Input.h"
#include "network/AddCartMessage.h"
#include "network/MessageRouter.h"
#include "network/Network.h"
#include "network/NetworkIdComponent.h"
#include "network/PlaceResourceMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectResourceMessage.h"
#include "physics/Body.h"
#include "physics/CollisionCheck.h"
#include "physics/CollisionMessage.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "sound/Sound.h"
#include "world/AnnouncerList.h"
#include "world/BaseResource.h"
#include "world/Cart.h"
#include "world/EconomyRegistry.h"
#include "world/PlacementSearch.h"
#include "world/Planet.h"
#include "world/Train.h"
#include "world/TransportRegistry.h"
#include "world/Transportable.h"

namespace Vantorin {

namespace {

// A held resource hangs this far below the cursor.
constexpr float kBelowCursor = 12.0f;

const char* const kUnexploredText =
    "|0.0,0.0,0.0,1.0|This |0.0,1.0,0.0,1.0|planet|0.0,0.0,0.0,1.0| hasn't been explored yet!";
const char* const kNoRoomText = "|0.0,0.0,0.0,1.0|There isn't enough space!";

// Radians from atan2, between -pi and pi, counted from the positive x axis. A position 10 straight
// above the centre gives pi/2, one 10 to its right gives 0.
float AngleAround(const Vector3& position, const Vector3& centre) {
    return std::atan2(position.y - centre.y, position.x - centre.x);
}

}  // namespace

// Works through the ties one by one: the list it is linked into, its place on the mouse, then the
// worker. held_ is tested because Release, LeaveMouse and a successful placement have already
// lowered the count when they cleared it.
Resource::~Resource() {
    if (IntrusiveList<Resource>* list = GetList()) list->Remove(this);
    planet_ = nullptr;
    if (held_) {
        held_ = false;
        if (EconomyRegistry* economy = economy_.Get()) economy->CountOnMouse(-1);
    }
    // The worker inside goes with its building: no cart could reach it.
    if (transportable_ != nullptr && transportable_->GetHolder() == this) {
        // The tie is cut before the worker is destroyed, so the worker no longer names this
        // half-destroyed resource as its holder. While the factory is destroying everything, the
        // worker is not destroyed from here.
        transportable_->ForgetHolder();
        GameObject* worker = transportable_->GetOwner();
        if (worker != nullptr && Factory::Exists() && !Factory::Instance()->IsDestroyingAll())
            worker->Destroy();
    }
    transportable_ = nullptr;
}

// Without an owner nothing is looked up and no registry is joined, so economy_ stays empty; that
// is one reason the other methods test it before use.
void Resource::Initialize() {
    if (owner_ == nullptr) return;
    transform_ = owner_->GetComponent<Transform>();
    body_ = owner_->GetComponent<Body>();
    model_ = owner_->GetComponent<Model>();
    if (body_ != nullptr) {
        body_->isPassable_ = true;
        body_->isRigid_ = true;
    }
    // Kept before any pick-up doubles the model; AddCartToTrain puts this size back.
    if (model_ != nullptr) modelSize_ = model_->size_;
    economy_.Join(EconomyRegistry::Current());
}

void Resource::Update() {
    EconomyRegistry* economy = economy_.Get();
    // The condition describes the failure, not the expected state: PickUp refuses while anything
    // is on the mouse, so a count of 2 means held_ and the count have drifted apart.
    VANTORIN_ASSERT(AssertError, economy != nullptr && economy->GetResourcesOnMouse() > 1,
                    "To many resources on the mouse.");
    // A resource that is not selectable stops here: it does not follow the mouse, and its hovered
    // flag is left as it is.
    if (!selectable_) return;
    if (held_) {
        // Cleared on each held frame, because PlaceOnPlanet names the planet before it knows
        // whether there is room.
        planet_ = nullptr;
        Controller* controller = economy != nullptr ? economy->FirstController() : nullptr;
        // The release is only asked for here. held_ stays set until the routed message reaches
        // Release, and in this frame the body is not moved to the mouse.
        if (controller != nullptr && controller->IsTriggered(GameControl::Release)) {
            const int id = IdToSend(owner_);
            if (id >= 0 && Network::Exists()) {
                if (auto* message = Network::Instance()->CreateMessage<ReleaseResourceMessage>()) {
                    message->resourceId_ = id;
                    Route(message);
                }
            }
        } else if (Input::Exists()) {
            Vector3 at = Input::Instance()->GetMousePoint();
            // With the mouse at (100, 50) the resource hangs at (100, 38), at depth 0.
            at.y -= kBelowCursor;
            at.z = 0.0f;
            if (body_ != nullptr) {
                body_->SetPosition(at);
                body_->fixedZ_ = 0.0f;
                // The shape has this size only while held. PickUp saved the real one in
                // savedSize_, and Release and Place restore it.
                SetShapeSize(static_cast<float>(kCursorShapeSize));
            } else if (transform_ != nullptr) {
                transform_->position_ = at;
            }
        }
    }
    hovered_ = false;
}

// Two separate contacts arrive here: the cursor touching a free resource, which ends in a
// selection or a tooltip, and a planet touching the resource, which ends in a placement, a preview
// or an announcement. The other object is the message's second handle.
void Resource::HandleSelection(Message* message, Planet* planet) {
    if (!selectable_ || message == nullptr || message->type_ != MessageType::Collision) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    EconomyRegistry* economy = economy_.Get();
    if (other == nullptr || economy == nullptr) return;
    Controller* controller = economy->FirstController();
    const bool pressed = controller != nullptr && controller->IsTriggered(GameControl::Select);

    // With something on the mouse, the cursor passing over other resources neither selects them
    // nor shows their tooltip.
    if (economy->IsCursor(*other) && !held_ && economy->GetResourcesOnMouse() == 0) {
        if (pressed) {
            const int id = IdToSend(owner_);
            const int cursorId = IdToSend(other);
            // IdToSend answers -1 for an object without a network id; such an action is dropped
            // before a message is created, so there is nothing to free.
            if (id < 0 || cursorId < 0 || !Network::Exists()) return;
            if (auto* select = Network::Instance()->CreateMessage<SelectResourceMessage>()) {
                select->resourceId_ = id;
                select->selectorId_ = cursorId;
                select->playerId_ = Network::Instance()->GetPlayerId();
                Route(select);
            }
        } else {
            const BaseResource* marker = owner_->GetComponent<BaseResource>();
            economy->ShowTooltip(marker != nullptr ? marker->name_ : std::string());
            hovered_ = true;
        }
        return;
    }
    if (planet == nullptr) return;
    if (IsExplored(*planet)) {
        if (pressed && held_) {
            const int id = IdToSend(owner_);
            const int planetId = IdToSend(planet->GetOwner());
            if (id < 0 || planetId < 0 || !Network::Exists()) return;
            if (auto* place = Network::Instance()->CreateMessage<PlaceResourceMessage>()) {
                place->resourceId_ = id;
                place->playerId_ = Network::Instance()->GetPlayerId();
                place->planetId_ = planetId;
                // The angle is taken from where the resource hangs at the click, and peers receive
                // this number rather than a position, so the placement does not depend on where
                // their own copy hangs.
                place->angle_ = AngleAround(PositionOf(owner_), PositionOf(planet->GetOwner()));
                Route(place);
            }
        } else if (held_) {
            // Only the resource on the mouse shows where it would stand: the
            // ghost touching the planet it stands on, or a free resource
            // lying against one, would keep showing it after the cursor has
            // gone.
            PreviewPlacement(planet);
        }
    } else if (pressed && held_) {
        AnnouncerList::Announce(kUnexploredText);
    }
}

bool Resource::IsExplored(const Planet& planet) {
    // The owner is tested for null as well, since an unset starter planet would otherwise equal a
    // planet without an owner.
    if (EconomyRegistry* economy = EconomyRegistry::Current())
        if (economy->StarterPlanet().Get() == planet.GetOwner() && planet.GetOwner() != nullptr)
            return true;
    // Its own loop path is always there.
    return planet.GetPaths().size() > 1;
}

// The base refuses each merge that the search in PlaceOnPlanet offers; a subclass that stacks
// overrides this.
bool Resource::MergeWith(Handle<GameObject>*, Planet*) {
    return false;
}

void Resource::OnPlaced() {
    // The partner's link is cleared first, while link_ still names the partner; the other way
    // round there would be no way left to reach it.
    if (GameObject* linked = link_.Get())
        if (BaseResource* marker = linked->GetComponent<BaseResource>())
            if (Resource* resource = marker->GetResource()) resource->link_ = Handle<GameObject>();
    link_ = Handle<GameObject>();
    if (transform_ != nullptr) transform_->position_.z = 0.0f;
    if (body_ != nullptr) {
        body_->position_.z = 0.0f;
        body_->fixedZ_ = 0.0f;
    }
    // From here on PickUp refuses this resource.
    placed_ = true;
}

// The ghost does the searching, with its own body and shape, so the held resource's enlarged shape
// does not affect the spot shown. Only the angle comes from the held resource.
void Resource::PreviewPlacement(Planet* planet) {
    EconomyRegistry* economy = economy_.Get();
    if (economy == nullptr || planet == nullptr || owner_ == nullptr) return;
    GameObject* ghost = economy->GetGhost(kind_).Get();
    BaseResource* marker = ghost != nullptr ? ghost->GetComponent<BaseResource>() : nullptr;
    Resource* ghostResource = marker != nullptr ? marker->GetResource() : nullptr;
    if (ghostResource == nullptr) return;
    const float angle = AngleAround(PositionOf(owner_), PositionOf(planet->GetOwner()));
    // A look only: the side that applied placements share is left alone.
    int side = economy->PlacementSide();
    // The ghost is not held, so this call leaves the count on the mouse alone. A merge also counts
    // as room, and the ghost then stays visible.
    const int result = ghostResource->PlaceOnPlanet(planet, angle, 0.0f, side);
    // The ghost stands on no planet: it keeps none.
    ghostResource->planet_ = nullptr;
    if (Model* model = ghostResource->model_) model->visible_ = result != NoRoom;
    economy->MarkPreviewed(kind_);
}

void Resource::MarkTypeObject() {
    EconomyRegistry* economy = economy_.Get();
    GameObject* ghost = economy != nullptr ? economy->GetGhost(kind_).Get() : nullptr;
    if (Model* model = ghost != nullptr ? ghost->GetComponent<Model>() : nullptr)
        model->visible_ = true;
}

bool Resource::IsTypeObject() const {
    EconomyRegistry* economy = economy_.Get();
    GameObject* ghost = economy != nullptr ? economy->GetGhost(kind_).Get() : nullptr;
    // The null test keeps a kind without a ghost from matching a resource without an owner.
    return ghost != nullptr && ghost == owner_;
}

void Resource::HideGhost() const {
    EconomyRegistry* economy = economy_.Get();
    GameObject* ghost = economy != nullptr ? economy->GetGhost(kind_).Get() : nullptr;
    if (Model* model = ghost != nullptr ? ghost->GetComponent<Model>() : nullptr)
        model->visible_ = false;
}

// The tests come before any change, so a refusal leaves everything as it was. Without a registry
// only this resource's own flags are checked.
bool Resource::PickUp() {
    EconomyRegistry* economy = economy_.Get();
    if (placed_ || held_ || (economy != nullptr && economy->GetResourcesOnMouse() >= 1))
        return false;
    if (body_ != nullptr) {
        body_->collidable_ = true;
        body_->SetAxisRotation(Vector3(0.0f, 1.0f, 0.0f), 0.0f);
    }
    if (model_ != nullptr) model_->size_ = model_->size_ * 2.0f;
    // Read before held_ is set, because the next Update overwrites the shape size with the cursor
    // size; saved later, the real size would be lost.
    savedSize_ = ShapeRadius(body_);
    if (transform_ != nullptr)
        waitingAt_ = transform_->position_;
    else if (body_ != nullptr)
        waitingAt_ = body_->position_;
    // Raises the count by one. Whatever clears held_ must lower it again exactly once, or later
    // pick-ups are refused for good.
    held_ = true;
    if (economy != nullptr) {
        economy->CountOnMouse(+1);
        if (owner_ != nullptr) economy->RemoveFromHud(owner_->GetId());
    }
    if (model_ != nullptr) {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        model_->SetColour(white);
    }
    return true;
}

// The test makes a second call harmless, and the destructor then finds held_ already cleared.
void Resource::LeaveMouse() {
    if (!held_) return;
    held_ = false;
    if (EconomyRegistry* economy = economy_.Get()) economy->CountOnMouse(-1);
}

void Resource::Release() {
    // A duplicate or crossing release finds nothing on the mouse.
    if (!held_) return;
    EconomyRegistry* economy = economy_.Get();
    if (economy != nullptr && owner_ != nullptr) economy->AddToHud(owner_->GetHandle());
    // Not left where the cursor let go of it: there it would hang under the
    // cursor beside whatever the cursor takes next.
    GameObject* linked = link_.Get();
    // The linked object's position is read now, not at pick-up, so a product returns to where its
    // industry stands at this moment.
    const Vector3 at = linked != nullptr ? PositionOf(linked) : waitingAt_;
    if (body_ != nullptr)
        body_->SetPosition(at);
    else if (transform_ != nullptr)
        transform_->position_ = at;
    held_ = false;
    // Back in the queue it stands on no planet, though a placement that
    // found no room named one: a resource on a planet ignores the cursor.
    planet_ = nullptr;
    if (economy != nullptr) economy->CountOnMouse(-1);
    SetShapeSize(savedSize_);
}

// Ends in one of three ways: no room, where the resource goes back to its cursor size and stays
// held; merged, where it is not listed on the planet; or placed, where it is listed. The last two
// share the steps from the sound onwards.
void Resource::Place(float angle, GameObject& planetObject) {
    // A placement crossing a release, or repeated, finds nothing held.
    if (!held_) return;
    Planet* planet = planetObject.GetComponent<Planet>();
    if (planet == nullptr) {
        // Only a peer's action names something else: outside input, which
        // must not ask anything on this peer or on those it is relayed to.
        LogError("A placement on object %u, which is no planet, is ignored.", planetObject.GetId());
        return;
    }
    // Must come before the search, which takes both the ring distance and the overlap tests from
    // the shape. With a real radius of 20 and a planet of 100 the ring lies at 0.96 * 120 = 115.2;
    // left at 35 it would lie at 129.6.
    SetShapeSize(savedSize_);
    MarkTypeObject();
    const int result = PlaceOnPlanet(planet, angle, 0.0f);
    // PlaceOnPlanet returned before clearing held_, so the count still matches; only the size,
    // rotation, planet and ghost need putting back.
    if (result == NoRoom) {
        AnnouncerList::Announce(kNoRoomText);
        SetShapeSize(static_cast<float>(kCursorShapeSize));
        if (body_ != nullptr) body_->SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
        planet_ = nullptr;
        HideGhost();
        return;
    }
    // Listed before SetAngle below, which notifies the list the resource is in; in the other order
    // the planet's list would not hear of the new angle.
    if (result == Placed && !IsTypeObject()) planet->GetResources().PushBack(this);
    if (Sound::Exists()) Sound::Instance()->PlayOnce2D("pop");
    if (body_ != nullptr) body_->collidable_ = false;
    // Measured again from the final position, since the search may have settled beside the
    // requested angle.
    if (owner_ != nullptr)
        SetAngle(AngleAround(PositionOf(owner_), PositionOf(planet->GetOwner())));
    OnPlaced();
}

void Resource::SetAngle(float angle) {
    angle_ = angle;
    if (IntrusiveList<Resource>* list = GetList()) list->NoteChange();
}

int Resource::PlaceOnPlanet(Planet* planet, float angle, float offset) {
    EconomyRegistry* economy = economy_.Get();
    // Stands in for the registry's side when there is no registry; what the search does to it is
    // then thrown away.
    int spare = 1;
    return PlaceOnPlanet(planet, angle, offset,
                         economy != nullptr ? economy->PlacementSide() : spare);
}

// Gathers the standing buildings, lets SearchPlacement try spots through two callbacks, and moves
// the body only once a spot is found. On NoRoom the position and held_ are untouched, but planet_
// already names the planet and the callers clear it.
int Resource::PlaceOnPlanet(Planet* planet, float angle, float offset, int& side) {
    if (planet == nullptr || planet->GetOwner() == nullptr || owner_ == nullptr) return NoRoom;
    GameObject* planetObject = planet->GetOwner();
    const PlacementRing ring = RingAround(*planetObject);
    const Vector3 centre = ring.centre;
    planet_ = planet;
    if (EconomyRegistry* economy = economy_.Get()) economy->RemoveFromHud(owner_->GetId());

    // The standing buildings' shapes, taken once: the search tests shapes
    // alone, so nothing is told of the trial spots. Two spheres (every
    // building's body) are tested directly, other shapes through the
    // narrow phase.
    struct Standing {
        Vector3 centre;
        float radius;
        bool sphere;
        // Index into both inputs and objects, which grow together; the search hands the same
        // number back to the merge callback.
        int object;
    };
    std::vector<Standing> standing;
    std::vector<CollisionInput> inputs;
    std::vector<Handle<GameObject>> objects;
    standing.reserve(static_cast<size_t>(planet->GetResources().Size()));
    for (auto it = planet->GetResources().Begin(); it != planet->GetResources().End(); ++it) {
        Resource& resource = *it;
        // Skips itself, so that it cannot collide with its own listing, and buildings without a
        // shape, which cannot be tested.
        if (&resource == this || resource.body_ == nullptr || resource.owner_ == nullptr ||
            resource.body_->GetShape() == nullptr)
            continue;
        const CollisionInput input = CollisionInputOf(*resource.body_);
        // The index is read before the two pushes below, so the first building gets 0 and matches
        // its entries there.
        standing.push_back({input.position, input.shape->GetSize(0), input.type == ShapeSphere,
                            static_cast<int>(objects.size())});
        inputs.push_back(input);
        objects.push_back(resource.owner_->GetHandle());
    }
    CollisionInput mine;
    if (body_ != nullptr && body_->GetShape() != nullptr) mine = CollisionInputOf(*body_);
    // The trial is of a body at rest, whatever velocity it had until now.
    mine.velocity = Vector3();
    const bool mineIsSphere = mine.shape != nullptr && mine.type == ShapeSphere;
    const float myRadius = mine.shape != nullptr ? mine.shape->GetSize(0) : 0.0f;

    std::vector<int> touched;
    const PlacementOutcome outcome = SearchPlacement(
        ring, angle, offset, side, touched,
        [&](const Vector3& at, std::vector<int>& out) {
            // Without a shape nothing is reported as touched, whatever stands there.
            if (mine.shape == nullptr) return;
            // Only this copy of the input moves from trial to trial; the body itself stays put.
            mine.position = at;
            for (const Standing& building : standing) {
                const bool hit = building.sphere && mineIsSphere
                                     ? SphereSphere(building.centre, building.radius, at, myRadius)
                                     : TestShapes(inputs[building.object], mine, 0.0f).hit;
                if (hit) out.push_back(building.object);
            }
        },
        [&](int index) { return MergeWith(&objects[static_cast<size_t>(index)], planet); });

    if (outcome.result == PlacementOutcome::NoRoom) return NoRoom;
    // After a merge there is nothing to move, because MergeWith has already put the resource in
    // its place.
    if (outcome.result == PlacementOutcome::Placed) MoveTo(outcome.position);
    TurnUpright(centre);
    if (held_) {
        held_ = false;
        if (EconomyRegistry* economy = economy_.Get()) economy->CountOnMouse(-1);
    }
    return outcome.result == PlacementOutcome::Placed ? Placed : Merged;
}

PlacementRing Resource::RingAround(const GameObject& planetObject) const {
    const Model* planetModel = planetObject.GetComponent<Model>();
    PlacementRing ring;
    ring.centre = PositionOf(&planetObject);
    // The factor lets the building sink slightly into the rim: radii of 20 and 100 give 115.2
    // instead of 120.
    ring.distance = 0.96f * (ShapeRadius(body_) + ShapeRadius(planetObject.GetComponent<Body>()));
    // A wider planet gets a finer step: a model width of 100 gives 0.01, one of 200 gives 0.005.
    ring.step = 1.0f / (planetModel != nullptr ? planetModel->size_.x : 0.0f);
    return ring;
}

void Resource::MoveTo(const Vector3& at) {
    if (body_ != nullptr) {
        body_->SetPosition(at);
        // Stops any motion left over, which would carry the body off its spot.
        body_->velocity_ = Vector3();
    } else if (transform_ != nullptr) {
        transform_->position_ = at;
    }
}

// Changes position and rotation only: the planet pointer, the planet's list, held_ and the count
// are left to the caller.
void Resource::StandOnRim(const Planet& planet, float angle) {
    const GameObject* planetObject = planet.GetOwner();
    if (planetObject == nullptr) return;
    const PlacementRing ring = RingAround(*planetObject);
    MoveTo(RimPosition(ring, angle));
    TurnUpright(ring.centre);
}

void Resource::TurnUpright(const Vector3& centre) {
    if (body_ == nullptr || transform_ == nullptr) return;
    // The quarter turn makes the top of the planet the unrotated pose: there the angle is pi/2 and
    // the rotation 0, while on the right side the angle 0 gives -pi/2. It reads the transform's
    // position, so the move has to come first.
    body_->SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f),
                           AngleAround(transform_->position_, centre) - kHalfPi);
}

void Resource::SetShapeSize(float size) {
    if (body_ == nullptr || body_->GetShape() == nullptr) return;
    body_->GetShape()->SetSize(0, size);
    body_->GetShape()->SetSize(1, size);
}

void Resource::HandleCartSelection(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision || owner_ == nullptr) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    EconomyRegistry* economy = economy_.Get();
    if (other == nullptr || economy == nullptr) return;
    Controller* controller = economy->FirstController();
    const bool pressed = controller != nullptr && controller->IsTriggered(GameControl::Select);
    if (economy->IsCursor(*other)) {
        // A held cart touching the cursor does nothing.
        if (held_ || economy->GetResourcesOnMouse() != 0) return;
        if (!pressed) {
            hovered_ = true;
            return;
        }
        const int id = IdToSend(owner_);
        const int cursorId = IdToSend(other);
        if (id < 0 || cursorId < 0 || !Network::Exists()) return;
        if (auto* select = Network::Instance()->CreateMessage<SelectCartMessage>()) {
            select->cartId_ = id;
            select->selectorId_ = cursorId;
            select->playerId_ = Network::Instance()->GetPlayerId();
            Route(select);
        }
        return;
    }
    // Only the cart on the mouse couples: a free one a train brushes past
    // during a click stays where it is.
    if (!pressed || !held_ || Cart::Of(other) == nullptr) return;
    const int id = IdToSend(owner_);
    // This may be the id of a coupled cart rather than of the train; AddCartToTrain finds the
    // train through it.
    const int trainId = IdToSend(other);
    if (id < 0 || trainId < 0 || !Network::Exists()) return;
    if (auto* add = Network::Instance()->CreateMessage<AddCartMessage>()) {
        add->cartId_ = id;
        add->trainId_ = trainId;
        Route(add);
    }
}

namespace {

// Every train of the current registry.
template <class F>
void ForEachTrain(F f) {
    if (const TransportRegistry* transport = TransportRegistry::Current())
        for (Cart& train : transport->GetTrains()) f(train);
}

}  // namespace

void Resource::PickUpCart(GameObject& cart, GameObject* selector) {
    Resource* resource = ResourceOf(&cart);
    EconomyRegistry* economy = resource != nullptr ? resource->economy_.Get() : nullptr;
    if (selector == nullptr || economy == nullptr || !economy->IsCursor(*selector)) return;
    // When the pick-up is refused, no train starts to glow.
    if (!resource->PickUp()) return;
    // The trains are where it may go.
    ForEachTrain([](Cart& train) {
        if (Model* model = train.GetModel()) model->StartGlow(0.0f);
    });
}

void Resource::AddCartToTrain(GameObject& cart, GameObject* other) {
    Resource* resource = ResourceOf(&cart);
    const Cart* moving = Cart::Of(&cart);
    const Cart* side = Cart::Of(other);
    GameObject* trainObject = side != nullptr ? side->GetTrain().Get() : nullptr;
    Train* train = trainObject != nullptr ? trainObject->GetComponent<Train>() : nullptr;
    // A repeated message stops here, as the first one already coupled the cart and cleared held_.
    if (resource == nullptr || moving == nullptr || train == nullptr ||
        moving->GetTrain().IsValid() || !resource->held_)
        return;
    // The train first: a cart it refuses stays on the mouse, the trains
    // still lit as where it may go.
    if (!train->AddCart(cart.GetId())) return;
    ForEachTrain([](Cart& each) {
        if (Model* model = each.GetModel()) model->StopGlow();
    });
    resource->held_ = false;
    if (EconomyRegistry* economy = resource->economy_.Get()) economy->CountOnMouse(-1);
    // Back to its own size, off the mouse.
    if (resource->model_ != nullptr) resource->model_->size_ = resource->modelSize_;
    if (Sound::Exists()) Sound::Instance()->PlayOnce2D("pop");
    resource->OnPlaced();
}

void Resource::ReloadCartBody() {
    if (body_ == nullptr) return;
    TextStream stream;
    // If the file cannot be opened, the body keeps its present values.
    if (!stream.Open(Stream::READ, "Components/Bodys/CartBody.kvd")) return;
    body_->Deserialize(stream);
}

// Takes the message over: without a router it is freed here, so callers must not touch it
// afterwards.
void Resource::Route(NetworkMessageBase* message) {
    if (message == nullptr) return;
    if (VANTORIN_FAILED(!MessageRouter::Exists(), "No message router: the action is dropped.")) {
        Network::FreeMessage(message);
        return;
    }
    MessageRouter::Instance()->RouteMessage(NetworkMessageBundleConst{message, -1});
}

int Resource::IdToSend(GameObject* object) const {
    if (ComponentOf<NetworkIdComponent>(object) != nullptr) return NetworkIdOf(object);
    // One flag serves the whole resource, so after the first report a different object without an
    // id is passed over silently too.
    if (!reportedNoId_) {
        reportedNoId_ = true;
        VANTORIN_REPORT_FAILURE("id == nullptr",
                                "Object %u has no NetworkIdComponent: its actions are not sent.",
                                object != nullptr ? object->GetId() : 0u);
    }
    return -1;
}

}  // namespace Vantorin
