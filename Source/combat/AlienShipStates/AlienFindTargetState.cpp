/*
 * Chooses what a hostile ship shoots at and passes it to the ship's AIBot. Enter looks up the bot
 * and the ship; Update then tries the planet's first resource until TargetFor accepts it. Clearing
 * isSearching_ is what lets the edge from SetUp fire.
 */
#include "combat/AlienShipStates/AlienFindTargetState.h"

#include "combat/AIBot.h"
#include "combat/AlienShip.h"
#include "combat/AlienShipStates/Shared.h"
#include "combat/Health.h"
#include "core/Edge.h"
#include "core/FrameTime.h"
#include "world/Industry.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/Resource.h"

namespace Vantorin::AlienShipStates {

void AlienFindTargetState::SetUp() {
    StateMachine* machine = ShootingMachineOf(owner_);
    AIBot* bot = ComponentOf<AIBot>(owner_.Get());
    if (machine == nullptr || bot == nullptr) return;
    AddEdge(Edge::Create(
        machine, [bot] { return !bot->isSearching_; }, 0));
}

void AlienFindTargetState::Enter() {
    GameObject* owner = owner_.Get();
    bot_ = ComponentOf<AIBot>(owner);
    ship_ = ComponentOf<AlienShip>(owner);
}

GameObject* AlienFindTargetState::TargetFor(GameObject* first) {
    // Bots are refused even though they may have a Health.
    if (first == nullptr || first->GetComponent<Health>() == nullptr ||
        first->GetComponent<AIBot>() != nullptr)
        return nullptr;
    GameObject* target = first;
    // Up a stack of industries; a turret on top is no industry.
    for (Industry* industry = first->GetComponent<Industry>(); industry != nullptr;) {
        // With industries A, B and C stacked and a turret on C, the target moves from A to B to C.
        // The turret has no Industry, so the loop ends with C as the target.
        Resource* next = industry->GetNext();
        GameObject* above = next != nullptr ? next->GetOwner() : nullptr;
        industry = ComponentOf<Industry>(above);
        if (industry != nullptr) target = above;
    }
    return target;
}

void AlienFindTargetState::Update() {
    if (bot_ == nullptr || ship_ == nullptr || IsStillFrame()) return;
    if (ship_->mode_ != AlienShip::Mode::Attack && ship_->mode_ != AlienShip::Mode::Abduct) return;
    const Region* region = bot_->GetRegion();
    Planet* planet = region != nullptr ? region->GetPlanet() : nullptr;
    if (planet == nullptr || planet->GetResources().Empty()) return;
    GameObject* target = TargetFor(planet->GetResources().Begin()->GetOwner());
    // The bot goes on searching, so the next moving frame tries again.
    if (target == nullptr) return;
    bot_->target_ = target->GetHandle();
    bot_->isSearching_ = false;
}

}  // namespace Vantorin::AlienShipStates
