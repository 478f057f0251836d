#include "flow/MatchScreenRockets.h"

#include <cmath>

#include "combat/Cannon.h"
#include "combat/Competitor.h"
#include "combat/LifeOSuction.h"
#include "combat/Rocket.h"
#include "combat/RocketLauncher.h"
#include "core/Factory.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "physics/Body.h"

namespace Vantorin {

namespace {

// Above the planets, clear of the far planet's notices: the rocketeer in
// the middle shooting up and right at a target bot; the medic right of it,
// facing down and right at the bot its arm grabs, its patient at its side;
// the two cannons along the top.
const Vector3 kRocketeer(-110.0f, 40.0f, 0.0f);
const Vector3 kTarget(60.0f, 150.0f, 0.0f);
const Vector3 kMedic(170.0f, 190.0f, 0.0f);
const Vector3 kPatient(215.0f, 205.0f, 0.0f);
const Vector3 kGrabbed(300.0f, 60.0f, 0.0f);
const Vector3 kCannons[] = {Vector3(-320.0f, 235.0f, 0.0f), Vector3(20.0f, 235.0f, 0.0f)};

GameObject* PlaceHovering(Factory& factory, const char* file, const Vector3& at, int team) {
    GameObject* object = factory.CreateObject(file, false).Get();
    if (object == nullptr) return nullptr;
    if (Competitor* competitor = object->GetComponent<Competitor>()) competitor->team_ = team;
    object->Initialize();
    if (Body* body = object->GetComponent<Body>()) {
        body->SetPosition(at);
        // They hover where the script put them.
        body->isRigid_ = true;
    }
    return object;
}

// Turns the object about z so its local y axis (where it faces) points at `at`.
void FaceTowards(GameObject* object, const Vector3& at) {
    Body* body = ComponentOf<Body>(object);
    if (body == nullptr) return;
    const Vector3 d = at - body->position_;
    body->SetAxisRotation(Vector3(0, 0, 1), std::atan2(d.y, d.x) - kHalfPi);
}

// Whether the moment `at` of a period passed between previous and now.
bool PassedMoment(float previous, float now, float period, float at) {
    const float cycle = std::floor(now / period) * period;
    return previous < cycle + at && now >= cycle + at;
}

}  // namespace

void MatchScreenRockets::Start(Factory& factory) {
    auto handle = [](GameObject* object) {
        return object != nullptr ? object->GetHandle() : Handle<GameObject>();
    };
    rocketeer_ = handle(PlaceHovering(factory, "Objects/Rocketeer.kvd", kRocketeer, 0));
    target_ = handle(PlaceHovering(factory, "Objects/Bot.kvd", kTarget, 1));
    medic_ = handle(PlaceHovering(factory, "Objects/Medic.kvd", kMedic, 1));
    patient_ = handle(PlaceHovering(factory, "Objects/Bot.kvd", kPatient, 1));
    grabbed_ = handle(PlaceHovering(factory, "Objects/RedBot.kvd", kGrabbed, 0));
    // The bot the arm pulls must move: it is the one left loose.
    if (Body* body = ComponentOf<Body>(grabbed_.Get())) body->isRigid_ = false;
    FaceTowards(rocketeer_.Get(), kTarget);
    FaceTowards(medic_.Get(), kGrabbed);
    for (int i = 0; i < 2; ++i)
        cannons_[i] = handle(PlaceHovering(factory, "Objects/Cannon.kvd", kCannons[i], 0));
}

void MatchScreenRockets::FireRocket() {
    GameObject* rocketeer = rocketeer_.Get();
    auto* launcher = ComponentOf<RocketLauncher>(rocketeer);
    if (launcher == nullptr) return;
    launcher->OnPrimaryReleased();
    const Competitor* competitor = ComponentOf<Competitor>(rocketeer);
    auto* rocket = ComponentOf<Rocket>(competitor != nullptr ? competitor->rocket_.Get() : nullptr);
    const Transform* target = ComponentOf<Transform>(target_.Get());
    if (rocket == nullptr || target == nullptr) return;
    // Sent on as a turret sends its rockets.
    const Vector3 start = launcher->ShotStart();
    rocket->LaunchAt(start, Vector3NormalizeOrZero(target->position_ - start) * 10.0f, target_,
                     rocketeer_);
}

void MatchScreenRockets::Step(float previous, float now) {
    if (auto* launcher = ComponentOf<RocketLauncher>(rocketeer_.Get())) {
        const float cycle = std::floor(now / kRocketPeriod) * kRocketPeriod;
        if (now - cycle >= 1.0f - kRocketCharge && now - cycle < 1.0f) launcher->OnPrimaryHeld();
        if (PassedMoment(previous, now, kRocketPeriod, 1.0f)) FireRocket();
    }
    if (auto* suction = ComponentOf<LifeOSuction>(medic_.Get())) {
        suction->OnPrimaryHeld();
        if (PassedMoment(previous, now, kArmPeriod, 0.5f)) {
            FaceTowards(medic_.Get(), ComponentOf<Transform>(grabbed_.Get()) != nullptr
                                          ? grabbed_->GetComponent<Transform>()->position_
                                          : kGrabbed);
            suction->OnSecondaryReleased();
        }
    }
    // The cannons take turns: the first throws at the start of a period, the
    // second half a period later, each at the other.
    for (int i = 0; i < 2; ++i) {
        auto* cannon = ComponentOf<Cannon>(cannons_[i].Get());
        const Body* other = ComponentOf<Body>(cannons_[1 - i].Get());
        if (cannon == nullptr || other == nullptr) continue;
        if (!PassedMoment(previous, now, 2.0f * kCannonPeriod,
                          0.5f + static_cast<float>(i) * kCannonPeriod))
            continue;
        cannon->AimAt(other->position_);
        cannon->Fire();
    }
}

}  // namespace Vantorin
