#include "combat/CombatComponents.h"

#include "combat/AIBot.h"
#include "combat/AssaultRifle.h"
#include "combat/Brain.h"
#include "combat/Competitor.h"
#include "combat/Followable.h"
#include "combat/Health.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "combat/Selector.h"
#include "combat/Thruster.h"
#include "core/Factory.h"

namespace Vantorin {

void RegisterCombatComponents(Factory& factory) {
    factory.AddCreator<Competitor>();
    factory.AddCreator<Health>();
    factory.AddCreator<Brain>();
    factory.AddCreator<AIBot>();
    factory.AddCreator<Selector>();
    factory.AddCreator<Followable>();
    factory.AddCreator<AssaultRifle>();
    factory.AddCreator<Thruster>();
    factory.AddCreator<PlayerHud>();
    factory.AddCreator<Player>();
}

}  // namespace Vantorin
