/*
 * Runs a fighter's life from hit to return. TakeDamage lowers the health and calls Die at zero;
 * Die settles the score and calls BeginDeath, which picks a spawn point and sets protected_; Step
 * holds the body there until Respawn clears dead_, and a timer later runs EndProtection. So
 * protected_ outlasts dead_, and it also decides whether a shared spawn point goes on sparkling.
 * Both timers capture the competitor itself, so their handles are kept and must be cancelled
 * before it is destroyed.
 */
#include "combat/Competitor.h"

#include <algorithm>

#include "combat/AIBot.h"
#include "combat/CombatRegistry.h"
#include "combat/Thruster.h"
#include "combat/Weapon.h"
#include "core/Connector.h"
#include "core/Core.h"
#include "core/Events.h"
#include "core/FilePath.h"
#include "core/Matrix.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "rendering/Model.h"
#include "rendering/SkeletonAnimator.h"
#include "rendering/Sparkle.h"
#include "world/AnnouncerList.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

namespace {

Handle<GameObject> RandomSpawnPoint(int team) {
    WorldRegistry* world = WorldRegistry::Current();
    return world != nullptr ? world->GetSpawnPoints().GetRandomSpawnPoint(team)
                            : Handle<GameObject>();
}

// The range is tested here because GetTeam would report a bad number and return its spare team,
// while the callers need null to mean that there is nothing to count for.
Team* TeamOf(CombatRegistry* registry, int team) {
    if (registry == nullptr || team < 0 || team >= CombatRegistry::kTeamCount) return nullptr;
    return &registry->GetTeam(team);
}

void FadeTowardsOne(float& value, float step) {
    if (value < 1.0f) value = std::min(1.0f, value + step);
}

}  // namespace

Competitor::~Competitor() {
    Cancel(respawnCall_);
    Cancel(protectionEndCall_);
    if (CombatRegistry* registry = Registry()) registry->RemoveCompetitor(this);
}

void Competitor::Cancel(Handle<Event>& call) {
    // Without Events there is nothing to remove the call from; the handle is emptied all the same,
    // so a second Cancel does nothing.
    if (Events::Exists() && call.IsValid()) Events::Instance()->Remove(call);
    call = Handle<Event>();
}

CombatRegistry* Competitor::Registry() const {
    return combat_.Get();
}

void Competitor::Serialize(Stream& stream) {
    stream.Write("[MaxHealth]").Write(maxHealth_).Write("\n");
    stream.Write("[MoveForce]").Write(moveForce_).Write("\n");
    stream.Write("[JumpForce]").Write(jumpForce_).Write("\n");
    stream.Write("[MaxJumpTime]").Write(maxJumpTime_).Write("\n");
    stream.Write("[AirSlowdown]").Write(airSlowdown_).Write("\n");
    stream.Write("[MaxAirSlowdown]").Write(maxAirSlowdown_).Write("\n");
}

void Competitor::Deserialize(Stream& stream) {
    stream.ReadChecked(maxHealth_, "[MaxHealth]", kNotNegative)
        .ReadChecked(moveForce_, "[MoveForce]")
        .ReadChecked(jumpForce_, "[JumpForce]")
        .ReadChecked(maxJumpTime_, "[MaxJumpTime]", kNotNegative);
    stream.ReadChecked(airSlowdown_, "[AirSlowdown]", kNotNegative)
        .ReadChecked(maxAirSlowdown_, "[MaxAirSlowdown]", kNotNegative);
}

void Competitor::Initialize() {
    if (owner_ != nullptr) {
        transform_ = owner_->GetComponent<Transform>();
        body_ = owner_->GetComponent<Body>();
        connector_ = owner_->GetComponent<Connector>();
    }
    CombatRegistry* combat = CombatRegistry::Current();
    // A competitor that has already joined is not added again, so a second Initialize only
    // refreshes the component pointers.
    if (combat == nullptr || combat_.Get() != nullptr) return;
    combat->AddCompetitor(this);
    combat_.Join(combat);
}

