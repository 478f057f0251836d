#pragma once

#include <cstdint>
#include <string>

#include "core/CachedComponent.h"
#include "core/Component.h"
#include "core/Event.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class Competitor;
class Connector;
class GameObject;
class Transform;

// Base of every weapon a competitor holds: the shared values of its data
// file, the firing cooldown, and four operations run by the owner's controls
// (primary held, primary released, secondary held, secondary released).
//
// Firing gate: a weapon may fire while cooldownTimer_ is at or below 0;
// firing restarts the timer at weaponCooldown_. The timer falls by the frame
// time in every update and keeps falling below 0 while the weapon is idle.
//
// Controls: a weapon on an object with a Controller and a Competitor, and no
// AIBot, makes four events in Initialize: on GameControl::Primary and
// GameControl::Secondary, each with a held
// event (every frame the control is down) and a released event. Events the
// competitor still held (weaponEvents_) are destroyed first, the new ones are
// kept there, and they start disabled when the competitor is dead (death
// disables them, a respawn enables them). None fires while the match is
// paused (Player::ControlsAct): a press and release both in the pause do
// nothing, but a control held in play and let go in the pause is released
// in the first frame of play after it, so what the hold keeps going ends.
// A weapon destroys only the events it made, in its destructor: after a
// swap the new weapon's events stay.
//
// Data file, by order: "[WeaponCooldown] ", "[PlayerCooldown] ",
// "[Knockback] " floats, "[Ammo] " int, then the shots' speed float, whose
// label each weapon names ("[WeaponSpeed] " or "[InitialWeaponSpeed] ").
// Only the cooldown and the speed act; the others are carried and saved.
class Weapon : public Component {
public:
    static constexpr int kEventCount = 4;
    enum EventSlot {
        PrimaryHeld = 0,
        PrimaryReleased = 1,
        SecondaryHeld = 2,
        SecondaryReleased = 3
    };

    Weapon() = default;
    // Destroys the control events this weapon made that still exist.
    ~Weapon() override;

    // Makes the control events (see above). Subclasses call it at the end
    // of their own Initialize, after giving the competitor its weapon kind.
    void Initialize() override;
    // Step with the core's frame time.
    void Update() override;

    // The timer's fall over one frame of `frameTime` seconds.
    void Step(float frameTime);

    virtual void OnPrimaryHeld() {}
    virtual void OnPrimaryReleased() {}
    virtual void OnSecondaryHeld() {}
    virtual void OnSecondaryReleased() {}
    // The owner died: what a held control keeps going ends now, since death
    // disables the control events and no release would come. Firing
    // nothing; the body is death's (rigid and passable).
    virtual void OnOwnerDied() {}
    // What the owner's death calls: forgets the controls held before it (no
    // release is owed for them after the respawn), then OnOwnerDied.
    void OwnerDied();

    // The firing gate: true, with the cooldown restarted, when the weapon is
    // ready; false, changing nothing, while it cools down.
    bool PassGate();
    bool IsReady() const { return cooldownTimer_ <= 0.0f; }

    // The Transform of the first object the owner's Connector owns (the
    // gun shots leave from), or null.
    Transform* GetMuzzle() const;
    // Where shots start: the muzzle's position, else the owner's.
    Vector3 ShotStart() const;
    // `wanted` normalized; when its squared length is exactly 0, the owner's
    // rotation applied to (0, 1, 0) instead.
    Vector3 Aim(const Vector3& wanted) const;

    // The control events this weapon made (empty handles when none).
    const Handle<Event>& GetEvent(int slot) const { return events_[slot]; }

    // The weapon among the object's components, or null.
    static Weapon* Of(const GameObject* object);
    // Arms the object with a weapon of the registered `type` read from
    // `file`: its present weapon is removed and deleted first, then the new
    // one is made, initialized and added. Null, after a report, when it
    // cannot be made. Not for the object's own update walk or a weapon's own
    // operation (the old weapon is deleted at once).
    static Weapon* Give(GameObject* object, const std::string& type, const std::string& file);

    // What a file without a usable cooldown leaves: at 0 a held control
    // would fire every frame.
    float weaponCooldown_ = 0.5f;
    float playerCooldown_ = 0.0f;
    float knockback_ = 0.0f;
    int32_t ammo_ = 0;
    float weaponSpeed_ = 0.0f;
    float cooldownTimer_ = 0.0f;

protected:
    // The five shared values, the speed under `speedLabel`.
    void WriteWeaponValues(Stream& stream, const char* speedLabel);
    void ReadWeaponValues(Stream& stream, const char* speedLabel);
    // The owner's Competitor, or null.
    Competitor* OwnerCompetitor() const;

private:
    void MakeEvents();
    static void Remove(Handle<Event>& event);

    Handle<Event> events_[kEventCount];
    // Per control (primary, secondary): its held event ran since its last
    // release, so a release is owed even when it came in the pause.
    bool heldInPlay_[2] = {false, false};
    // What every shot reads: the owner's Connector and Transform, and the
    // Transform of the muzzle the Connector owns.
    mutable CachedComponent<Connector> ownerConnector_;
    mutable CachedComponent<Transform> ownerTransform_;
    mutable CachedComponent<Transform> muzzle_;
};

}  // namespace Vantorin
