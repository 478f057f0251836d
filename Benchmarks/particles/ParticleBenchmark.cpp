#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Random.h"
#include "rendering/ParticleManager.h"

namespace Vantorin {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPoolSize = 500;
// Lifetimes of 0.5 to 1.5 s and an emission far faster than the deaths, so
// every pool stays nearly full while a sixtieth of it dies and is reborn
// each frame.
constexpr float kMeanLife = 1.0f;

class SteadySystem : public ParticleSystem {
public:
    SteadySystem() {
        emissionInterval_ = 0.0003f;
        speed_ = 20.0f;
        SetParticleCount(kPoolSize);
    }
    void Initialize() override {}
    void Draw(uint32_t, uint32_t) override {}
    void InitParticle(Particle& p) override {
        p.position = Vector3(RandomFloat(-50, 50), RandomFloat(-50, 50), 0);
        p.velocity = Vector3(RandomFloat(-speed_, speed_), RandomFloat(-speed_, speed_), 0);
        p.size = RandomFloat(75, 125);
        p.birthTime = clock_;
        p.lifeTime = RandomFloat(0.5f * kMeanLife, 1.5f * kMeanLife);
        p.variation = RandomFloat(0.8f, 1.2f);
        p.color = 0xFFFFFFFFu;
    }
};

// The engine's way: pools, birth records, one dump into the buffer a frame.
void BM_ParticleFrame(benchmark::State& state) {
    const int live = static_cast<int>(state.range(0));
    RandomSeed(1);
    ParticleManager manager;
    std::vector<std::unique_ptr<SteadySystem>> systems;
    for (int i = 0; i < live / kPoolSize; ++i) {
        systems.push_back(std::make_unique<SteadySystem>());
        manager.AddSystem(systems.back().get());
    }
    std::vector<Particle> buffer(ParticleManager::kTotalParticles);
    // Past the first lifetimes: a steady state.
    for (int i = 0; i < 120; ++i) manager.Update(kFrame);
    uint32_t drawn = 0;
    for (auto _ : state) {
        manager.Update(kFrame);
        manager.BuildDrawTable();
        drawn = manager.DumpTable(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["drawn"] = drawn;
    // Time a particle, printed with its unit (for example "3.9ns").
    state.counters["per_particle"] = benchmark::Counter(
        double(drawn), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (auto& system : systems) manager.RemoveSystem(system.get());
}
BENCHMARK(BM_ParticleFrame)->Arg(10000)->Arg(65000)->Unit(benchmark::kMicrosecond);

// The naive way to compare with: a heap node per particle in a linked list,
// made at emission and freed at death, moved on the CPU every frame, its
// whole vertex record written out.
struct NaiveNode {
    Particle particle;
    float age = 0.0f;
    NaiveNode* next = nullptr;
};

NaiveNode* NaiveEmit(NaiveNode* head) {
    NaiveNode* node = new NaiveNode;
    Particle& p = node->particle;
    p.position = Vector3(RandomFloat(-50, 50), RandomFloat(-50, 50), 0);
    p.velocity = Vector3(RandomFloat(-20, 20), RandomFloat(-20, 20), 0);
    p.size = RandomFloat(75, 125);
    p.lifeTime = RandomFloat(0.5f * kMeanLife, 1.5f * kMeanLife);
    p.variation = RandomFloat(0.8f, 1.2f);
    p.color = 0xFFFFFFFFu;
    node->next = head;
    return node;
}

void BM_NaiveParticleFrame(benchmark::State& state) {
    const int live = static_cast<int>(state.range(0));
    RandomSeed(1);
    NaiveNode* head = nullptr;
    int count = 0;
    const Vector3 acceleration(0, -1, 0);
    std::vector<Particle> buffer(ParticleManager::kTotalParticles);
    auto step = [&] {
        NaiveNode** link = &head;
        Particle* out = buffer.data();
        while (*link != nullptr) {
            NaiveNode* node = *link;
            node->age += kFrame;
            if (node->age > node->particle.lifeTime) {
                *link = node->next;
                delete node;
                --count;
                continue;
            }
            Particle& p = node->particle;
            p.position = p.position + p.velocity * kFrame;
            p.velocity = p.velocity + acceleration * kFrame;
            *out++ = p;
            link = &node->next;
        }
        while (count < live) {
            head = NaiveEmit(head);
            ++count;
        }
        return uint32_t(out - buffer.data());
    };
    for (int i = 0; i < 120; ++i) step();
    uint32_t drawn = 0;
    for (auto _ : state) {
        drawn = step();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["drawn"] = drawn;
    // Time a particle, printed with its unit (for example "3.9ns").
    state.counters["per_particle"] = benchmark::Counter(
        double(drawn), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    while (head != nullptr) {
        NaiveNode* next = head->next;
        delete head;
        head = next;
    }
}
BENCHMARK(BM_NaiveParticleFrame)->Arg(10000)->Arg(65000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantorin
