/*
 * Flies a thrown arm out and back. Initialize sets a one-shot timer and makes the link, Start
 * hands over weapon, direction and medic, and from then on Update steers by state_ while
 * HandleMessage changes that state on contact. Both ways to end meet in LetGo, called by Retract
 * or, for an arm deleted without retracting, by the destructor; retracting_ decides between them,
 * so the catch is freed and the weapon told a single time. Start has to come before the first
 * Update, which retracts an arm that finds no medic.
 */
#include "combat/GrabArm.h"

#include <cmath>

#include "combat/Competitor.h"
#include "combat/LifeOSuction.h"
#include "core/Connector.h"
#include "core/Factory.h"
#include "core/Math.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "rendering/Sprite.h"
#include "sound/Audio.h"

namespace Vantorin {

GrabArm::~GrabArm() {
    // The timer's action captures this, so it must not outlive the arm. After Retract the catch,
    // link and weapon are already dealt with, and LetGo is skipped.
    Timer::Cancel(retractTimer_);
    if (!retracting_) LetGo();
}

void GrabArm::Serialize(Stream& stream) {
    stream.Write("[Damage] ").Write(damage_).Write("\n");
    stream.Write("[ForcePerFrame] ").Write(forcePerFrame_).Write("\n");
    stream.Write("[Knockback] ").Write(lifetime_).Write("\n");
    stream.Write("[GrabLength] ").Write(grabLength_).Write("\n");
}

void GrabArm::Deserialize(Stream& stream) {
    // How long the arm reaches out is written under "[Knockback]".
    stream.ReadChecked(damage_, "[Damage]", kNotNegative)
        .ReadChecked(forcePerFrame_, "[ForcePerFrame]")
        .ReadChecked(lifetime_, "[Knockback]", kNotNegative)
        .ReadChecked(grabLength_, "[GrabLength]", kNotNegative);
}

void GrabArm::Initialize() {
    transform_ = ComponentOf<Transform>(owner_);
    body_ = ComponentOf<Body>(owner_);
    // A second Initialize replaces the running timer instead of leaving two, and the IsValid test
    // below likewise keeps it from making a second link.
    Timer::Cancel(retractTimer_);
    retractTimer_ = Timer::CallAfter(lifetime_, false, [this] {
        // The one-shot event goes once its action ran.
        retractTimer_ = Handle<Event>();
        Retract();
    });
    if (Factory::Exists() && !link_.IsValid()) link_ = Factory::Instance()->CreateObject(kLinkFile);
}

void GrabArm::Start(LifeOSuction* weapon, const Vector3& direction,
                    const Handle<GameObject>& medic) {
    weapon_ = weapon;
    shooter_ = medic;
    // Gives Update a direction to push in while the body has no velocity yet.
    armDirection_ = direction;
    PlayOnMedic(kOutSound);
}

void GrabArm::PlayOnMedic(const char* sound) const {
    if (Audio* audio = ComponentOf<Audio>(shooter_.Get())) audio->Play2D(sound, false, false);
}

void GrabArm::Update() {
    if (retracting_ || transform_ == nullptr) return;
    const Transform* medic = medicTransform_.Of(shooter_);
    // Nobody to bring the catch back to.
    if (medic == nullptr) {
        Retract();
        return;
    }
    const Vector3 arm = transform_->position_;
    if (body_ != nullptr) {
        if (state_ == FlyingOut) {
            velocity_ = body_->velocity_;
            body_->SetAxisRotation(Vector3(0, 0, 1), std::atan2(velocity_.y, velocity_.x));
            // The push follows the actual flight, so a deflected arm keeps going its new way. At
            // zero velocity the last direction stays, since normalizing would give zero and the
            // arm would get no force.
            if (velocity_.LengthSquared() > 0.0f) armDirection_ = Vector3NormalizeOrZero(velocity_);
            body_->AddForce(armDirection_ * forcePerFrame_);
            // Compares squares to avoid a root: with grabLength_ 300 and the arm at (180, 240)
            // from the medic, 32400 + 57600 reaches 90000 and the arm turns back.
            if ((arm - medic->position_).LengthSquared() >= grabLength_ * grabLength_) {
                state_ = ReturningEmpty;
                PlayOnMedic(kInSound);
            }
        } else {
            // Worked out anew in each update, so the arm follows a medic who moves. Exactly on the
            // medic the direction is zero and no force is added.
            armDirection_ = Vector3NormalizeOrZero(medic->position_ - arm);
            body_->AddForce(armDirection_ * forcePerFrame_);
            body_->SetAxisRotation(Vector3(0, 0, 1),
                                   std::atan2(body_->velocity_.y, body_->velocity_.x));
        }
    }
    PlaceLink(medic->position_, arm);
}

void GrabArm::PlaceLink(const Vector3& medic, const Vector3& arm) {
    GameObject* link = link_.Get();
    Transform* transform = linkTransform_.Of(link);
    if (transform == nullptr) return;
    // The link is centred halfway and stretched to the distance: medic (0, 0) and arm (30, 40)
    // give position (15, 20), length 50 and a turn of about 0.93 radians.
    const Vector3 d = arm - medic;
    transform->position_ = (medic + arm) * 0.5f;
    transform->rotation_ = TurnAboutZ(std::atan2(d.y, d.x));
    if (Sprite* sprite = linkSprite_.Of(*link)) sprite->size_ = Vector2(d.Length(), kLinkHeight);
}

void GrabArm::HandleMessage(Message* message) {
    if (retracting_ || message == nullptr || message->type_ != MessageType::Collision) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (other == nullptr) return;
    const bool competitor = other->GetComponent<Competitor>() != nullptr;
    // Tested before the ReturningWithCatch exit below, because an arm carrying a catch must still
    // retract on reaching its medic.
    if (competitor && other->GetId() == shooter_.GetId()) {
        if (state_ != FlyingOut) Retract();
        return;
    }
    // One catch per arm: later contacts on the way back neither replace it nor change the state.
    // An arm returning empty gets past this line and can still catch a competitor.
    if (state_ == ReturningWithCatch) return;
    const Body* body = other->GetComponent<Body>();
    // Passable bodies do not stop the arm, which also leaves out a competitor already carried by
    // another arm, made passable below.
    if (body == nullptr || body->isPassable_) return;
    if (!competitor) {
        state_ = ReturningEmpty;
        return;
    }
    state_ = ReturningWithCatch;
    PlayOnMedic(kInSound);
    caught_ = other->GetHandle();
    if (Connector* connector = ComponentOf<Connector>(owner_))
        connector->AttachObject(caught_, Vector3(), Quaternion(0, 0, 0, 1));
    other->GetComponent<Body>()->isPassable_ = true;
}

void GrabArm::Retract() {
    if (retracting_) return;
    // Set before anything is let go: it turns later Update, HandleMessage and Retract calls into
    // no-ops and tells the destructor that LetGo has run.
    retracting_ = true;
    Timer::Cancel(retractTimer_);
    LetGo();
    if (owner_ != nullptr) owner_->Destroy();
}

void GrabArm::LetGo() {
    // The catch is kept apart from the Connector, which may go first when
    // the whole arm goes.
    GameObject* caught = caught_.Get();
    if (Body* body = ComponentOf<Body>(caught)) {
        // A catch killed on the arm is dropped as the dead are: passable
        // until its respawn frees the body.
        const Competitor* competitor = ComponentOf<Competitor>(caught);
        body->isPassable_ = competitor != nullptr && competitor->dead_;
        // Pull and speed gathered on the arm are removed, so the catch stays where it was dropped
        // instead of flying on.
        body->ClearForces();
        body->velocity_ = Vector3();
    }
    caught_ = Handle<GameObject>();
    if (Connector* connector = ComponentOf<Connector>(owner_)) connector->DetachAll();
    if (GameObject* link = link_.Get())
        if (Factory::Exists() && !Factory::Instance()->IsDestroyingAll()) link->Destroy();
    if (LifeOSuction* weapon = weapon_) {
        // Cleared before the call, so the weapon cannot be told twice by this arm.
        weapon_ = nullptr;
        weapon->ArmGone(this);
    }
}

}  // namespace Vantorin
