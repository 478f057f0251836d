#pragma once

#include <cstdint>
#include <string>

#include "core/CachedComponent.h"
#include "core/Component.h"
#include "core/Event.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/RegistryLink.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class CombatRegistry;
class Connector;
class Model;
class Transform;

// The fighting body of a player or a bot: its health, its kill and death
// counts, its team, the values its abilities and weapons use, its death with
// the kill announcement, and its return at a spawn point of its team. It
// does not move the body; abilities, weapons and the player's states do.
// The combat registry lists every competitor and keeps it in its team's
// members; the leader of a team is the member with the most kills.
//
// Life: alive, then dead (from Die until Respawn, held at its spawn point,
// the body rigid and passable), and protected from damage from its death
// until the registry's immunity delay after its respawn. A bot (an object
// with an AIBot) comes back by itself after the registry's respawn delay; a
// player comes back through its own states. Both delayed calls die with the
// competitor.
//
// Data file, by order: "[MaxHealth]", "[MoveForce]", "[JumpForce]",
// "[MaxJumpTime]", "[AirSlowdown]", "[MaxAirSlowdown]", all floats.
class Competitor : public Component, public IntrusiveList<Competitor>::Node {
public:
    static constexpr const char* kTypeName = "Competitor";
    static constexpr int kWeaponEventCount = 4;
    // Health a hit takes: from the competitor's own object, from anything else.
    static constexpr float kSelfDamage = 4.5f;
    static constexpr float kDamage = 30.0f;
    // A competitor moving slower than this shows its first animation frame.
    static constexpr float kStandingSpeed = 50.0f;
    // How fast the red of a hit fades (colour units a second).
    static constexpr float kFlashFadeRate = 3.0f;
    // The announcements' words.
    static constexpr const char* kKilledBy = " just got killed by ";
    static constexpr const char* kKilledByEnd = "!";
    static constexpr const char* kSuicide = " committed suicide!";
    // The name of an object made without a data file, or gone.
    static constexpr const char* kNameless = "Unknown";

    Competitor() = default;
    // Cancels its pending respawn and protection end, and leaves the combat
    // registry's list and its team.
    ~Competitor() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the owner's Transform, Body and Connector and registers with the
    // combat registry under team_.
    void Initialize() override;
    // Step with the core's frame time.
    void Update() override;

    // One frame of `frameTime` seconds:
    // 1. while dead, held at its spawn point (a new one is picked, and the
    //    frame ends, when the point is gone);
    // 2. facing_ follows the transform's local y axis;
    // 3. the red of a hit fades from the model (green and blue back to 1);
    // 4. below kStandingSpeed the model's animation stops at its first
    //    frame; faster, it plays.
    void Step(float frameTime);

    // A hit from `source`: ignored while protected; kSelfDamage from the own
    // object, kDamage from anything else; at 0 health the competitor dies,
    // killed by the source.
    void TakeDamage(const Handle<GameObject>& source);
    // Credits the kill (to another object's Competitor), counts the death,
    // begins death, disables the weapon events and ends what its weapon's
    // held controls keep going (Weapon::OnOwnerDied) and puts its jet pack
    // out (Thruster::OwnerDied), has a bot respawn
    // after the registry's respawn delay and announces it.
    void Die(const Handle<GameObject>& killer);
    // Picks a spawn point of its team (sparkling it, and putting out the one
    // it held before unless another competitor waits there), stops and
    // freezes the body, and becomes protected until the immunity delay
    // after the next respawn (a protection end still pending from the last
    // respawn is cancelled).
    void BeginDeath();
    // Full health, the body free again, alive, weapon events enabled; the
    // protection ends (and the spawn point stops sparkling, unless another
    // competitor waits there) after the registry's immunity delay.
    void Respawn();
    // The weapon held now (1 rocket launcher, 2 life-o-suction, 3 thruster
    // weapon, 4 burrower; 0 none). Unless the owner is a bot, the previous
    // weapon's events are destroyed so the new weapon can make its own.
    void SetWeaponKind(int kind);

    // The object's name in announcements: its data file's name without
    // folder and extension; kNameless for an object without a file, or none.
    static std::string NameOf(const GameObject* object);

    // The pending delayed calls (empty handles when none is pending).
    const Handle<Event>& GetRespawnCall() const { return respawnCall_; }
    const Handle<Event>& GetProtectionEndCall() const { return protectionEndCall_; }

    Transform* transform_ = nullptr;
    Body* body_ = nullptr;
    Connector* connector_ = nullptr;
    float maxHealth_ = 100.0f;
    // While set, damage is ignored (from death until shortly after respawn).
    bool protected_ = false;
    bool dead_ = false;
    // The spawn point chosen at death.
    Handle<GameObject> spawnPoint_;
    // Its Transform, where the dead competitor waits every frame.
    CachedComponent<Transform> spawnAt_;
    float moveForce_ = 1000.0f;
    float jumpForce_ = 27000.0f;
    // The time of the current rocket ride.
    float rideTime_ = 0.0f;
    float maxJumpTime_ = 0.2f;
    float airSlowdown_ = 0.1f;
    float maxAirSlowdown_ = 0.8f;
    // Where the competitor faces, which weapons aim along: the transform's
    // local y axis (turned by the jet pack and by ridden rockets).
    Vector3 facing_;
    int32_t weaponKind_ = 0;
    // The held weapon's control events.
    Handle<Event> weaponEvents_[kWeaponEventCount];
    // The rocket being ridden.
    Handle<GameObject> rocket_;
    bool riding_ = false;
    int32_t kills_ = 0;
    int32_t deaths_ = 0;
    // 0 to 2; no data value sets it, so everyone starts in team 0.
    int32_t team_ = 0;
    float health_ = 100.0f;

private:
    // The registry joined, or null.
    CombatRegistry* Registry() const;
    void EndProtection();
    // The spawn point stops sparkling, unless another competitor waits
    // there or is still protected there.
    void LeaveSpawnPoint() const;
    static void Cancel(Handle<Event>& call);

    Handle<Event> respawnCall_;
    Handle<Event> protectionEndCall_;
    RegistryLink<CombatRegistry> combat_;
    // The owner's Model, whose flash every frame fades.
    CachedComponent<Model> model_;
};

}  // namespace Vantorin
