// Cost of the writes the game makes from button handlers on the main thread: a
// preference write and a save-file replacement. Besides the mean per iteration, each
// benchmark reports the median and the 99th percentile of single operations, since a
// rare slow write (a WAL checkpoint, a slow fsync) is what a player feels as a hitch.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "platform/storage/Files.h"
#include "platform/storage/SqlitePreferenceStore.h"

namespace {

using bench::BenchFolder;

// Times every iteration on its own and publishes p50, p99 and the worst one, in
// microseconds.
template <class Operation>
void TimeEach(benchmark::State& state, Operation operation) {
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        operation();
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

std::unique_ptr<storage::PreferenceStore> OpenStore(benchmark::State& state,
                                                    const BenchFolder& folder) {
    std::string error;
    auto store = folder.Path().empty()
                     ? nullptr
                     : storage::SqlitePreferenceStore::Open(folder.Path(), &error);
    if (!store) state.SkipWithError(("cannot open a preference store: " + error).c_str());
    return store;
}

void BM_PrefSetIntOneKey(benchmark::State& state) {
    BenchFolder folder;
    auto store = OpenStore(state, folder);
    if (!store) return;
    int32_t value = 0;
    TimeEach(state, [&] {
        value ^= 1;  // alternate, so every write really changes the row
        store->SetInt("gameOpenCounter", value);
    });
}
BENCHMARK(BM_PrefSetIntOneKey)->Unit(benchmark::kMicrosecond);

void BM_PrefSetIntManyKeys(benchmark::State& state) {
    BenchFolder folder;
    auto store = OpenStore(state, folder);
    if (!store) return;
    std::vector<std::string> keys;
    for (int64_t i = 0; i < state.range(0); ++i) {
        keys.push_back("p" + std::to_string(i / 9 + 1) + "item" + std::to_string(i % 9 + 1) +
                       "unlocked");
        store->SetInt(keys.back(), 0);
    }
    size_t next = 0;
    int32_t value = 0;
    TimeEach(state, [&] {
        store->SetInt(keys[next], ++value);
        next = (next + 1) % keys.size();
    });
}
BENCHMARK(BM_PrefSetIntManyKeys)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The save file after a purchase: 120 bytes, written, synced and renamed into place.
void BM_AtomicWrite(benchmark::State& state) {
    BenchFolder folder;
    if (folder.Path().empty()) {
        state.SkipWithError("cannot create a folder under /tmp");
        return;
    }
    const std::string path = storage::Files::PathJoin(folder.Path(), "levels.json");
    const std::string text =
        R"({"nextLevelIndex":2,"coinNumber":41.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":["fries"],)"
        R"("levelsToLoad":[1,2]})";
    std::string error;
    bool ok = true;
    TimeEach(state, [&] { ok = storage::Files::WriteTextAtomic(path, text, error) && ok; });
    if (!ok) state.SkipWithError(error.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AtomicWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
