#include "combat/CombatComponents.h"

#include "combat/Competitor.h"
#include "combat/Followable.h"
#include "combat/Health.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "combat/Selector.h"
#include "core/Factory.h"

namespace Vantorin {

void RegisterCombatComponents(Factory& factory) {
    factory.AddCreator<Competitor>();
    factory.AddCreator<Health>();
    factory.AddCreator<Selector>();
    factory.AddCreator<Followable>();
    factory.AddCreator<PlayerHud>();
    factory.AddCreator<Player>();
}

}  // namespace Vantorin
