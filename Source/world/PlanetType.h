#pragma once

namespace Vantorin {

// The kinds of planet, written in data files by name ("REGULAR", "SAND",
// "ICE", "ABANDONED"; see Planet::StringToType).
enum PlanetType { REGULAR = 0, SAND = 1, ICE = 2, ABANDONED = 3 };

}  // namespace Vantorin
