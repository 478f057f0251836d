/*
 * Chooses a bot's target region and searches a route to it, all on entering; the edge made in
 * SetUp then lets the machine move on. The choices are tried in order: the route already held, a
 * returning ship's home, a random region.
 */
#include "combat/GenericAIStates/PathFindingState.h"

#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "core/Assert.h"
#include "core/Edge.h"
#include "core/Random.h"
#include "core/StateMachine.h"
#include "world/WorldRegistry.h"

namespace Vantorin::GenericAIStates {

void PathFindingState::SetUp() {
    GameObject* owner = owner_.Get();
    auto* machine = owner != nullptr
                        ? dynamic_cast<StateMachine*>(owner->GetComponent(StateMachine::kTypeName))
                        : nullptr;
    VANTORIN_FAIL_RETURN(machine == nullptr,
                         "A path finding state needs its object's StateMachine.");
    AddEdge(Edge::Create(
        machine, [] { return true; }, 0));
}

void PathFindingState::Enter() {
    GameObject* owner = owner_.Get();
    bot_ = owner != nullptr ? owner->GetComponent<AIBot>() : nullptr;
    VANTORIN_FAIL_RETURN(bot_ == nullptr, "A path finding state needs its object's AIBot.");
    // This branch sets no target, so the search uses the one the bot already has; it comes first,
    // even for a ship returning home.
    if (!bot_->GetPath().Empty()) {
        bot_->ClearPath();
        bot_->FindPath();
        return;
    }
    if (bot_->GetRegion() == nullptr) return;
    const AlienShip* ship = owner->GetComponent<AlienShip>();
    if (ship != nullptr && ship->mode_ == AlienShip::Mode::ReturnHome) {
        // Home is the mind's home planet's region; with none, no route.
        const AlienMind* mind = AlienMind::Current();
        Region* home = mind != nullptr ? mind->GetHomeRegion() : nullptr;
        // Returning here keeps a ship without a home from falling through to a random region.
        if (home == nullptr) return;
        bot_->SetTargetRegion(home);
        bot_->FindPath();
        return;
    }
    WorldRegistry* world = WorldRegistry::Current();
    if (world == nullptr || world->GetRegions().empty()) return;
    const std::vector<Region*>& regions = world->GetRegions();
    // The check for an empty list above keeps the divisor from being zero; with 5 regions, a
    // Random() of 13 picks index 3.
    bot_->SetTargetRegion(regions[static_cast<size_t>(Random()) % regions.size()]);
    bot_->FindPath();
}

}  // namespace Vantorin::GenericAIStates
