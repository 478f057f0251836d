/*
 * Gives the factory two creators, the second of which builds an ordinary Body under a name of its
 * own.
 */
#include "physics/PhysicsComponents.h"

#include "core/ComponentCreator.h"
#include "core/Factory.h"
#include "physics/Body.h"
#include "physics/CollisionList.h"

namespace Vantorin {

void RegisterPhysicsComponents(Factory& factory) {
    factory.AddCreator<CollisionList>();
    factory.AddCreator("ClickBody", new ComponentTypeCreator<Body>);
}

}  // namespace Vantorin