void Competitor::Update() {
    Step(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

void Competitor::Step(float frameTime) {
    if (dead_) {
        const GameObject* point = spawnPoint_.Get();
        if (point == nullptr) {
            spawnPoint_ = RandomSpawnPoint(team_);
            return;
        }
        const Transform* at = spawnAt_.Of(*point);
        // The position is rewritten on every frame while dead, which undoes any other movement and
        // follows the point if it moves.
        if (transform_ != nullptr && at != nullptr) transform_->position_ = at->position_;
    }
    if (transform_ != nullptr)
        facing_ = MatrixRow(MatrixRotationQuaternion(transform_->rotation_), 1);

    Model* model = owner_ != nullptr ? model_.Of(*owner_) : nullptr;
    if (model == nullptr) return;
    if (model->colour_[1] < 1.0f) {
        // At 3 units a second a channel needs a third of a second from 0 to 1: frames of 0.1
        // seconds give 0.3, 0.6, 0.9 and then 1, where the minimum stops it.
        FadeTowardsOne(model->colour_[1], kFlashFadeRate * frameTime);
        FadeTowardsOne(model->colour_[2], kFlashFadeRate * frameTime);
        model->ColourWritten();
    }
    SkeletonAnimator* animator = model->GetAnimator();
    if (body_ == nullptr || animator == nullptr) return;
    if (body_->velocity_.Length() < kStandingSpeed) {
        animator->paused_ = true;
        animator->time_ = 0.0f;
    } else {
        animator->paused_ = false;
    }
}

void Competitor::TakeDamage(const Handle<GameObject>& source) {
    // Death sets protected_, so hits on the dead end here and cannot count a second death.
    if (protected_) return;
    const bool own = owner_ != nullptr && source.GetId() == owner_->GetId();
    // From 100 health, hits of 30 leave 70, 40 and 10, and the fourth kills; hits from the own
    // object take 4.5 each, so the 23rd kills.
    health_ -= own ? kSelfDamage : kDamage;
    if (health_ > 0.0f) return;
    health_ = 0.0f;
    Die(source);
}

void Competitor::Die(const Handle<GameObject>& killer) {
    const GameObject* killerObject = killer.Get();
    // Ids are compared, not pointers, so this also works when the killer's object is gone; such a
    // killer is announced as kNameless.
    const bool suicide = owner_ != nullptr && killer.GetId() == owner_->GetId();
    if (!suicide) {
        if (Competitor* credited = ComponentOf<Competitor>(killerObject)) {
            // The count goes up before UpdateLeader runs, because the leader is the member with
            // the most kills and this kill may decide it.
            credited->kills_ += 1;
            if (Team* team = TeamOf(credited->Registry(), credited->team_))
                team->UpdateLeader(credited->team_);
        }
    }
    deaths_ += 1;
    if (Team* team = TeamOf(Registry(), team_)) team->deaths_ += 1;

    dead_ = true;
    BeginDeath();
    // The first handle stands for the whole set: when it is empty, the others are not looked at.
    if (weaponEvents_[0].IsValid())
        for (const Handle<Event>& event : weaponEvents_)
            if (Event* resolved = event.Get()) resolved->Disable();
    if (Weapon* weapon = Weapon::Of(owner_)) weapon->OwnerDied();
    if (Thruster* thruster = ComponentOf<Thruster>(owner_)) thruster->OwnerDied();
    if (owner_ != nullptr && owner_->GetComponent<AIBot>() != nullptr && Events::Exists()) {
        // Cancelling first keeps a second death from leaving two respawns pending.
        Cancel(respawnCall_);
        const CombatRegistry* registry = Registry();
        const float delay = registry != nullptr ? registry->respawnDelay_ : 3.0f;
        respawnCall_ = Timer::CallAfter(delay, false, [this] { Respawn(); });
    }

    const std::string victim = NameOf(owner_);
    if (suicide)
        AnnouncerList::Announce(victim + kSuicide);
    else
        AnnouncerList::Announce(victim + kKilledBy + NameOf(killerObject) + kKilledByEnd);
}

void Competitor::BeginDeath() {
    // Protected from here until the immunity delay after the coming respawn:
    // the end of the last respawn's protection, if still pending, would
    // leave the dead open to hits and put out the point it waits at.
    Cancel(protectionEndCall_);
    // A player's death picks twice (the death, then its dead state): the
    // point of the first pick must not sparkle on for nobody.
    LeaveSpawnPoint();
    // The old point has to be left before this line overwrites spawnPoint_, since LeaveSpawnPoint
    // reads it to find the sparkle.
    spawnPoint_ = RandomSpawnPoint(team_);
    if (body_ != nullptr) {
        body_->ClearForces();
        body_->velocity_ = Vector3();
        body_->isRigid_ = true;
        body_->isPassable_ = true;
    }
    protected_ = true;
    if (Sparkle* sparkle = ComponentOf<Sparkle>(spawnPoint_.Get())) sparkle->emitting_ = true;
}

void Competitor::Respawn() {
    health_ = maxHealth_;
    if (body_ != nullptr) {
        body_->isRigid_ = false;
        body_->isPassable_ = false;
    }
    // From here Step no longer holds the position, but protected_ stays set until the timer below
    // ends it. With the default delays a bot that dies at 0 seconds is back at 3 and can be hurt
    // from 6.
    dead_ = false;
    if (weaponEvents_[0].IsValid())
        for (const Handle<Event>& event : weaponEvents_)
            if (Event* resolved = event.Get()) resolved->Enable();
    if (!Events::Exists()) return;
    Cancel(protectionEndCall_);
    const CombatRegistry* registry = Registry();
    const float delay = registry != nullptr ? registry->immunityDelay_ : 3.0f;
    protectionEndCall_ = Timer::CallAfter(delay, false, [this] { EndProtection(); });
}

void Competitor::EndProtection() {
    protected_ = false;
    LeaveSpawnPoint();
}

// The competitor leaves itself out of the search, because on a player's second pick its own
// protected_ is already set and would keep the point lit. With A and B protected at one point, A's
// leaving changes nothing; B's puts the point out once A is no longer protected.
void Competitor::LeaveSpawnPoint() const {
    Sparkle* sparkle = ComponentOf<Sparkle>(spawnPoint_.Get());
    if (sparkle == nullptr) return;
    // The point sparkles while someone waits at it or is still protected there.
    if (CombatRegistry* registry = Registry())
        for (const Competitor& other : registry->GetCompetitors())
            if (&other != this && other.protected_ && other.spawnPoint_ == spawnPoint_) return;
    sparkle->emitting_ = false;
}

void Competitor::SetWeaponKind(int kind) {
    weaponKind_ = kind;
    // A bot keeps its events: only the stored kind changes.
    if (owner_ != nullptr && owner_->GetComponent<AIBot>() != nullptr) return;
    if (!weaponEvents_[0].IsValid()) return;
    for (Handle<Event>& event : weaponEvents_) {
        if (Event* resolved = event.Get()) resolved->Destroy();
        // The handles must be emptied as well, because this method, Die and Respawn take a valid
        // first handle to mean that the weapon has events.
        event = Handle<Event>();
    }
}

std::string Competitor::NameOf(const GameObject* object) {
    if (object == nullptr || object->GetArchetypeFile().empty()) return kNameless;
    const std::string name = FilePath(object->GetArchetypeFile()).name_;
    return name.empty() ? kNameless : name;
}

}  // namespace Vantorin
