/*
 * Turns the two weapon controls into a pellet burst, a dig through a planet and a dash in the air.
 * The control events mostly set flags (burrowed_, surfacing_, dashArmed_) and the dig timer;
 * Update then moves the body according to them, and HandleMessage deals the dash's damage while
 * the dash is armed. Dig and FreeBody are a pair: the first makes the body passable and rigid, the
 * second undoes both, so a path that ends a dig has to reach FreeBody. Releasing the control only
 * starts the surfacing; the body is freed once it is airborne.
 */
#include "combat/Burrower.h"

#include "combat/Competitor.h"
#include "combat/VectorBullet.h"
#include "core/Assert.h"
#include "core/FrameTime.h"
#include "core/Matrix.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "sound/Audio.h"

namespace Vantorin {

void Burrower::Serialize(Stream& stream) {
    WriteWeaponValues(stream, "[WeaponSpeed] ");
}

void Burrower::Deserialize(Stream& stream) {
    ReadWeaponValues(stream, "[WeaponSpeed]");
}

void Burrower::Initialize() {
    transform_ = ComponentOf<Transform>(owner_);
    body_ = ComponentOf<Body>(owner_);
    competitor_ = OwnerCompetitor();
    // Only the development build reports.
    [[maybe_unused]] const char* name =
        owner_ != nullptr ? owner_->GetArchetypeFile().c_str() : "no object";
    // The condition names the fault: the warning is meant for when it is true, not when it fails.
    VANTORIN_ASSERT(AssertWarning, transform_ == nullptr || body_ == nullptr,
                    "A burrower's owner (%s) has no Transform or no Body: it cannot dig.", name);
    VANTORIN_ASSERT(AssertWarning, competitor_ == nullptr,
                    "A burrower's owner (%s) has no Competitor: it aims along its own turn.", name);
    VANTORIN_ASSERT(AssertWarning, GetMuzzle() == nullptr,
                    "A burrower's owner (%s) has no muzzle: pellets leave from the owner.", name);
    if (competitor_ != nullptr) competitor_->SetWeaponKind(kWeaponKind);
    Weapon::Initialize();
}

void Burrower::OnPrimaryReleased() {
    if (PassGate()) FireBurst();
}

void Burrower::FireBurst() {
    if (owner_ == nullptr) return;
    if (Audio* audio = owner_->GetComponent<Audio>()) audio->Play2D(kBurstSound, false, false);
    // Without a competitor the spread is centred on zero, and Aim gets the random offset alone.
    const Vector3 up = competitor_ != nullptr ? competitor_->facing_ : Vector3();
    for (int pellet = 0; pellet < kPellets; ++pellet) {
        const Vector3 start = ShotStart();
        // Two separate statements: x is drawn before y.
        const float x = RandomFloat(up.x - kSpread, up.x + kSpread);
        // With a facing of (0, 1), x is drawn from -20 to 20 and y from -19 to 21. As arguments of
        // a single call the two draws would have no fixed order, and the same random sequence
        // could give other pellets.
        const float y = RandomFloat(up.y - kSpread, up.y + kSpread);
        const Vector3 direction = Aim(Vector3(x, y, 0.0f));
        VectorBullet::Fire(kPelletFile, start, weaponSpeed_, direction, owner_->GetId());
    }
}

void Burrower::OnSecondaryHeld() {
    if (body_ == nullptr) return;
    if (body_->airborne_) {
        if (!dashArmed_ && !burrowed_) dashArmed_ = true;
        // Time spent in the air does not count towards a dig, so the count starts from 0 on
        // landing.
        digTimer_ = 0.0f;
        return;
    }
    if (burrowed_) return;
    digTimer_ += CoreFrameTime();
    if (Audio* audio = owner_->GetComponent<Audio>()) audio->Play2D(kDigSound, false, true);
    // The limit itself is not enough: with frames of 0.125 s, four frames make exactly 0.5 and the
    // fifth one digs.
    if (digTimer_ > kDigTime) Dig();
}

void Burrower::Dig() {
    burrowed_ = true;
    body_->isPassable_ = true;
    body_->isRigid_ = true;
    body_->ClearForces();
    surfacing_ = false;
    // The planet is remembered here because Update steers by it for as long as the body is
    // burrowed, and notices through it that the planet has gone.
    planet_ = body_->planet_;
}

void Burrower::OnSecondaryReleased() {
    dashArmed_ = false;
    if (!burrowed_) return;
    burrowed_ = false;
    surfacing_ = true;
}

// Only the flags and the timer are reset; the body's own passable and rigid flags are left as they
// are, since Update does not touch a dead owner's body either.
void Burrower::OnOwnerDied() {
    burrowed_ = false;
    surfacing_ = false;
    dashArmed_ = false;
    digTimer_ = 0.0f;
}

void Burrower::FreeBody() {
    body_->isPassable_ = false;
    body_->isRigid_ = false;
    digTimer_ = 0.0f;
}

void Burrower::SlideTowards(float x, float y) {
    // Works on a copy so that z stays as it was; the body is then placed by its new position
    // rather than pushed by a force.
    Vector3 position = transform_->position_;
    MoveTowards(&position.x, x, kTunnelSpeed);
    MoveTowards(&position.y, y, kTunnelSpeed);
    body_->SetPosition(position);
}

void Burrower::Update() {
    Weapon::Update();
    if (body_ == nullptr || transform_ == nullptr) return;
    // Freeing the body would make the dead solid.
    if (competitor_ != nullptr && competitor_->dead_) return;
    // Looked up anew in each update, so a planet that has been destroyed shows up as null before
    // its position is read below.
    const Transform* planet = planetTransform_.Of(planet_);
    if (burrowed_ && planet == nullptr) {
        // The planet went while the body was under its surface.
        burrowed_ = false;
        surfacing_ = false;
        FreeBody();
        return;
    }
    if (body_->airborne_) {
        if (dashArmed_) {
            // Old forces are cleared first so that the dash force does not pile up from frame to
            // frame. Row 1 of the rotation is the body's up axis, and the negative factor drives
            // it towards the feet.
            body_->ClearForces();
            const Vector3 up = MatrixRow(MatrixRotationQuaternion(transform_->rotation_), 1);
            body_->AddForce(up * -kDashForce);
        }
        // A body still burrowed keeps its flags even when it counts as airborne; the control must
        // be released first.
        if (!burrowed_) FreeBody();
    } else {
        dashArmed_ = false;
        if (burrowed_) SlideTowards(planet->position_.x, planet->position_.y);
    }
    if (!surfacing_) return;
    if (body_->airborne_) {
        surfacing_ = false;
        FreeBody();
    } else {
        const Vector3 facing = competitor_ != nullptr ? competitor_->facing_ : Vector3();
        // The goal is set one facing ahead of the current position in each update, so the body
        // keeps going until it is airborne. Without a competitor the goal is its own position.
        SlideTowards(transform_->position_.x + facing.x, transform_->position_.y + facing.y);
    }
}

void Burrower::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision || !dashArmed_) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    Competitor* victim = ComponentOf<Competitor>(other);
    if (victim == nullptr || competitor_ == nullptr || owner_ == nullptr) return;
    // Team 0 means no team here: 2 against 2 is spared, while 0 against 0 is hurt, as is 1 against
    // 2.
    if (victim->team_ == competitor_->team_ && victim->team_ != 0) return;
    victim->TakeDamage(owner_->GetHandle());
}

}  // namespace Vantorin
