/*
 * Gives the choosing state its two ways out. The tests are opposites on the same flag,
 * isSearching_, so one of them holds whenever the edges are polled, and the state never has to
 * wait for a target.
 */
#include "combat/AlienShipStates/CentralAlienShipShootState.h"

#include "combat/AIBot.h"
#include "combat/AlienShipStates/Shared.h"
#include "core/Edge.h"
#include "physics/Body.h"

namespace Vantorin::AlienShipStates {

void CentralAlienShipShootState::SetUp() {
    StateMachine* machine = ShootingMachineOf(owner_);
    AIBot* bot = ComponentOf<AIBot>(owner_.Get());
    // Without a machine or a bot no edge is added, since both callbacks read the captured bot
    // pointer unchecked.
    if (machine == nullptr || bot == nullptr) return;
    AddEdge(Edge::Create(
        machine, [bot] { return bot->isSearching_; }, 1));
    AddEdge(Edge::Create(
        machine, [bot] { return !bot->isSearching_; }, 2));
}

void CentralAlienShipShootState::Enter() {
    GameObject* owner = owner_.Get();
    bot_ = ComponentOf<AIBot>(owner);
    body_ = ComponentOf<Body>(owner);
}

}  // namespace Vantorin::AlienShipStates
