/*
 * Flies a rocket at its target and turns it into a growing blast. LaunchAt gives it a first push
 * and a target, and Update then homes each frame until a bot is hit or the fuse runs out. Both
 * ways end in Explode, which sets exploding_; from then on Update only grows the shape, until a
 * second timer destroys the owner. Initialize must run before LaunchAt, because it finds the body
 * that the launch pushes.
 */
#include "combat/Rocket.h"

#include <cmath>

#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "combat/Health.h"
#include "core/Connector.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "physics/Shape.h"
#include "rendering/Graphics.h"
#include "rendering/Model.h"
#include "rendering/ParticleManager.h"
#include "sound/Audio.h"
#include "sound/Sound.h"
#include "sound/SoundEntry.h"

namespace Vantorin {

// Both timer actions capture this, so neither may outlive the rocket.
Rocket::~Rocket() {
    Timer::Cancel(fuse_);
    Timer::Cancel(removal_);
}

// The labels must match those in Deserialize, so a renamed one has to change in both.
void Rocket::Serialize(Stream& stream) {
    stream.Write("[Damage] ").Write(damage_).Write("\n");
    stream.Write("[ForcePerFrame] ").Write(forcePerFrame_).Write("\n");
    stream.Write("[Knockback] ").Write(lifetime_).Write("\n");
    stream.Write("[ExplodeTime] ").Write(explodeTime_).Write("\n");
    stream.Write("[ExplodeRadius] ").Write(explodeRadius_).Write("\n");
}

void Rocket::Deserialize(Stream& stream) {
    // The fuse is written under "[Knockback]".
    stream.ReadChecked(damage_, "[Damage]", kNotNegative)
        .ReadChecked(forcePerFrame_, "[ForcePerFrame]")
        .ReadChecked(lifetime_, "[Knockback]", kNotNegative)
        .ReadChecked(explodeTime_, "[ExplodeTime]", kNotNegative)
        .ReadChecked(explodeRadius_, "[ExplodeRadius]", kNotNegative);
}

void Rocket::Initialize() {
    body_ = ComponentOf<Body>(owner_);
    // Cancelling first keeps a repeated Initialize from leaving two fuses burning.
    Timer::Cancel(fuse_);
    fuse_ = Timer::CallAfter(lifetime_, false, [this] {
        // The one-shot event goes once its action ran.
        fuse_ = Handle<Event>();
        Explode();
    });
}

// Does nothing to the body when there is none, but still records the target for homing.
void Rocket::LaunchAt(const Vector3& origin, const Vector3& push, const Handle<GameObject>& target,
                      const Handle<GameObject>& owner) {
    if (body_ != nullptr) {
        body_->AddForce(push * 20.0f);
        // Points the rocket along its push: (0, 1) gives a quarter turn, (-1, 0) a half turn.
        body_->SetAxisRotation(Vector3(0, 0, 1), std::atan2(push.y, push.x));
    }
    direction_ = push;
    target_ = target;
    shooter_ = owner;
    // Gives the first Home call a position to measure the target's movement from.
    if (const Transform* transform = ComponentOf<Transform>(target.Get()))
        lastTargetPosition_ = transform->position_;
    origin_ = origin;
}

// Only collisions with bots matter, and only until the blast begins. A bot without Health takes no
// damage here but still sets the rocket off.
void Rocket::HandleMessage(Message* message) {
    if (exploding_ || message == nullptr || message->type_ != MessageType::Collision) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (other == nullptr) return;
    AIBot* bot = other->GetComponent<AIBot>();
    // An alien ship is hit through its visible body, not its logic object.
    if (bot == nullptr || other->GetComponent<AlienShip>() != nullptr) return;
    if (other->GetComponent<Health>() != nullptr) {
        // The hidden half of a bot whose visible half is gone: no target left.
        if (bot->partner_.GetId() != 0 && !bot->partner_.IsValid()) return;
        bot->TakeDamage(damage_);
        if (AlienMind* mind = AlienMind::Current()) mind->Alert();
    }
    // The hit replaces the fuse, which would otherwise still fire during the blast.
    Timer::Cancel(fuse_);
    Explode();
}

void Rocket::Update() {
    if (exploding_) {
        Grow();
        return;
    }
    if (const GameObject* target = target_.Get()) Home(*target, CoreFrameTime());
}

// Works on size 0 of the body's shape as the blast radius. The growing rate is the full radius
// over the growing time, so 10 over 0.5 gives 20.
void Rocket::Grow() {
    Shape* shape = body_ != nullptr ? body_->GetShape() : nullptr;
    if (shape == nullptr) return;
    float radius = shape->GetSize(0);
    // A blast without a growing time is at its full size at once.
    if (explodeTime_ > 0.0f)
        IncreaseTowards(&radius, explodeRadius_, explodeRadius_ / explodeTime_);
    else if (explodeRadius_ > radius)
        radius = explodeRadius_;
    shape->SetSize(0, radius);
}

// Aims ahead of the target by assuming that it keeps its speed.
void Rocket::Home(const GameObject& target, float frameTime) {
    const Transform* transform = targetTransform_.Of(target);
    // A paused frame tells nothing of the target's speed (and would divide
    // by zero): the rocket keeps its course.
    if (transform == nullptr || !(frameTime > 0.0f)) return;
    const Vector3 now = transform->position_;
    // Dividing the last movement by the frame time gives a speed, and kLeadTime scales it to a
    // distance. A target that moved 0.1 in a frame of 0.02 is led by 5 times kLeadTime.
    const Vector3 predicted =
        lastTargetPosition_ + (now - lastTargetPosition_) * (kLeadTime / frameTime);
    direction_ = Vector3NormalizeOrZero(predicted - origin_);
    if (body_ != nullptr) {
        // The nose follows the actual flight, not the aim, so the rocket visibly swings round
        // while the force bends its path.
        body_->SetRotationAboutZ(std::atan2(body_->velocity_.y, body_->velocity_.x));
        body_->AddForce(direction_ * forcePerFrame_);
    }
    // Updated last, since the prediction above needs the previous frame's position.
    lastTargetPosition_ = now;
}

void Rocket::Explode() {
    // Keeps a second call from repeating the sound and the particles or restarting the removal
    // timer.
    if (exploding_) return;
    if (Audio* audio = ComponentOf<Audio>(owner_)) {
        SoundEntry* entry = audio->Play2D(kExplodeSound, false, false);
        if (entry != nullptr && Sound::Exists())
            Sound::Instance()->SetChannelVolume(entry->path_.name_, kExplodeVolume);
    }
    // Only the model is hidden; the object stays for kRemovalDelay so that the blast can grow.
    if (Model* model = ComponentOf<Model>(owner_)) model->visible_ = false;
    // Without a transform the explosion appears at the default position.
    Vector3 at;
    if (const Transform* transform = ComponentOf<Transform>(owner_)) at = transform->position_;
    // Stops the rocket dead, so the blast grows where it went off and no leftover force carries it
    // on.
    if (body_ != nullptr) {
        body_->isPassable_ = true;
        body_->isRigid_ = true;
        body_->ClearForces();
        body_->velocity_ = Vector3();
    }
    if (Graphics::Exists())
        if (ParticleManager* particles = Graphics::Instance()->GetParticles())
            particles->CreateShockwaveExplosion(at.x, at.y, at.z, 1.0f, 1.0f, 1.0f, 1.0f);
    exploding_ = true;
    // Lets go of whatever the rocket still holds before the object is destroyed.
    if (Connector* connector = ComponentOf<Connector>(owner_)) connector->DetachAll();
    Timer::Cancel(removal_);
    removal_ = Timer::CallAfter(kRemovalDelay, false, [this] {
        // Cleared before Destroy, so the destructor does not try to cancel the event that is
        // running.
        removal_ = Handle<Event>();
        if (owner_ != nullptr) owner_->Destroy();
    });
}

}  // namespace Vantorin
