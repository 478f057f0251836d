#include "MatchPlayerPart.h"

#include "combat/Competitor.h"
#include "combat/Player.h"
#include "combat/PlayerDeadState.h"
#include "combat/PlayerNormalState.h"
#include "combat/Weapon.h"
#include "core/KeyCodes.h"
#include "core/StateMachine.h"
#include "world/Train.h"

namespace Vantorin {

namespace {

void Tap(Match& match, int frame, uint8_t key) {
    match.Press(frame, key);
    match.Release(frame + 2, key);
}

void DrivePlayer(Match& match) {
    Tap(match, 60, KeyCode::Up);
    match.Wheel(70, 120);
    match.Wheel(71, 0);
    Tap(match, 100, KeyCode::Letter(Player::kPrimaryKey));
    Tap(match, 160, KeyCode::Tab);
    match.At(200, [&match] {
        Player* player = match.GetLogic().GetFirstPlayer();
        if (Competitor* competitor = ComponentOf<Competitor>(player ? player->GetOwner() : nullptr))
            competitor->Die(Handle<GameObject>());
    });
    Tap(match, 201, KeyCode::Digit(4));
}

// What the script must have done, whatever the hash: the first player is
// back on foot with the burrower chosen while dead, following the hero train.
void CheckTheScriptActed(Match& match) {
    const Player* player = match.GetLogic().GetFirstPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetStateMachine(), nullptr);
    EXPECT_EQ(player->GetStateMachine()->GetCurrentState(), Player::kNormal);
    const Competitor* competitor = ComponentOf<Competitor>(player->GetOwner());
    ASSERT_NE(competitor, nullptr);
    EXPECT_EQ(competitor->deaths_, 1);
    EXPECT_EQ(competitor->weaponKind_, 4);
    EXPECT_TRUE(player->following_);
    EXPECT_NE(ComponentOf<Train>(player->followed_.Get()), nullptr);
}

void HashPlayer(Match& match, MatchHash& hash) {
    if (match.IsOver()) CheckTheScriptActed(match);
    for (const Player* player : match.GetLogic().GetCombat().GetPlayers()) {
        hash.AddOwner(player);
        hash.Add(player->following_);
        hash.AddId(player->followed_.GetId());
        const StateMachine* machine = player->GetStateMachine();
        hash.Add(machine != nullptr ? machine->GetCurrentState() : -1);
        if (machine != nullptr && machine->GetStateCount() == 3) {
            const auto* normal =
                static_cast<const PlayerState::Normal*>(machine->GetState(Player::kNormal));
            const auto* dead =
                static_cast<const PlayerState::Dead*>(machine->GetState(Player::kDead));
            hash.AddId(normal->GetLastTrain().GetId());
            hash.Add(dead->GetCountdown());
            hash.Add(dead->IsWeaponChosen());
        }
        const GameObject* owner = player->GetOwner();
        if (const Competitor* competitor = ComponentOf<Competitor>(owner)) {
            hash.Add(competitor->weaponKind_);
            hash.Add(competitor->riding_);
            hash.Add(competitor->rideTime_);
            for (const Handle<Event>& event : competitor->weaponEvents_)
                hash.AddEventId(event.GetId());
        }
        if (const Weapon* weapon = Weapon::Of(owner)) hash.Add(weapon->cooldownTimer_);
    }
}

}  // namespace

MatchPart PlayerPart() {
    return {"player", DrivePlayer, HashPlayer};
}

}  // namespace Vantorin
