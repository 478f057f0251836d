/*
 * Connects the economy to the factory and the message router. One call to
 * RegisterEconomyComponents adds the component creators and then sets an apply hook for each of
 * three message types. Each hook looks up the resource with ResourceOf and leaves the message
 * without effect when there is none.
 */
#include "world/EconomyComponents.h"

#include "core/Factory.h"
#include "core/GameObject.h"
#include "network/MessageRouter.h"
#include "network/PlaceResourceMessage.h"
#include "world/BaseResource.h"
#include "world/Housing.h"
#include "world/Industry.h"
#include "world/Resource.h"
#include "world/Transportable.h"
#include "world/Worker.h"

namespace Vantorin {

namespace {

void RegisterResourceActions() {
    MessageRouter::SetApplyHook(MessageType::SelectResource,
                                [](NetworkMessageBase&, GameObject& resource, GameObject*) {
                                    if (Resource* r = ResourceOf(&resource)) r->PickUp();
                                });
    MessageRouter::SetApplyHook(MessageType::ReleaseResource,
                                [](NetworkMessageBase&, GameObject& resource, GameObject*) {
                                    if (Resource* r = ResourceOf(&resource)) r->Release();
                                });
    MessageRouter::SetApplyHook(
        MessageType::PlaceResource,
        [](NetworkMessageBase& message, GameObject& resource, GameObject* planet) {
            // The planet may be null, and then the resource is not placed. The cast below relies
            // on this hook being set for PlaceResource messages alone.
            Resource* r = ResourceOf(&resource);
            if (r != nullptr && planet != nullptr)
                r->Place(static_cast<PlaceResourceMessage&>(message).angle_, *planet);
        });
}

}  // namespace

void RegisterEconomyComponents(Factory& factory) {
    factory.AddCreator<Housing>();
    factory.AddCreator<Industry>();
    factory.AddCreator<BaseResource>();
    factory.AddCreator<Transportable>();
    factory.AddCreator<Worker>();
    RegisterResourceActions();
}

}  // namespace Vantorin
