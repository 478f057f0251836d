/*
 * Steps the particle systems and draws their live particles from one shared vertex buffer. Draw
 * runs BuildDrawTable to assign the ranges, DumpTable to fill them under a single lock, and then
 * each system's own Draw; DrawParticles leads back here to DrawRange. Explosions are owned through
 * explosions_ and also linked in systems_, so both must drop one together, while systems added
 * from outside are only linked. The buffers are gone between OnLostDevice and OnResetDevice, and
 * drawing does nothing without them.
 */
#include "rendering/ParticleManager.h"

#include <algorithm>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/VertexLayout.h"
#include "rendering/Explosion.h"

namespace Vantorin {

namespace {

// The corners of the quad every particle is drawn as, in units of its size.
const float kQuadCorners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
// Two triangles, 0-1-2 and 2-1-3, share the edge between corners 1 and 2.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// The smoke of a blast, its sparks and the file of its shockwave.
const char* const kShockwaveFile = "Objects/ShockwaveSprite.kvd";

}  // namespace

ParticleManager::ParticleManager() {
    // BuildDrawTable stops at this many entries, so the table does not reallocate during a frame.
    table_.reserve(kMaxDrawnSystems);
}

ParticleManager::~ParticleManager() {
    // Explosions still alive at exit go without their shockwave objects: the
    // factory deletes every object itself, and may be gone already.
    for (Explosion* explosion : explosions_) {
        systems_.Remove(explosion);
        delete explosion;
    }
    explosions_.clear();
    // Sparkles outlive the manager in some orders of shutdown; they find
    // themselves unlinked.
    systems_.Clear();
}

bool ParticleManager::Initialize(RenderDevice* device) {
    device_ = device;
    using Type = VertexElementType;
    using Usage = VertexUsage;
    // The quad's corner on stream 0; the particle record, one a quad, on stream 1.
    quadLayout_ = std::make_unique<VertexLayout>(
        std::vector<VertexElement>{{0, 0, Type::Float2, Usage::TexCoord, 5},
                                   {1, 0, Type::Float3, Usage::Position, 0},
                                   {1, 12, Type::Float3, Usage::TexCoord, 0},
                                   {1, 24, Type::Float1, Usage::TexCoord, 1},
                                   {1, 28, Type::Float1, Usage::TexCoord, 2},
                                   {1, 32, Type::Float1, Usage::TexCoord, 3},
                                   {1, 36, Type::Float1, Usage::TexCoord, 4},
                                   {1, 40, Type::Color, Usage::Color, 0}});
    MakeBuffers();
    return buffer_ != nullptr;
}

void ParticleManager::MakeBuffers() {
    if (device_ == nullptr || !device_->IsCreated()) return;
    buffer_ = device_->CreateVertexBuffer(kTotalParticles * sizeof(Particle), true);
    // The macro is given the failing condition, the reverse of a standard assert.
    VANTORIN_ASSERT(AssertError, buffer_ == nullptr,
                    "Could not create Particle Manager Vertex Buffer.");
    if (buffer_ == nullptr) {
        LogError("The particle buffer could not be made: no particles are drawn.");
        return;
    }
    corners_ = device_->CreateVertexBuffer(sizeof(kQuadCorners));
    if (corners_ != nullptr) {
        if (void* target = corners_->Lock(0, 0, LockNone))
            std::copy_n(&kQuadCorners[0][0], 8, static_cast<float*>(target));
        corners_->Unlock();
    }
    cornerIndices_ = device_->CreateIndexBuffer(sizeof(kQuadIndices), IndexFormat::Index16);
    if (cornerIndices_ != nullptr) {
        if (void* target = cornerIndices_->Lock(0, 0, LockNone))
            std::copy_n(kQuadIndices, 6, static_cast<uint16_t*>(target));
        cornerIndices_->Unlock();
    }
}

// The layout and device_ stay, so OnResetDevice has just the buffers to rebuild.
void ParticleManager::OnLostDevice() {
    buffer_.reset();
    corners_.reset();
    cornerIndices_.reset();
}

void ParticleManager::OnResetDevice() {
    MakeBuffers();
}

void ParticleManager::AddSystem(ParticleSystem* system) {
    // A system already in a list is left alone, so adding it twice does not link it twice.
    if (system != nullptr && system->GetList() == nullptr) systems_.PushBack(system);
}

void ParticleManager::RemoveSystem(ParticleSystem* system) {
    if (system != nullptr && system->GetList() == &systems_) systems_.Remove(system);
}

void ParticleManager::Update() {
    Update(Singleton<Core>::Exists() ? Singleton<Core>::Instance()->GetDt() : 0.0f);
}

void ParticleManager::Update(float frameTime) {
    for (auto system = systems_.Begin(); system != systems_.End(); ++system)
        system->Update(frameTime);
    // Runs after the walk, so that the list does not change under the iterator.
    RemoveFinishedExplosion();
}

void ParticleManager::RemoveFinishedExplosion() {
    // explosions_ is in order of creation, so the first match is the oldest; three that finish
    // together take three updates to go.
    auto finished =
        std::find_if(explosions_.begin(), explosions_.end(),
                     [](const Explosion* explosion) { return explosion->IsFinished(); });
    if (finished == explosions_.end()) return;
    Explosion* explosion = *finished;
    // The shockwave object may be gone already (a level's end destroys every object).
    if (GameObject* shockwave = explosion->FindShockwave()) shockwave->Destroy();
    systems_.Remove(explosion);
    delete explosion;
    explosions_.erase(finished);
}

Explosion* ParticleManager::CreateExplosion(float x, float y) {
    if (explosions_.size() > static_cast<size_t>(kMaxExplosions)) return nullptr;
    Explosion* explosion = new Explosion(20, 0.31f, 0.31f, 0.31f, 1.0f, 1.0f, 0.0f, 0.0f, "smoke");
    explosions_.push_back(explosion);
    explosion->centre_ = Vector3(x, y, 0.0f);
    explosion->speed_ = 40.0f;
    systems_.PushBack(explosion);
    return explosion;
}

void ParticleManager::CreateShockwaveExplosion(float x, float y, float z, float r, float g, float b,
                                               float a) {
    Explosion* smoke = new Explosion(20, r, g, b, a, 0.5f, 100.0f, 0.3f, "smoke");
    explosions_.push_back(smoke);
    if (Factory::Exists()) {
        Handle<GameObject> shockwave =
            Factory::Instance()->CreateObject(kShockwaveFile, true, false);
        // Only the smoke keeps the handle, so the shockwave object is destroyed when the smoke is
        // removed, whether or not the sparks have finished.
        smoke->SetShockwave(shockwave);
        // Without an object behind the handle the blast still goes ahead, just with no shockwave
        // to place.
        if (GameObject* object = shockwave.Get())
            if (Transform* transform = object->GetComponent<Transform>())
                transform->position_ = Vector3(x, y, z);
    }
    smoke->centre_ = Vector3(x, y, 0.0f);
    systems_.PushBack(smoke);

    Explosion* sparks = new Explosion(140, r, g, b, a, 0.25f, 100.0f, 0.3f, "sparkle");
    explosions_.push_back(sparks);
    sparks->centre_ = Vector3(x, y, 0.0f);
    systems_.PushBack(sparks);
}

// Invisible systems are left out: they write nothing, so an entry for one
// would shift every later system's range. A system that does not fit whole
// in the buffer or the table waits for a frame with room.
void ParticleManager::BuildDrawTable() {
    table_.clear();
    uint32_t total = 0;
    bool overflow = false;
    for (auto it = systems_.Begin(); it != systems_.End(); ++it) {
        ParticleSystem& system = *it;
        if (!system.visible_ || !system.emitting_) continue;
        const int alive = system.GetAliveCount();
        if (alive <= 0) continue;
        const uint32_t count = static_cast<uint32_t>(alive);
        // The subtraction cannot wrap because total never exceeds kTotalParticles. With 65,000
        // placed, 536 are left: a system of 600 is skipped, and a later one of 500 still gets the
        // range from 65,000.
        if (table_.size() >= kMaxDrawnSystems || count > kTotalParticles - total) {
            overflow = true;
            continue;
        }
        table_.push_back({&system, total, count});
        total += count;
    }
    // The flag is not cleared again, so the log gets one line however many frames overflow.
    if (overflow && !overflowReported_) {
        overflowReported_ = true;
        LogError(
            "More particles or particle systems than one frame can draw (%u particles, %u "
            "systems): the systems that do not fit are left out of the frame.",
            kTotalParticles, kMaxDrawnSystems);
    }
}

void ParticleManager::Draw() {
    // Cleared before the early return, so GetDrawTable shows nothing from an earlier frame.
    table_.clear();
    if (systems_.Size() == 0) return;
    BuildDrawTable();
    if (table_.empty() || buffer_ == nullptr) return;
    // The ranges follow one another without gaps, so the end of the last is the sum of all counts.
    const uint32_t total = table_.back().firstVertex + table_.back().count;
    VANTORIN_ASSERT(AssertError, total > kTotalParticles,
                    "You can't lock the vertex buffer with that many Particles.");
    void* locked = buffer_->Lock(0, total * sizeof(Particle), LockDiscard);
    VANTORIN_ASSERT(AssertError, locked == nullptr, "Could not lock ParticleSystem vertex buffer.");
    if (locked == nullptr) return;
    DumpTable(static_cast<Particle*>(locked));
    buffer_->Unlock();
    // DumpTable may have cut a count down to 0; such an entry stays in the table but is not drawn.
    for (const DrawEntry& entry : table_)
        if (entry.count > 0) entry.system->Draw(entry.firstVertex, entry.count);
}

uint32_t ParticleManager::DumpTable(Particle* out) {
    // Taken before the loop, which may lower the last entry's count.
    const uint32_t total = table_.empty() ? 0 : table_.back().firstVertex + table_.back().count;
    uint32_t dumped = 0;
    for (DrawEntry& entry : table_) {
        // Each entry gets a fresh pointer: DumpParticles takes it by reference and advances it,
        // and a system that writes too few must not shift the next range. An entry for 100 to 149
        // that writes 30 draws 100 to 129, and the next still starts at 150.
        Particle* write = out + entry.firstVertex;
        const int written = entry.system->DumpParticles(write, static_cast<int>(entry.count));
        dumped += static_cast<uint32_t>(std::max(written, 0));
        VANTORIN_ASSERT(AssertError, dumped > total,
                        "More particles are trying to be dumped than allowed.");
        // A system that wrote fewer than it has live draws only those: never
        // a range of another system's.
        entry.count = std::min(entry.count, static_cast<uint32_t>(std::max(written, 0)));
    }
    return dumped;
}

uint32_t ParticleManager::DrawRange(Effect& effect, uint32_t firstVertex, uint32_t count) {
    if (device_ == nullptr || buffer_ == nullptr || corners_ == nullptr ||
        cornerIndices_ == nullptr || count == 0)
        return 0;
    RenderDevice& device = *device_;
    device.SetVertexLayout(quadLayout_.get());
    device.SetStreamSource(0, corners_.get(), 0, sizeof(kQuadCorners[0]));
    // Repeats the indexed quad once per particle, while stream 1 below steps one record per quad:
    // a count of 50 draws 50 quads, 100 triangles, in each pass.
    device.SetStreamFrequency(0, kStreamIndexedData | count);
    // The range is selected by the stream's byte offset; the draw call itself starts at 0 for
    // every range.
    device.SetStreamSource(1, buffer_.get(), firstVertex * sizeof(Particle), sizeof(Particle));
    device.SetStreamFrequency(1, kStreamInstanceData | 1);
    device.SetIndices(cornerIndices_.get());
    const unsigned passes = effect.Begin();
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect.BeginPass(pass);
        // Four vertices and two triangles describe a single quad; the stream frequencies multiply
        // it.
        device.DrawIndexedPrimitive(PrimitiveKind::TriangleList, 0, 0, 4, 0, 2);
        effect.EndPass();
    }
    effect.End();
    // Frequencies are device state: left as they are, later draws on these streams would be
    // instanced too.
    device.SetStreamFrequency(0, 1);
    device.SetStreamFrequency(1, 1);
    device.SetStreamSource(1, nullptr, 0, 0);
    return passes;
}

}  // namespace Vantorin
