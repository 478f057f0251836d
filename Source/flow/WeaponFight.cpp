#include "flow/WeaponFight.h"

#include <cmath>

#include "combat/Burrower.h"
#include "combat/Competitor.h"
#include "combat/ThrusterWeapon.h"
#include "core/Math.h"
#include "core/Quaternion.h"
#include "core/Transform.h"
#include "physics/Body.h"

namespace Vantorin {

namespace {

const char* const kGunnerFile = "Objects/Gunner.kvd";
const char* const kDiggerFile = "Objects/Digger.kvd";
const char* const kDashTargetFile = "Objects/RedBot.kvd";
constexpr int kTeam = 1;
// The gunner hovers this far right of and above the arena's centre.
const Vector3 kGunnerOffset(130.0f, 90.0f, 0.0f);

// Turns the object so its local y axis (where its competitor faces, and
// where it shoots) points along `direction`.
void Face(GameObject* object, const Vector3& direction) {
    Transform* transform = ComponentOf<Transform>(object);
    if (transform == nullptr) return;
    transform->rotation_ =
        QuaternionRotationAxis(Vector3(0, 0, 1), std::atan2(direction.y, direction.x) - kHalfPi);
}

bool Reached(float previous, float now, float moment) {
    return previous < moment && now >= moment;
}

bool Within(float now, float from, float length) {
    return now >= from && now < from + length;
}

}  // namespace

void WeaponFight::SetUp(const Place& place, const Vector3& arena, float restingRadius) {
    arena_ = arena;
    if (GameObject* gunner = place(kGunnerFile, arena + kGunnerOffset, kTeam))
        gunner_ = gunner->GetHandle();
    if (GameObject* digger = place(kDiggerFile, arena + Vector3(0, restingRadius, 0), kTeam))
        digger_ = digger->GetHandle();
    const Vector3 stand(std::cos(kDashTargetAngle), std::sin(kDashTargetAngle), 0.0f);
    if (GameObject* target = place(kDashTargetFile, arena + stand * restingRadius, 0))
        dashTarget_ = target->GetHandle();
    // The dasher waits out of sight until its drop.
    if (GameObject* dasher = place(kDiggerFile, arena + Vector3(0, 5000, 0), kTeam)) {
        dasher_ = dasher->GetHandle();
        if (Body* body = dasher->GetComponent<Body>()) body->isRigid_ = true;
    }
}

void WeaponFight::Dash(float before, float at) {
    GameObject* dasher = dasher_.Get();
    auto* burrower = dynamic_cast<Burrower*>(Weapon::Of(dasher));
    Body* body = ComponentOf<Body>(dasher);
    if (burrower == nullptr || body == nullptr) return;
    if (Reached(before, at, kDashStart)) {
        // Dropped in above its bot, wherever it stands (back at a spawn
        // point after a death); the drop waits a cycle while the bot is dead.
        const Competitor* target = ComponentOf<Competitor>(dashTarget_.Get());
        if (target == nullptr || target->dead_ || target->transform_ == nullptr) return;
        body->isRigid_ = false;
        body->velocity_ = Vector3();
        body->ClearForces();
        body->SetPosition(target->transform_->position_ + Vector3(0, kDropHeight, 0));
        if (Transform* transform = ComponentOf<Transform>(dasher))
            transform->rotation_ = Quaternion();
    }
    // Held only in the air: held on the ground it would start digging.
    if (Within(at, kDashStart, kDashEnd - kDashStart) && body->airborne_)
        burrower->OnSecondaryHeld();
    // Nothing holds a body on a planet: where it lands, it stays.
    if (!body->airborne_) {
        body->velocity_ = Vector3();
        body->ClearForces();
    }
    if (Reached(before, at, kDashEnd)) burrower->OnSecondaryReleased();
}

void WeaponFight::Shoot(const std::vector<Handle<GameObject>>& targets) {
    GameObject* gunner = gunner_.Get();
    auto* weapon = dynamic_cast<ThrusterWeapon*>(Weapon::Of(gunner));
    const Transform* from = ComponentOf<Transform>(gunner);
    if (weapon == nullptr || from == nullptr) return;
    Vector3 at = arena_;
    for (const Handle<GameObject>& target : targets) {
        const Competitor* competitor = ComponentOf<Competitor>(target.Get());
        if (competitor == nullptr || competitor->dead_ || competitor->transform_ == nullptr)
            continue;
        at = competitor->transform_->position_;
        break;
    }
    Face(gunner, at - from->position_);
    // The facing follows the turn in the competitor's next step; aim now.
    if (weapon->competitor_ != nullptr) weapon->competitor_->facing_ = Vector3();
    weapon->OnPrimaryReleased();
}

void WeaponFight::Step(float previous, float now, const std::vector<Handle<GameObject>>& targets) {
    previous -= kStart;
    now -= kStart;
    if (now < 0.0f) return;
    const float cycles = std::floor(previous / kPeriod);
    const float before = previous - cycles * kPeriod;
    const float at = now - cycles * kPeriod;

    if (std::floor(now / kShotPeriod) > std::floor(previous / kShotPeriod)) Shoot(targets);
    if (auto* pack = dynamic_cast<ThrusterWeapon*>(Weapon::Of(gunner_.Get()))) {
        const bool up = Within(at, kFlightUp, kFlightLength);
        const bool down = Within(at, kFlightDown, kFlightLength);
        if (up || down) {
            pack->GetThrust().direction_ = Vector3(0, up ? 1.0f : -1.0f, 0);
            pack->OnSecondaryHeld();
        }
        if (Reached(before, at, kFlightUp + kFlightLength) ||
            Reached(before, at, kFlightDown + kFlightLength))
            pack->OnSecondaryReleased();
    }
    if (auto* burrower = dynamic_cast<Burrower*>(Weapon::Of(digger_.Get()))) {
        if (Within(at, kDigStart, kDigEnd - kDigStart)) burrower->OnSecondaryHeld();
        if (Reached(before, at, kDigEnd)) burrower->OnSecondaryReleased();
        for (float burst = kFirstBurst; burst < kDigStart; burst += kBurstPeriod)
            if (Reached(before, at, burst)) burrower->OnPrimaryReleased();
    }
    Dash(before, at);
}

}  // namespace Vantorin
