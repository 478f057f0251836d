#pragma once

#include "flow/BaseLevel.h"

namespace Vantorin {

class Planet;

// Planets joined by pathways, which the main level does not open yet,
// opened with VANTORIN_START=Planets: it loads
// "Levels/Planets/GameObjects.kvd" and opens a path from each planet to the
// next one loaded, so the planets decorate themselves and the rails and
// arches of their pathways stand between them; the player's train with two
// passenger carts runs from the first planet on.
class PlanetsScreen : public BaseLevel {
public:
    PlanetsScreen() : BaseLevel("Planets") {}

    void Initialize() override;

private:
    static constexpr int kCarts = 2;
    // The hero train circling `from`, bound for `to`, with its carts.
    static void RunTrain(Planet& from, Planet& to);
};

}  // namespace Vantorin
