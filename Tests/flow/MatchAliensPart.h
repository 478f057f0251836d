#pragma once

#include "MatchDeterminism.h"

namespace Vantorin {

// The aliens and the turrets in the whole match (MatchDeterminismTest): the
// mind expands (a mine, a factory and a ship on a planet it picks), is paid
// for two more ships, and a turret put down on its home planet shoots at its
// buildings. The hash adds the mind's state and lists (by object id) and
// every turret (id, armed, cooldown, the industry below, position).
MatchPart AliensPart();

}  // namespace Vantorin
