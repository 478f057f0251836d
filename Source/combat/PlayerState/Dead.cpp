/*
 * Runs the short death phase in which a player picks a weapon. Entering starts the countdown and
 * makes sure of a default weapon, each step may swap it, and the edge to the normal state opens
 * when the time is up. Leaving the state is what respawns the competitor.
 */
#include "combat/PlayerState/Dead.h"

#include "combat/Burrower.h"
#include "combat/Competitor.h"
#include "combat/LifeOSuction.h"
#include "combat/Player.h"
#include "combat/PlayerState/RocketRiding.h"
#include "combat/RocketLauncher.h"
#include "combat/ThrusterWeapon.h"
#include "core/Edge.h"
#include "core/FrameTime.h"
#include "core/StateMachine.h"
#include "input/Controller.h"
#include "input/GameControl.h"

namespace Vantorin::PlayerState {

namespace {

// What each of the face controls, GameControl::Take to FourthWeapon,
// chooses while dead.
struct WeaponChoice {
    const char* type;
    const char* file;
    int kind;
};
// Step uses the control's number directly as the row index, so the rows must keep the order of the
// controls, starting with Take at 0.
const WeaponChoice kChoices[] = {
    {RocketLauncher::kTypeName, RocketLauncher::kGenericFile, RocketLauncher::kWeaponKind},
    {LifeOSuction::kTypeName, LifeOSuction::kGenericFile, LifeOSuction::kWeaponKind},
    {ThrusterWeapon::kTypeName, "Components/ThrusterWeapons/GenericThrusterWeapon.kvd",
     ThrusterWeapon::kWeaponKind},
    {Burrower::kTypeName, "Components/Burrowers/GenericBurrower.kvd", Burrower::kWeaponKind},
};
// Row of the thruster weapon in kChoices; it must follow that row if the table is reordered.
constexpr int kThrusterChoice = 2;

}  // namespace

void Dead::SetUp() {
    StateMachine* machine = Player::StateParts(owner_, "dead", &player_, &competitor_);
    if (machine == nullptr) return;
    AddEdge(Edge::Create(
        machine, [this] { return countdown_ <= 0.0f && weaponChosen_; }, Player::kNormal));
}

void Dead::Enter() {
    countdown_ = kCountdown;
    // The default weapon counts as a choice, so a player who presses nothing still comes back once
    // the countdown ends.
    weaponChosen_ = true;
    if (competitor_ == nullptr) return;
    // A competitor that died through Competitor::Die has begun its death
    // already; it begins again here, as a new player's does.
    competitor_->BeginDeath();
    competitor_->dead_ = true;
    if (competitor_->riding_) RocketRiding::LetGo(*competitor_);
    if (competitor_->weaponKind_ != ThrusterWeapon::kWeaponKind) Arm(kThrusterChoice);
}

void Dead::Act() {
    Step(CoreFrameTime());
}

// From 0.1, frames of 0.04 leave 0.06, 0.02 and then -0.02, which opens the edge. A frame that
// picks the weapon already held returns early and takes nothing off the countdown.
void Dead::Step(float frameTime) {
    const Controller* controller = player_ != nullptr ? player_->GetController() : nullptr;
    int chosen = -1;
    if (controller != nullptr)
        for (int control = GameControl::Take; control <= GameControl::FourthWeapon; ++control)
            if (controller->IsTriggered(control)) chosen = control;
    if (chosen >= 0) {
        weaponChosen_ = true;
        if (competitor_ != nullptr && competitor_->weaponKind_ == kChoices[chosen].kind) return;
        Arm(chosen);
    }
    countdown_ -= frameTime;
}

// Takes an index into kChoices, 0 to 3, not a weapon kind.
void Dead::Arm(int choice) {
    GameObject* owner = owner_.Get();
    if (owner == nullptr) return;
    const WeaponChoice& weapon = kChoices[choice];
    Weapon::Give(owner, weapon.type, weapon.file);
}

void Dead::Exit() {
    if (competitor_ != nullptr) competitor_->Respawn();
}

}  // namespace Vantorin::PlayerState
