#pragma once

#include "core/CachedComponent.h"
#include "core/Event.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"
#include "world/Resource.h"

namespace Vantorin {

// A cannon (resource kind 4, without a ghost): picked up and placed like
// every resource, and it throws a cannon shot where the first player aims.
// Pressing select on it (the cursor, an object with a Selector, touching it
// with select held) starts aiming; dragging away and letting go fires at the
// cursor's last place; the release control cancels. While the cursor keeps
// touching it with select held, each contact after more than kRetarget
// seconds of charge takes the cursor as the target and starts the charge
// again. A paused match takes no control: an aim held into the pause waits,
// neither charged, called off nor fired, for the first frame of play.
//
// Firing throws the one shot it owns ("Objects//CannonShot.kvd", made at the
// first firing, reused after), squashes the cannon's model for kSquashTime
// and grows the shot from kShotStartSize to kShotMostSize by kShotGrowth a
// frame for a second. Its delayed calls die with it; a new firing replaces
// the previous firing's calls.
//
// Data file: no values.
class Cannon : public Resource {
public:
    static constexpr const char* kTypeName = "Cannon";
    static constexpr const char* kShotFile = "Objects//CannonShot.kvd";
    static constexpr float kRetarget = 0.15f;
    static constexpr float kSquashTime = 0.25f;
    static constexpr float kGrowTime = 1.0f;
    static constexpr float kShotStartSize = 2.0f;
    static constexpr float kShotMostSize = 15.0f;
    static constexpr float kShotGrowth = 0.5f;

    Cannon();
    ~Cannon() override;

    void Initialize() override;
    void HandleMessage(Message* message) override;
    void Update() override;

    // Throws the shot along the aim direction (see above).
    void Fire();
    // Aims at a place without the cursor (a script): the next firing goes
    // there. A place at the cannon's own changes nothing.
    void AimAt(const Vector3& place);
    // A shot that flew into this cannon: the one it throws next.
    void TakeShot(const Handle<GameObject>& shot) { shot_ = shot; }

    bool IsAiming() const { return aiming_; }
    float GetCharge() const { return charge_; }
    const Vector3& GetAimDirection() const { return aimDirection_; }
    const Handle<GameObject>& GetTarget() const { return target_; }
    const Handle<GameObject>& GetShot() const { return shot_; }
    float GetShotSize() const { return shotSize_; }

private:
    void CancelCalls();
    bool IsSelectHeld(int control) const;
    // The release control calls the aim off; select charges it, and letting
    // go of select fires.
    void TakeControls();

    bool aiming_ = false;
    Vector3 aimDirection_;
    float charge_ = 0.0f;
    // The cursor object aiming the cannon (its Body's place is aimed at).
    Handle<GameObject> target_;
    // Its Body, which every update aims at.
    CachedComponent<Body> targetBody_;
    float shotSize_ = kShotStartSize;
    Handle<GameObject> shot_;
    Handle<Event> squash_;
    Handle<Event> grow_;
    Handle<Event> restore_;
};

}  // namespace Vantorin
