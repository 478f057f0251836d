/*
 * Gives the general particle system its emitter: where particles start, how they move and how they
 * are drawn. Deserialize fills the settings, then Initialize finds the Transform, joins the
 * manager and sizes the pool from them. Both updates end in the base class's Update, and Draw
 * passes the vertex range and the system's clock on to DrawParticles.
 */
#include "rendering/Sparkle.h"

#include <cmath>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "rendering/ParticleDrawing.h"
#include "rendering/ParticleManager.h"

namespace Vantorin {

Sparkle::Sparkle() {
    emissionInterval_ = 0.0003f;
    speed_ = 10.0f;
}

Sparkle::~Sparkle() {
    // The manager may already be gone at shutdown, hence the check. While it exists, it must not
    // keep a pointer to a destroyed system.
    if (ParticleManager::Exists()) ParticleManager::Instance()->RemoveSystem(this);
}

void Sparkle::Serialize(Stream& stream) {
    stream.WriteText(texture_).Write(particleCount_).Write(speed_).Write(spreadAngle_);
    stream.Write(lifetime_).Write(particleSize_).Write(flag_ ? 1 : 0).Write("\n");
}

void Sparkle::Deserialize(Stream& stream) {
    int count = 0, flag = 0;
    stream.ReadText(texture_).Read(count);
    stream.ReadChecked(speed_, "speed").ReadChecked(spreadAngle_, "spread angle");
    stream.ReadChecked(lifetime_, "lifetime", kNotNegative)
        .ReadChecked(particleSize_, "particle size", kNotNegative)
        .Read(flag);
    flag_ = flag != 0;
    // The pool is sized from this: never negative, and no larger than one
    // frame can ever draw.
    if (count < 0 || count > kMaxParticles) {
        // For example, 70,000 becomes 65,536 and -3 becomes 0.
        const int clamped = count < 0 ? 0 : kMaxParticles;
        LogError("Sparkle \"%s\": %d particles, taken as %d.", stream.GetName().c_str(), count,
                 clamped);
        count = clamped;
    }
    particleCount_ = count;
}

void Sparkle::Initialize() {
    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    if (transform_ == nullptr)
        LogError("A Sparkle (\"%s\") has no Transform to emit from: it emits nothing.",
                 dataFile_.c_str());
    if (ParticleManager::Exists()) ParticleManager::Instance()->AddSystem(this);
    // Deserialize only stores the count; the pool itself is set up here, so newly read data needs
    // another Initialize.
    SetParticleCount(particleCount_);
}

void Sparkle::Update() {
    Update(Singleton<Core>::Exists() ? Singleton<Core>::Instance()->GetDt() : 0.0f);
}

void Sparkle::Update(float frameTime) {
    // InitParticle uses transform_ unchecked, so without one the base update, which could emit,
    // must not run.
    if (transform_ == nullptr) return;
    ParticleSystem::Update(frameTime);
}

void Sparkle::InitParticle(Particle& particle) {
    // The spread opens to one side, from 0 up to the full angle: 90 covers the quarter from +x to
    // +y. A spread of zero or less emits straight along +x.
    const float angle = (spreadAngle_ > 0.0f ? RandomFraction() * spreadAngle_ : 0.0f) * kDegree;
    // The square root spreads the starting points evenly over the area instead of crowding them
    // near the origin. A fraction of 1 gives sqrt(5 * 1.745), a distance of about 2.95.
    const float distance = std::sqrt(5.0f * (RandomFraction() * 100.0f * kPi / 180.0f));
    const float c = std::cos(angle), s = std::sin(angle);
    const Vector3& origin = transform_->position_;
    particle.position = Vector3(c * distance + origin.x, s * distance + origin.y,
                                origin.z + RandomFraction() * 10.0f - 5.0f);
    particle.birthTime = clock_;
    particle.lifeTime = CosmeticRandomFloat(lifetime_ - 0.5f, lifetime_ + 0.5f);
    particle.color = 0xFFFFFFFFu;
    particle.size = CosmeticRandomFloat(0.75f * particleSize_, 1.25f * particleSize_);
    particle.variation = RandomFraction() * 0.4f + 0.8f;
    // x and y are drawn separately, so a particle's path can stray a little from its angle. With a
    // speed of 10 at angle 0, x lies between 7.5 and 12.5 and y is 0.
    const float x = CosmeticRandomFloat(0.75f * speed_ * c, 1.25f * speed_ * c);
    const float y = CosmeticRandomFloat(0.75f * speed_ * s, 1.25f * speed_ * s);
    particle.velocity = Vector3(x, y, 0.0f);
}

void Sparkle::Draw(uint32_t firstVertex, uint32_t count) {
    if (transform_ == nullptr) return;
    ParticleDrawing drawing;
    drawing.effect = "Sparkle";
    drawing.texture = texture_;
    drawing.origin = transform_->position_;
    drawing.clock = clock_;
    drawing.acceleration = acceleration_;
    DrawParticles(drawing, firstVertex, count);
}

}  // namespace Vantorin
