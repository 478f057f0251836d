/*
 * Turns held and released controls into rockets: holding builds up charge_, and a release that
 * passes PassGate calls Fire, which makes the object and spends the charge. Fire writes to the
 * handle its caller supplies, so OnPrimaryReleased leaves its rocket untracked while
 * OnSecondaryReleased stores the ridden one in rocket_. The ride is recorded both in riding_ here
 * and in the competitor's riding_; Update and OnSecondaryReleased clear the two together.
 */
#include "combat/RocketLauncher.h"

#include <cmath>

#include "combat/Competitor.h"
#include "combat/Rocket.h"
#include "core/Assert.h"
#include "core/Connector.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "sound/Audio.h"

namespace Vantorin {

RocketLauncher::~RocketLauncher() {
    GameObject* rocket = rocket_.Get();
    // While the factory destroys everything it takes the rocket too, so the launcher steps in only
    // during normal play.
    if (rocket == nullptr || !Factory::Exists() || Factory::Instance()->IsDestroyingAll()) return;
    rocket->Destroy();
}

void RocketLauncher::Serialize(Stream& stream) {
    WriteWeaponValues(stream, "[InitialWeaponSpeed] ");
    stream.Write("[RocketChargeLength] ").Write(rocketChargeLength_).Write("\n");
}

void RocketLauncher::Deserialize(Stream& stream) {
    ReadWeaponValues(stream, "[InitialWeaponSpeed]");
    stream.ReadChecked(rocketChargeLength_, "[RocketChargeLength]", kNotNegative);
}

void RocketLauncher::Initialize() {
    transform_ = ComponentOf<Transform>(owner_);
    competitor_ = OwnerCompetitor();
    if (competitor_ != nullptr) {
        riding_ = true;
        competitor_->SetWeaponKind(kWeaponKind);
    }
    Weapon::Initialize();
}

void RocketLauncher::Update() {
    Weapon::Update();
    if (riding_ && !rocket_.IsValid()) {
        riding_ = false;
        if (competitor_ != nullptr) competitor_->riding_ = false;
        return;
    }
    chargedThisFrame_ = false;
}

void RocketLauncher::Charge() {
    if (!IsReady() || chargedThisFrame_) return;
    chargedThisFrame_ = true;
    // The limit is tested before the frame time is added, so the last step may overshoot: with a
    // length of 2 and frames of 0.3 s, 1.8 grows to 2.1 and then stops. A length of 0 never
    // charges.
    if (rocketChargeLength_ > charge_) charge_ += CoreFrameTime();
}

void RocketLauncher::OnPrimaryReleased() {
    if (!PassGate()) return;
    Handle<GameObject> rocket;
    Fire(rocket);
}

void RocketLauncher::OnSecondaryReleased() {
    // Letting go comes before PassGate, so a rider can get off even while the gate is closed.
    if (riding_) {
        riding_ = false;
        if (Connector* connector = ComponentOf<Connector>(rocket_.Get())) connector->DetachAll();
        if (competitor_ != nullptr) competitor_->riding_ = false;
        return;
    }
    if (!PassGate()) return;
    Fire(rocket_);
    GameObject* rocket = rocket_.Get();
    if (rocket == nullptr) return;
    riding_ = true;
    const float radius = ShapeRadius(ComponentOf<Body>(owner_));
    if (Connector* connector = rocket->GetComponent<Connector>())
        connector->AttachObject(owner_->GetHandle(), Vector3(0.0f, radius + kRideGap, 0.0f),
                                Quaternion(0, 0, 0, 1));
    else
        LogError("The rocket \"%s\" has no Connector: nobody can ride it.", Rocket::kObjectFile);
    if (Body* rocketBody = rocket->GetComponent<Body>()) rocketBody->isPassable_ = true;
    // Set only after Fire, which hands the new rocket to the competitor only while this flag is
    // still clear.
    if (competitor_ != nullptr) competitor_->riding_ = true;
}

void RocketLauncher::Fire(Handle<GameObject>& out) {
    // The handle is overwritten even when nothing can be made, so callers must check it. A failed
    // creation returns before the charge is reset, and the charge is kept.
    out = Factory::Exists() ? Factory::Instance()->CreateObject(Rocket::kObjectFile)
                            : Handle<GameObject>();
    GameObject* rocket = out.Get();
    if (rocket == nullptr) return;
    if (Audio* audio = rocket->GetComponent<Audio>()) audio->Play2D(kFireSound, false, false);
    if (Transform* transform = rocket->GetComponent<Transform>())
        transform->position_ = ShotStart();
    fireDirection_ = Aim(competitor_ != nullptr ? competitor_->facing_ : Vector3());
    // A charge of 1.5 adds 1.5 × 2/3 = 1 times the size, doubling the model. This must precede the
    // reset of charge_.
    if (Model* model = rocket->GetComponent<Model>())
        model->size_ += model->size_ * (charge_ * kGrowthPerCharge);
    charge_ = 0.0f;
    // The angle is measured from the x axis, so a direction of (0, 1) gives a quarter turn; a
    // positive speed scales both arguments and leaves the angle unchanged.
    if (Body* body = rocket->GetComponent<Body>())
        body->SetAxisRotation(Vector3(0, 0, 1), std::atan2(weaponSpeed_ * fireDirection_.y,
                                                           weaponSpeed_ * fireDirection_.x));
    // The competitor's rocket is the one its ride steers: a rocket fired
    // while riding flies on its own and leaves the ride on its rocket.
    if (competitor_ != nullptr) {
        if (!competitor_->riding_) competitor_->rocket_ = out;
    } else
        LogError("The rocket launcher of \"%s\" has no Competitor to aim and ride with.",
                 Competitor::NameOf(owner_).c_str());
}

}  // namespace Vantorin
