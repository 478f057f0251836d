/*
 * Tells the factory which combat components it can create, one AddCreator call for each type. The
 * types registered are the ones that objects carry themselves; shared bases such as Bullet and
 * Class are left out, and their subclasses are listed instead.
 */
#include "combat/CombatComponents.h"

#include "combat/AIBot.h"
#include "combat/AlienFactory.h"
#include "combat/AlienMine.h"
#include "combat/AlienResource.h"
#include "combat/AlienShip.h"
#include "combat/AssaultRifle.h"
#include "combat/Brain.h"
#include "combat/Burrower.h"
#include "combat/Cannon.h"
#include "combat/CannonShot.h"
#include "combat/Competitor.h"
#include "combat/EnergyBar.h"
#include "combat/Followable.h"
#include "combat/GrabArm.h"
#include "combat/Health.h"
#include "combat/LifeOSuction.h"
#include "combat/MedicBullet.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "combat/Rocket.h"
#include "combat/RocketLauncher.h"
#include "combat/Selector.h"
#include "combat/Thruster.h"
#include "combat/ThrusterWeapon.h"
#include "combat/Turret.h"
#include "combat/VectorBullet.h"
#include "core/Factory.h"

namespace Vantorin {

// Belongs before the first object that uses one of these components is created. A new combat
// component needs both its include above and a line here.
void RegisterCombatComponents(Factory& factory) {
    factory.AddCreator<EnergyBar>();
    factory.AddCreator<Competitor>();
    factory.AddCreator<Cannon>();
    // Cannon::Fire looks for this component on the object it creates; without it the shot would
    // appear but not be launched.
    factory.AddCreator<CannonShot>();
    factory.AddCreator<Turret>();
    factory.AddCreator<Health>();
    // Registered although it does nothing, because data files name it.
    factory.AddCreator<Brain>();
    factory.AddCreator<AIBot>();
    factory.AddCreator<AlienShip>();
    factory.AddCreator<AlienMine>();
    factory.AddCreator<AlienResource>();
    factory.AddCreator<AlienFactory>();
    factory.AddCreator<Selector>();
    factory.AddCreator<Followable>();
    factory.AddCreator<AssaultRifle>();
    factory.AddCreator<RocketLauncher>();
    factory.AddCreator<LifeOSuction>();
    factory.AddCreator<Burrower>();
    factory.AddCreator<Rocket>();
    factory.AddCreator<VectorBullet>();
    factory.AddCreator<MedicBullet>();
    factory.AddCreator<GrabArm>();
    factory.AddCreator<Thruster>();
    factory.AddCreator<ThrusterWeapon>();
    factory.AddCreator<PlayerHud>();
    factory.AddCreator<Player>();
}

}  // namespace Vantorin
