#include "rendering/ParticleSystem.h"

#include <algorithm>
#include <cstring>

#include "core/Random.h"
#include "platform/VertexLayout.h"

namespace Vantorin {

namespace {

// One value for every system on the base update: the systems updated in a
// frame emit on one common clock.
float emissionAccumulator = 0.0f;

}  // namespace

float RandomFraction() {
    return static_cast<float>(CosmeticRandom()) / static_cast<float>(kRandomMax);
}

ParticleSystem::~ParticleSystem() {
    // A system is removed from the manager's list by its owner; one still
    // listed at this point unlinks itself rather than leave a dangling node.
    if (IntrusiveList<ParticleSystem>* list = GetList()) list->Remove(this);
}

void ParticleSystem::SetParticleCount(int count) {
    particleCount_ = std::max(count, 0);
    particles_.assign(static_cast<size_t>(particleCount_), Particle());
    dead_.clear();
    alive_.clear();
    dead_.reserve(particles_.size());
    alive_.reserve(particles_.size());
    for (Particle& particle : particles_) dead_.push_back(&particle);
}

void ParticleSystem::SplitByClock() {
    dead_.clear();
    alive_.clear();
    for (Particle& particle : particles_) {
        if (clock_ - particle.birthTime > particle.lifeTime)
            dead_.push_back(&particle);
        else
            alive_.push_back(&particle);
    }
}

void ParticleSystem::Update(float frameTime) {
    clock_ += frameTime;
    SplitByClock();
    if (clock_ <= 0.0f || !(emissionInterval_ > 0.0f)) return;
    emissionAccumulator += frameTime;
    while (emissionAccumulator >= emissionInterval_) {
        Emit();
        emissionAccumulator -= emissionInterval_;
    }
}

void ParticleSystem::ResetEmissionClock() {
    emissionAccumulator = 0.0f;
}

void ParticleSystem::Emit() {
    if (dead_.empty()) return;
    Particle* particle = dead_.back();
    dead_.pop_back();
    if (!emitting_) return;
    InitParticle(*particle);
    alive_.push_back(particle);
}

int ParticleSystem::DumpParticles(Particle*& out, int count) {
    if (!visible_) return 0;
    count = std::clamp(count, 0, static_cast<int>(alive_.size()));
    for (int i = 0; i < count; ++i) std::memcpy(out + i, alive_[i], sizeof(Particle));
    out += count;
    return count;
}

}  // namespace Vantorin
