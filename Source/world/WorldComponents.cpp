#include "world/WorldComponents.h"

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "network/MessageRouter.h"
#include "network/NetworkMessageBase.h"
#include "world/FloatingObject.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/SpawnPoint.h"
#include "world/ViewCircle.h"

namespace Vantorin {

namespace {

void RegisterWorldActions() {
    for (int type :
         {MessageType::SelectResource, MessageType::ReleaseResource, MessageType::PlaceResource})
        MessageRouter::SetAction(type, {"BaseResource", nullptr});
    MessageRouter::SetAction(MessageType::SelectComet, {"Comet", nullptr});
    // The train's components read its update themselves.
    MessageRouter::SetAction(MessageType::UpdateTrain,
                             {nullptr, [](NetworkMessageBase& message, GameObject& train,
                                          GameObject*) { train.SendMessage(&message); }});
}

}  // namespace

void RegisterWorldComponents(Factory& factory) {
    factory.AddCreator<Planet>();
    factory.AddCreator<SpawnPoint>();
    factory.AddCreator<FloatingObject>();
    factory.AddCreator<Region>();
    factory.AddCreator<ViewCircle>();
    RegisterWorldActions();
}

}  // namespace Vantorin
