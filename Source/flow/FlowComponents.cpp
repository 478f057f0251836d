/*
 * Tells the factory how to make the front's components; game logic's constructor calls it after
 * the lower layers' registrations.
 */
#include "flow/FlowComponents.h"

#include "core/Factory.h"
#include "flow/MenuSelector.h"
#include "flow/PauseMenuMailBox.h"
#include "flow/Slider.h"

namespace Vantorin {

void RegisterFlowComponents(Factory& factory) {
    factory.AddCreator<PauseMenuMailBox>();
    factory.AddCreator<Slider>();
    factory.AddCreator<MenuSelector>();
}

}  // namespace Vantorin
