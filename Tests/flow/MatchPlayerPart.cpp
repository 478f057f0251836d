#include "MatchPlayerPart.h"

#include <memory>

#include "combat/Burrower.h"
#include "combat/Competitor.h"
#include "combat/Player.h"
#include "combat/PlayerState/Dead.h"
#include "combat/PlayerState/Normal.h"
#include "combat/RocketLauncher.h"
#include "combat/ThrusterWeapon.h"
#include "combat/Weapon.h"
#include "core/Connector.h"
#include "core/KeyCodes.h"
#include "core/StateMachine.h"
#include "world/Train.h"

namespace Vantorin {

namespace {

constexpr uint8_t kPrimary = KeyCode::Letter(Player::kPrimaryKey);
constexpr uint8_t kSecondary = KeyCode::Letter(Player::kSecondaryKey);

// What the script saw the player do at the frames it looked, checked once
// the match is over.
struct Seen {
    int pistolShots = 0;
    bool rodeARocket = false;
    bool boostedOff = false;
    bool burrowed = false;
    bool burst = false;
};

Player* FirstPlayer(Match& match) {
    return match.GetLogic().GetCombat().GetFirstPlayer();
}

Competitor* CompetitorOf(Player* player) {
    return ComponentOf<Competitor>(player != nullptr ? player->GetOwner() : nullptr);
}

template <class W>
W* WeaponOf(Match& match) {
    Player* player = FirstPlayer(match);
    return ComponentOf<W>(player != nullptr ? player->GetOwner() : nullptr);
}

void Tap(Match& match, int frame, uint8_t key) {
    match.Press(frame, key);
    match.Release(frame + 2, key);
}

void Hold(Match& match, int from, int to, uint8_t key) {
    match.Press(from, key);
    match.Release(to, key);
}

void Kill(Match& match, int frame) {
    match.At(frame, [&match] {
        if (Competitor* competitor = CompetitorOf(FirstPlayer(match)))
            competitor->Die(Handle<GameObject>());
    });
}

// The weapon of that kind fired in the frames just before: its cooldown
// runs again.
template <class W>
bool JustFired(Match& match) {
    const W* weapon = WeaponOf<W>(match);
    return weapon != nullptr && weapon->cooldownTimer_ > 0.0f;
}

// The player's keys, each acting as a person's would (the weapon's release
// fires): besides the world part's flight (W, D, then A), Up and a wheel
// notch zoom, E fires the pistol, Tab follows the hero train, and E held
// over the first pause fires again once it ends. Killed, the player comes
// back with the rocket launcher (space while dead), rides a rocket (R),
// steers it with W over the second pause and boosts off with space. Killed
// again, it comes back with the burrower (4), stops following (W), digs into
// the planet under it (R held) over the fourth pause and surfaces, fires a
// shotgun burst (E) and follows the train again.
void DrivePlayer(Match& match, const std::shared_ptr<Seen>& seen) {
    Tap(match, 60, KeyCode::Up);
    match.Wheel(70, 120);
    match.Wheel(71, 0);
    Tap(match, 100, kPrimary);
    match.At(104, [&match, seen] {
        if (JustFired<ThrusterWeapon>(match)) ++seen->pistolShots;
    });
    Tap(match, 160, KeyCode::Tab);
    Hold(match, 236, 244, kPrimary);
    match.At(248, [&match, seen] {
        if (JustFired<ThrusterWeapon>(match)) ++seen->pistolShots;
    });

    Kill(match, 280);
    Tap(match, 281, KeyCode::Space);
    Tap(match, 590, kSecondary);
    Hold(match, 595, 630, KeyCode::Letter('W'));
    match.At(610, [&match, seen] {
        const Competitor* competitor = CompetitorOf(FirstPlayer(match));
        seen->rodeARocket = competitor != nullptr && competitor->riding_;
    });
    Hold(match, 640, 660, KeyCode::Space);
    match.At(670, [&match, seen] {
        const RocketLauncher* launcher = WeaponOf<RocketLauncher>(match);
        const Connector* rocket =
            ComponentOf<Connector>(launcher != nullptr ? launcher->GetRocket().Get() : nullptr);
        seen->boostedOff = launcher != nullptr && !launcher->IsRiding() &&
                           (rocket == nullptr || rocket->GetAttached().empty());
    });

    Kill(match, 685);
    Tap(match, 686, KeyCode::Digit(4));
    Tap(match, 720, KeyCode::Letter('W'));
    Hold(match, 740, 830, kSecondary);
    match.At(810, [&match, seen] {
        const Burrower* burrower = WeaponOf<Burrower>(match);
        seen->burrowed = burrower != nullptr && burrower->IsBurrowed();
    });
    Tap(match, 900, kPrimary);
    match.At(904, [&match, seen] { seen->burst = JustFired<Burrower>(match); });
    Tap(match, 960, KeyCode::Tab);
}

// What the script must have done, whatever the hash: the first player fired
// twice, rode and left a rocket, dug in and fired a burst, and is back on
// foot with the burrower, following the hero train.
void CheckTheScriptActed(Match& match, const Seen& seen) {
    EXPECT_EQ(seen.pistolShots, 2);
    EXPECT_TRUE(seen.rodeARocket);
    EXPECT_TRUE(seen.boostedOff);
    EXPECT_TRUE(seen.burrowed);
    EXPECT_TRUE(seen.burst);
    const Player* player = match.GetLogic().GetCombat().GetFirstPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetStateMachine(), nullptr);
    EXPECT_EQ(player->GetStateMachine()->GetCurrentState(), Player::kNormal);
    const Competitor* competitor = ComponentOf<Competitor>(player->GetOwner());
    ASSERT_NE(competitor, nullptr);
    EXPECT_EQ(competitor->deaths_, 2);
    EXPECT_EQ(competitor->weaponKind_, Burrower::kWeaponKind);
    EXPECT_TRUE(player->following_);
    EXPECT_NE(ComponentOf<Train>(player->followed_.Get()), nullptr);
}

void HashPlayer(Match& match, MatchHash& hash, const Seen& seen) {
    if (match.IsOver()) CheckTheScriptActed(match, seen);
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
            hash.AddId(competitor->rocket_.GetId());
            for (const Handle<Event>& event : competitor->weaponEvents_)
                hash.AddEventId(event.GetId());
        }
        if (const Weapon* weapon = Weapon::Of(owner)) hash.Add(weapon->cooldownTimer_);
        if (const auto* launcher = ComponentOf<RocketLauncher>(owner)) {
            hash.Add(launcher->IsRiding());
            hash.Add(launcher->GetCharge());
        }
        if (const auto* burrower = ComponentOf<Burrower>(owner)) {
            hash.Add(burrower->IsBurrowed());
            hash.Add(burrower->IsSurfacing());
            hash.Add(burrower->GetDigTimer());
        }
    }
}

}  // namespace

MatchPart PlayerPart() {
    auto seen = std::make_shared<Seen>();
    return {"player", [seen](Match& match) { DrivePlayer(match, seen); },
            [seen](Match& match, MatchHash& hash) { HashPlayer(match, hash, *seen); }};
}

}  // namespace Vantorin
