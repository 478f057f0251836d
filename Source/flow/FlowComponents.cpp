#include "flow/FlowComponents.h"

#include "core/Factory.h"
#include "flow/Slider.h"

namespace Vantorin {

void RegisterFlowComponents(Factory& factory) {
    factory.AddCreator<Slider>();
}

}  // namespace Vantorin
