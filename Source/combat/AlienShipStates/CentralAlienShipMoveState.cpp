#include "combat/AlienShipStates/CentralAlienShipMoveState.h"

#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "combat/AlienShipStates/Shared.h"
#include "core/Edge.h"
#include "physics/Body.h"

namespace Vantorin::AlienShipStates {

void CentralAlienShipMoveState::SetUp() {
    StateMachine* machine = MovementMachineOf(owner_);
    AIBot* bot = ComponentOf<AIBot>(owner_.Get());
    if (machine == nullptr || bot == nullptr) return;
    AddEdge(Edge::Create(
        machine,
        [bot] {
            // The region first: a region that went takes the route with it.
            const Region* region = bot->GetRegion();
            const IntrusiveList<PathLeg>& path = bot->GetPath();
            return path.Empty() || path.Begin()->from != region;
        },
        1));
    AddEdge(Edge::Create(
        machine, [bot] { return !bot->GetPath().Empty() && !bot->isNear_; }, 2));
    AddEdge(Edge::Create(
        machine, [bot] { return bot->isNear_; }, 3));
}

void CentralAlienShipMoveState::Enter() {
    GameObject* owner = owner_.Get();
    bot_ = ComponentOf<AIBot>(owner);
    body_ = ComponentOf<Body>(owner);
    // A ship sent home while already there, or with no home left, would
    // find no route and stand still for good: it is home, idle.
    AlienShip* ship = ComponentOf<AlienShip>(owner);
    if (ship == nullptr || bot_ == nullptr || ship->mode_ != AlienShip::Mode::ReturnHome) return;
    const AlienMind* mind = AlienMind::Current();
    const Region* home = mind != nullptr ? mind->GetHomeRegion() : nullptr;
    const Region* region = bot_->GetRegion();
    if (region != nullptr && (home == nullptr || home == region))
        ship->mode_ = AlienShip::Mode::Idle;
}

}  // namespace Vantorin::AlienShipStates
