#pragma once

#include "MatchDeterminism.h"

namespace Vantorin {

// Weapons in the whole match (MatchDeterminismTest): a gunner (thruster
// weapon) and a digger (burrower) beside a bot whose target is a second bot,
// the gunner firing pistol bullets at the bot, the digger shotgun bursts.
// The hash adds every shot in flight (id, position, velocity, shooter,
// state) and each weapon's cooldown.
MatchPart WeaponsPart();

}  // namespace Vantorin
