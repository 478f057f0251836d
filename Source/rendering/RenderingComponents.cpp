/*
 * Registers three component types in one place, so the caller needs none of their headers, only a
 * Factory.
 */
#include "rendering/RenderingComponents.h"

#include "core/Factory.h"
#include "rendering/SpaceDust.h"
#include "rendering/Spotlight.h"
#include "rendering/TV.h"

namespace Vantorin {

void RegisterRenderingComponents(Factory& factory) {
    factory.AddCreator<TV>();
    factory.AddCreator<Spotlight>();
    factory.AddCreator<SpaceDust>();
}

}  // namespace Vantorin
