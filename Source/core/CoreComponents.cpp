/*
 * Fills the factory with creators; StateMachine goes in twice, the second time under an explicit
 * string, so two names make the same class.
 */
#include "core/CoreComponents.h"

#include "core/ComponentCreator.h"
#include "core/Connector.h"
#include "core/Factory.h"
#include "core/StateMachine.h"
#include "core/Transform.h"

namespace Vantorin {

void RegisterCoreComponents(Factory& factory) {
    factory.AddCreator<Transform>();
    factory.AddCreator<Connector>();
    factory.AddCreator<StateMachine>();
    factory.AddCreator("ShootingStateMachine", new ComponentTypeCreator<StateMachine>);
}

}  // namespace Vantorin
