/*
 * Runs a burst of particles and the shockwave that may go with it. Each Update advances the
 * explosion's clock, steps the shockwave's sprite, then feeds the frame time into an accumulator
 * shared by all explosions, which pays out one particle per emission interval. InitParticle gives
 * a particle its random start values, and Draw passes the explosion's own values on to
 * DrawParticles.
 */
#include "rendering/Explosion.h"

#include <algorithm>
#include <cmath>

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "rendering/ParticleDrawing.h"

namespace Vantorin {

namespace {

// One value for all explosions, apart from the base systems' clock.
float explosionAccumulator = 0.0f;
// Null until SetSpriteAccess is called; until then shockwaves are left unchanged.
Explosion::SpriteAccess spriteAccess = nullptr;

// Stops at the goal instead of passing it: from 0.02 towards 0 with a step of 0.03 gives 0, not
// -0.01.
float Towards(float value, float goal, float step) {
    return value < goal ? std::min(value + step, goal) : std::max(value - step, goal);
}

}  // namespace

Explosion::Explosion(int particleCount, float r, float g, float b, float a, float lifetime,
                     float speed, float spread, const std::string& texture)
    : lifetime_(lifetime), spreadX_(5.0f * spread), spreadY_(5.0f * spread), texture_(texture) {
    colour_[0] = r;
    colour_[1] = g;
    colour_[2] = b;
    colour_[3] = a;
    speed_ = speed;
    emissionInterval_ = 0.003f;
    SetParticleCount(particleCount);
}

void Explosion::SetSpriteAccess(SpriteAccess access) {
    spriteAccess = access;
}

void Explosion::ResetEmissionClock() {
    explosionAccumulator = 0.0f;
}

void Explosion::StepShockwave(float& width, float& height, float& alpha, float spreadY,
                              float frameTime, float rate) {
    alpha = Towards(alpha, 0.0f, 2.0f * frameTime);
    // The constructor stores five times the spread, so a spread of 2 gives a spreadY of 10 and a
    // goal of 300.
    const float goal = 30.0f * spreadY;
    width = Towards(width, goal, rate * frameTime);
    height = Towards(height, goal, rate * frameTime);
}

GameObject* Explosion::FindShockwave() const {
    // An id of 0 means no shockwave was set. The factory is tested before the handle is resolved,
    // so Get is not called once the factory is gone.
    if (shockwave_.GetId() == 0 || !Factory::Exists()) return nullptr;
    return shockwave_.Get();
}

void Explosion::StepShockwave(float frameTime) {
    // Resolved every frame: the object may be destroyed before the explosion ends.
    GameObject* object = FindShockwave();
    if (object == nullptr || spriteAccess == nullptr) return;
    Component* sprite = object->GetComponent("Sprite");
    SpriteValues values;
    // The pointers start as null and are used only after the access function returns true. They
    // let the step below write straight into the sprite.
    if (sprite == nullptr || !spriteAccess(sprite, values)) return;
    // Drawn anew each frame, so the growth is uneven: with spreadY_ at 10, between 500 and 1000 a
    // second.
    const float rate = CosmeticRandomFloat(50.0f * spreadY_, 100.0f * spreadY_);
    StepShockwave(*values.width, *values.height, *values.alpha, spreadY_, frameTime, rate);
}

void Explosion::Update(float frameTime) {
    clock_ += frameTime;
    StepShockwave(frameTime);
    SplitByClock();
    if (emitted_ < particleCount_ && clock_ > 0.0f) {
        // Time short of a full interval stays here for whichever explosion updates next.
        explosionAccumulator += frameTime;
        while (explosionAccumulator >= emissionInterval_) {
            ++emitted_;
            Emit();
            explosionAccumulator -= emissionInterval_;
        }
    }
    // Not finished before every particle was out: an explosion made while
    // the frame time is 0 (paused, step mode) has none alive yet.
    if (emitted_ >= particleCount_ && alive_.empty()) finished_ = true;
}

void Explosion::InitParticle(Particle& particle) {
    const float angle = RandomFraction() * 360.0f * kDegree;
    const float u = RandomFraction() * 100.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    // The square root spreads the particles evenly over the area instead of crowding them at the
    // centre. With spreadX_ at 10 and u at 90, the x radius is 30.
    particle.position = Vector3(c * std::sqrt(spreadX_ * u) + centre_.x,
                                s * std::sqrt(spreadY_ * u) + centre_.y, 0);
    particle.birthTime = clock_;
    particle.lifeTime = CosmeticRandomFloat(0.75f * lifetime_, 1.25f * lifetime_);
    particle.color = 0xFFFFFFFFu;
    particle.size = CosmeticRandomFloat(0.75f * particleSize_, 1.25f * particleSize_);
    particle.variation = RandomFraction() * 0.4f + 0.8f;
    // Uses the same angle as the position, so the particle moves straight out from the centre in x
    // and y.
    particle.velocity = Vector3(c * speed_, s * speed_, RandomFraction() * 110.0f - 41.25f);
}

void Explosion::Draw(uint32_t firstVertex, uint32_t count) {
    ParticleDrawing drawing;
    drawing.effect = "Explode";
    drawing.texture = texture_;
    drawing.origin = centre_;
    drawing.clock = clock_;
    drawing.acceleration = acceleration_;
    // The nominal lifetime; each particle's own lies between 0.75 and 1.25 times this.
    drawing.lifeTime = lifetime_;
    drawing.hasLifeTime = true;
    DrawParticles(drawing, firstVertex, count);
}

}  // namespace Vantorin
