#pragma once

#include "MatchDeterminism.h"

namespace Vantorin {

// The alien ships in the whole match (MatchDeterminismTest): the ships the
// mind spawns circle, search routes, cross, visit its mine and factory; a
// rocket's alert and the ships' modes set at a chosen frame send them to
// attack and abduct. The hash adds, per ship in the mind's order, its
// mode, task and task target, its bot's target and route, both machines'
// states and the logic object's place.
MatchPart ShipsPart();

}  // namespace Vantorin
