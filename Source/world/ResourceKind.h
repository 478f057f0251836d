#pragma once

namespace Vantorin {

// The kinds of resource: what the ghost table is indexed by and what
// transportables and carts test. Peers and data rely on the numbers; 5 is
// unused. Alien buildings (9) have no ghost.
namespace ResourceKind {
constexpr int Industry = 0;
constexpr int Housing = 1;
constexpr int Bridge = 2;
constexpr int Turret = 3;
constexpr int Cannon = 4;
constexpr int BoosterCart = 6;
constexpr int PassengerCart = 7;
constexpr int TurretCart = 8;
constexpr int AlienBuilding = 9;
// Kinds 0 to 8 may have a ghost.
constexpr int GhostCount = 9;

// The buildings: what a player picks up by a click and puts down on a
// planet. Carts go onto trains; the aliens place their own buildings.
constexpr bool IsBuilding(int kind) {
    return kind >= Industry && kind <= Cannon;
}
}  // namespace ResourceKind

}  // namespace Vantorin
