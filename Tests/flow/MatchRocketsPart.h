#pragma once

#include "MatchDeterminism.h"

namespace Vantorin {

// Rockets, cannons and the medic in the whole match (MatchDeterminismTest):
// a rocketeer charging and firing a rocket sent on at a bot, then riding
// one; a medic sucking at a bot beside it and throwing a grab arm at
// another; a cannon throwing its shot at a second one. The hash adds every
// rocket, cannon shot and grab arm (id, position, velocity, shooter, state),
// the cannons, the weapons' state and the bots' health.
MatchPart RocketsPart();

}  // namespace Vantorin
