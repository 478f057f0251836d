#pragma once

#include <cstdint>
#include <vector>

#include "core/IntrusiveList.h"
#include "core/Vector3.h"
#include "platform/RenderTypes.h"

namespace Vantorin {

class Stream;
class VertexLayout;

// One particle as it is born. The same 44 bytes are the particle's vertex in
// the shared particle buffer: the effects compute where the particle is now,
// how big and how faded, from this record, the system's clock and its
// acceleration, so the CPU never moves a particle.
struct Particle {
    Vector3 position;  // birth position (world)
    Vector3 velocity;  // birth velocity (world units a second)
    float size = 0.0f;
    float birthTime = 0.0f;  // the system's clock when it was emitted
    float lifeTime = -1.0f;  // seconds; a new record is dead
    float variation = 1.0f;  // a random factor in 0.8 to 1.2
    PackedColor color = 0;   // ARGB
};
static_assert(sizeof(Particle) == 44, "the particle effects read 44-byte vertices");

// The base of every particle system: a fixed pool of particle records, a
// clock, an emission timer and the lists of live and dead particles, rebuilt
// at every update. A particle is dead when (clock - birth time) > lifetime;
// it moves between the lists only by dying and by Emit, and the pool never
// grows. The ParticleManager keeps every system in its list, updates them
// once a frame and writes their live particles into one vertex buffer.
class ParticleSystem : public IntrusiveList<ParticleSystem>::Node {
public:
    ParticleSystem() = default;
    ~ParticleSystem() override;

    virtual void Initialize() = 0;
    virtual void Deserialize(Stream&) {}
    // Draws `count` particles of the shared buffer from `firstVertex`.
    virtual void Draw(uint32_t firstVertex, uint32_t count) = 0;
    virtual int GetAliveCount() const { return static_cast<int>(alive_.size()); }
    // Advances the clock by the frame time, sorts the pool into dead and
    // alive, and emits on the emission clock shared by every system that
    // uses this update.
    virtual void Update(float frameTime);
    // Copies the first `count` live particles to `out` and moves it past
    // them; returns how many were written (none when not visible).
    virtual int DumpParticles(Particle*& out, int count);
    // Revives the last dead particle when emitting; takes it off the dead
    // list either way.
    virtual void Emit();
    virtual void InitParticle(Particle& particle) = 0;

    // Sizes the pool to `count` dead particles.
    void SetParticleCount(int count);
    int GetParticleCount() const { return particleCount_; }
    const std::vector<Particle>& GetParticles() const { return particles_; }
    const std::vector<Particle*>& GetAlive() const { return alive_; }
    const std::vector<Particle*>& GetDead() const { return dead_; }

    // The emission clock shared by the systems that use the base update (a
    // test starts from a known state).
    static void ResetEmissionClock();

    float emissionInterval_ = 0.003f;
    float speed_ = 0.0f;
    float clock_ = 0.0f;
    Vector3 acceleration_;
    bool visible_ = true;
    // When off, emission revives nothing and the manager draws nothing of
    // the system, even of its live particles.
    bool emitting_ = true;

protected:
    // Sorts the pool into dead and alive by the clock.
    void SplitByClock();

    int particleCount_ = 0;
    std::vector<Particle> particles_;
    std::vector<Particle*> dead_;
    std::vector<Particle*> alive_;
};

// A fresh fraction in [0, 1] of the cosmetic random sequence, both ends
// reachable: particles are drawn as often as frames come, so they leave the
// shared sequence alone.
float RandomFraction();

}  // namespace Vantorin
