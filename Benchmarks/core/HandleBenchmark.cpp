#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/IdTable.h"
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

// The id table under the churn of short-lived objects (fog that fades,
// bullets): `live` consecutive ids, and each step erases the oldest, looks up
// the id just erased, as a stale handle does, and inserts a new one. Should
// cost the same per step whatever the number of live ids.
void BM_IdTableChurn(benchmark::State& state) {
    const uint32_t live = static_cast<uint32_t>(state.range(0));
    IdTable<int> table;
    int value = 0;
    for (uint32_t id = 1; id <= live; ++id) table.Insert(id, &value);
    uint32_t oldest = 1;
    int found = 0;
    for (auto _ : state) {
        table.Erase(oldest);
        found += table.Find(oldest) != nullptr;
        table.Insert(oldest + live, &value);
        ++oldest;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_IdTableChurn)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace Vantorin
