/*
 * Supplies a match part from two free functions: one schedules a single change to the alien mind
 * at a fixed frame, the other feeds each ship's state into the match hash. Both reach the ships
 * through the mind held by the match's logic, and the order of the mind's list decides both the
 * modes given and the order of hashing.
 */
#include "MatchShipsPart.h"

#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "world/Region.h"

namespace Vantorin {

namespace {

// After the mind's first ships have started circling: every ship attacks
// or abducts, by its place in the mind's list.
constexpr int kAttackFrame = 150;

// The ships are looked up when the frame comes, not at set-up; with three ships the first and
// third attack and the second abducts.
void SetUpShips(Match& match) {
    match.At(kAttackFrame, [&match] {
        AlienMind& mind = match.GetLogic().GetAlienMind();
        mind.Alert();
        int index = 0;
        for (AlienShip* ship : mind.GetShips())
            ship->mode_ = index++ % 2 == 0 ? AlienShip::Mode::Attack : AlienShip::Mode::Abduct;
    });
}

void HashShips(Match& match, MatchHash& hash) {
    const AlienMind& mind = match.GetLogic().GetAlienMind();
    for (const AlienShip* ship : mind.GetShips()) {
        hash.AddOwner(ship);
        hash.Add(ship->mode_);
        hash.Add(ship->task_);
        hash.AddId(ship->taskTarget_.GetId());
        hash.Add(ship->isChasing_);
        hash.Add(ship->modeTimer_);
        if (ship->movementMachine_ != nullptr) hash.Add(ship->movementMachine_->GetCurrentState());
        if (ship->shootingMachine_ != nullptr) hash.Add(ship->shootingMachine_->GetCurrentState());
        if (AIBot* bot = ship->bot_) {
            hash.AddId(bot->target_.GetId());
            hash.AddOwner(bot->GetRegion());
            // The size goes in ahead of the legs, so paths of different lengths stay apart in the
            // hash.
            hash.Add(bot->GetPath().Size());
            for (const PathLeg& leg : bot->GetPath()) {
                hash.AddOwner(leg.from);
                hash.AddOwner(leg.to);
            }
        }
        if (const Transform* logic = ship->GetOwner()->GetComponent<Transform>())
            hash.Add(logic->position_);
        if (const Transform* body = ComponentOf<Transform>(ship->GetShipBody()))
            hash.Add(body->position_);
    }
}

}  // namespace

MatchPart ShipsPart() {
    return {"ships", SetUpShips, HashShips};
}

}  // namespace Vantorin
