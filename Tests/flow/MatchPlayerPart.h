#pragma once

#include "MatchDeterminism.h"

namespace Vantorin {

// The first player in the whole match (MatchDeterminismTest), driven by keys
// and the wheel through the window's hand-over: besides the world part's
// flight (W, D, then A), Up and a wheel notch zoom, E fires the pistol
// twice, Tab follows the hero train; killed, the player comes back with the
// rocket launcher, rides a rocket, steers it and boosts off; killed again,
// it comes back with the burrower, digs into the planet under it, surfaces,
// fires a shotgun burst and follows the train again. The pauses of
// MatchDeterminismTest come while it fires, rides and digs. The hash adds
// the player's state, following, weapon, ride, dig and deaths.
MatchPart PlayerPart();

}  // namespace Vantorin
