#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/Memory.h"

namespace Vantorin {
namespace {

// An arena like the engine's, with room for 100,000 live 256-byte blocks.
constexpr int kArenaSize = 64 * 1024 * 1024;
constexpr int kMaxObjectSize = 0x8000;

// Arguments: object size, live objects. Each iteration allocates that many
// objects and frees them last in, first out.
void BM_PoolAllocFree(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int live = static_cast<int>(state.range(1));
    Memory arena(kArenaSize, kMaxObjectSize);
    std::vector<void*> blocks(live);
    for (auto _ : state) {
        for (int i = 0; i < live; ++i) blocks[i] = arena.Allocate(size);
        benchmark::DoNotOptimize(blocks.data());
        benchmark::ClobberMemory();
        for (int i = live - 1; i >= 0; --i) arena.Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * live);
}

void BM_MallocFree(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const int live = static_cast<int>(state.range(1));
    std::vector<void*> blocks(live);
    for (auto _ : state) {
        for (int i = 0; i < live; ++i) blocks[i] = std::malloc(size);
        benchmark::DoNotOptimize(blocks.data());
        benchmark::ClobberMemory();
        for (int i = live - 1; i >= 0; --i) std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * live);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (int size : {64, 256})
        for (int live : {1000, 100000}) benchmark->Args({size, live});
}

BENCHMARK(BM_PoolAllocFree)->Apply(Sizes);
BENCHMARK(BM_MallocFree)->Apply(Sizes);

}  // namespace
}  // namespace Vantorin
