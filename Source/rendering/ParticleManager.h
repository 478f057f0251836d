#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/IntrusiveList.h"
#include "core/Singleton.h"
#include "rendering/ParticleSystem.h"

namespace Vantorin {

class Effect;
class Explosion;
class IndexBuffer;
class RenderDevice;
class VertexBuffer;
class VertexLayout;

// Owns the list of every particle system, the explosions it makes and the
// one dynamic vertex buffer all live particles are written into each frame.
//
// Update (first thing of Graphics' frame update) steps every system and
// removes at most one finished explosion a frame, the oldest. Draw (the
// frame's particle step) builds the draw table, a contiguous range of the
// buffer for every system that is visible, emitting and has live
// particles, in list order; locks the buffer once with discard, dumps every
// range and has each system draw its own.
//
// The buffer holds kTotalParticles particles and the table kMaxDrawnSystems
// systems: a system that would not fit whole is left out of that frame's
// draw (reported once a run); nothing is ever written past either.
//
// Each particle is drawn as a quad facing the camera, one instance of a
// four-corner quad per particle record: unlike point sprites, a quad is not
// limited to the driver's largest point size, so big smoke puffs keep their
// size on every driver.
class ParticleManager : public Singleton<ParticleManager> {
public:
    static constexpr uint32_t kTotalParticles = 65536;
    // The table's 1,024 entries, the last of which ends it.
    static constexpr uint32_t kMaxDrawnSystems = 1023;

    struct DrawEntry {
        ParticleSystem* system = nullptr;
        uint32_t firstVertex = 0;
        uint32_t count = 0;
    };

    ParticleManager();
    ~ParticleManager() override;

    // Makes the particle buffer and what drawing needs on the device; false,
    // with a report, when the buffer cannot be made (nothing is drawn then).
    bool Initialize(RenderDevice* device);
    // The buffer is made again around a reset of the device.
    void OnLostDevice();
    void OnResetDevice();

    // The frame's update with the core's frame time.
    void Update();
    void Update(float frameTime);
    void Draw();

    void AddSystem(ParticleSystem* system);
    void RemoveSystem(ParticleSystem* system);

    // A grey smoke puff at (x, y); refused (null) while more than 200
    // explosions exist.
    Explosion* CreateExplosion(float x, float y);
    // A coloured blast at (x, y) with a growing, fading shockwave sprite at
    // (x, y, z): smoke, the shockwave object and sparks. Never refused.
    void CreateShockwaveExplosion(float x, float y, float z, float r, float g, float b, float a);

    // The table of the last draw.
    const std::vector<DrawEntry>& GetDrawTable() const { return table_; }
    // Builds the draw table from the system list (Draw's first step).
    void BuildDrawTable();
    // Writes every entry's live particles at its range of `out` (room for
    // kTotalParticles); returns how many were written.
    uint32_t DumpTable(Particle* out);
    const IntrusiveList<ParticleSystem>& GetSystems() const { return systems_; }
    const std::vector<Explosion*>& GetExplosions() const { return explosions_; }
    VertexBuffer* GetBuffer() const { return buffer_.get(); }
    // Whether some frame had more to draw than fits.
    bool HasOverflowed() const { return overflowReported_; }

    // Draws `count` particles from `firstVertex` with the effect's current
    // technique, every pass, each particle a quad; returns the passes drawn.
    uint32_t DrawRange(Effect& effect, uint32_t firstVertex, uint32_t count);

    static constexpr int kMaxExplosions = 200;

private:
    void MakeBuffers();
    // The oldest finished explosion leaves, with its shockwave object.
    void RemoveFinishedExplosion();

    IntrusiveList<ParticleSystem> systems_;
    std::vector<Explosion*> explosions_;
    std::vector<DrawEntry> table_;
    RenderDevice* device_ = nullptr;
    std::unique_ptr<VertexBuffer> buffer_;
    std::unique_ptr<VertexBuffer> corners_;
    std::unique_ptr<IndexBuffer> cornerIndices_;
    std::unique_ptr<VertexLayout> quadLayout_;
    bool overflowReported_ = false;
};

}  // namespace Vantorin
