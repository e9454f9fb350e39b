// What the automation's `dump` costs with many stored keys: the whole preference store goes
// into one line. It must grow with the number of keys, not with its square (BigO below):
// a dump of 40,000 keys used to take 2.4 s, and one of a million never ended.

#include <benchmark/benchmark.h>

#include <string>

#include "SceneDump.h"
#include "platform/engine/Engine.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace {

void BM_DumpStoredKeys(benchmark::State& state) {
    storage::MemoryPreferenceStore prefs;
    for (int64_t i = 0; i < state.range(0); ++i) prefs.SetInt("key" + std::to_string(i), 1);
    engine::Engine world;
    for (auto _ : state) {
        const std::string line = app::SceneDump::Line(world, &prefs, nullptr);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DumpStoredKeys)
    ->RangeMultiplier(4)
    ->Range(1000, 256000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
