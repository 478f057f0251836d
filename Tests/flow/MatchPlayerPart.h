#pragma once

#include "MatchDeterminism.h"

namespace Vantorin {

// The first player in the whole match (MatchDeterminismTest), driven by keys
// and the wheel through the window's hand-over: besides the world part's
// flight (W, D, then A), Up and a wheel notch zoom, E fires the pistol, Tab
// follows the hero train, then the player is killed, chooses the burrower
// with 4 while dead, comes back at its spawn point and follows the train
// again. The hash adds the player's state, following, weapon and death.
MatchPart PlayerPart();

}  // namespace Vantorin
