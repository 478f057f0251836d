#include "world/WorldComponents.h"

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "network/MessageRouter.h"
#include "network/NetworkMessageBase.h"
#include "network/PlaceResourceMessage.h"
#include "world/AnnouncerList.h"
#include "world/BaseCart.h"
#include "world/BaseResource.h"
#include "world/BoosterCart.h"
#include "world/Bridge.h"
#include "world/Comet.h"
#include "world/FloatingObject.h"
#include "world/Housing.h"
#include "world/Industry.h"
#include "world/PassengerCart.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/ResourceKind.h"
#include "world/SpawnPoint.h"
#include "world/StopLight.h"
#include "world/Train.h"
#include "world/Transportable.h"
#include "world/TurretCart.h"
#include "world/ViewCircle.h"
#include "world/Worker.h"

namespace Vantorin {

namespace {

// The resource a selection or a placement names, when it is one a click
// would select: a building that answers the cursor. A peer's action naming a
// cart (which is picked up and coupled by the cart actions), an alien
// building or the turret riding a turret cart changes nothing.
Resource* ClickedBuildingOf(GameObject& object) {
    Resource* resource = ResourceOf(&object);
    if (resource == nullptr || !ResourceKind::IsBuilding(resource->GetKind()) ||
        !resource->IsSelectable())
        return nullptr;
    return resource;
}

void RegisterWorldActions() {
    // The resources' actions, on the resource the marker names. Any held
    // resource may be released: a carried cart too.
    MessageRouter::SetAction(
        MessageType::SelectResource,
        {BaseResource::kTypeName, [](NetworkMessageBase&, GameObject& object, GameObject*) {
             if (Resource* resource = ClickedBuildingOf(object)) resource->PickUp();
         }});
    MessageRouter::SetAction(
        MessageType::ReleaseResource,
        {BaseResource::kTypeName, [](NetworkMessageBase&, GameObject& object, GameObject*) {
             if (Resource* resource = ResourceOf(&object)) resource->Release();
         }});
    MessageRouter::SetAction(
        MessageType::PlaceResource,
        {BaseResource::kTypeName,
         [](NetworkMessageBase& message, GameObject& object, GameObject* planet) {
             Resource* resource = ClickedBuildingOf(object);
             if (resource != nullptr && planet != nullptr)
                 resource->Place(static_cast<PlaceResourceMessage&>(message).angle_, *planet);
         }});
    MessageRouter::SetAction(
        MessageType::SelectComet,
        {Comet::kTypeName, [](NetworkMessageBase&, GameObject& object, GameObject*) {
             if (Comet* comet = object.GetComponent<Comet>()) comet->SpawnCart();
         }});
    // The carts' actions: the first object is the cart.
    MessageRouter::SetAction(
        MessageType::SelectCart,
        {BaseCart::kTypeName, [](NetworkMessageBase&, GameObject& cart, GameObject* selector) {
             Resource::PickUpCart(cart, selector);
         }});
    MessageRouter::SetAction(
        MessageType::AddCart,
        {BaseCart::kTypeName, [](NetworkMessageBase&, GameObject& cart, GameObject* train) {
             Resource::AddCartToTrain(cart, train);
         }});
    // The train's components read its update themselves.
    MessageRouter::SetAction(MessageType::UpdateTrain,
                             {nullptr, [](NetworkMessageBase& message, GameObject& train,
                                          GameObject*) { train.SendMessage(&message); }});
}

}  // namespace

void RegisterWorldComponents(Factory& factory) {
    factory.AddCreator<Planet>();
    factory.AddCreator<SpawnPoint>();
    factory.AddCreator<AnnouncerList>();
    factory.AddCreator<Housing>();
    factory.AddCreator<Industry>();
    factory.AddCreator<Bridge>();
    factory.AddCreator<BaseResource>();
    factory.AddCreator<FloatingObject>();
    factory.AddCreator<StopLight>();
    factory.AddCreator<Comet>();
    factory.AddCreator<Region>();
    factory.AddCreator<Transportable>();
    factory.AddCreator<Worker>();
    factory.AddCreator<BaseCart>();
    factory.AddCreator<Train>();
    factory.AddCreator<PassengerCart>();
    factory.AddCreator<BoosterCart>();
    factory.AddCreator<TurretCart>();
    factory.AddCreator<ViewCircle>();
    RegisterWorldActions();
}

}  // namespace Vantorin
