#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/TempFolder.h"

namespace Vantorin {
namespace {

// Resolving one handle among `objects` live objects: the cost a frame pays
// per handle it follows, before it touches the object itself. Handles are
// visited in creation order, as the objects' updates reach them, or shuffled.
void ResolveHandles(benchmark::State& state, bool shuffled) {
    TempFolder folder(true);
    folder.Write("Objects/Empty.kvd", "");
    DataManager cache;
    Factory factory;
    const int count = static_cast<int>(state.range(0));
    std::vector<Handle<GameObject>> handles;
    handles.reserve(count);
    for (int i = 0; i < count; ++i) handles.push_back(factory.CreateObject("Objects/Empty.kvd"));
    if (shuffled) std::shuffle(handles.begin(), handles.end(), std::mt19937(7));

    size_t next = 0;
    uintptr_t sum = 0;
    for (auto _ : state) {
        sum += reinterpret_cast<uintptr_t>(handles[next].operator->());
        if (++next == handles.size()) next = 0;
    }
    benchmark::DoNotOptimize(sum);
    factory.DestroyAll();
}

void BM_HandleResolve(benchmark::State& state) {
    ResolveHandles(state, false);
}
BENCHMARK(BM_HandleResolve)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_HandleResolveShuffled(benchmark::State& state) {
    ResolveHandles(state, true);
}
BENCHMARK(BM_HandleResolveShuffled)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace Vantorin
