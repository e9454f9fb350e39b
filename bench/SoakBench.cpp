// Days of play in one headless process: level after level played by autoplay, each with
// its two scene loads, a visit to both shops (whatever the wallet pays is bought, the
// roulette unlocks a burger) and three boxes of the reward panel. The game is set up with
// the services the headless program itself runs with, so whatever the program would keep
// piling up is measured too.
//
//   ./orderup_bench --benchmark_filter=Soak
//
// Target: after a warm-up (the shops sold out, every level screen opened), the resident
// memory grows by less than 1 MiB over 1,000 levels ("rss_growth_mib"). The live-object
// count ("live_objects_growth") comes back to where it was, as tests/game/SoakTest.cpp
// checks order by order.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "BenchFolder.h"
#include "GameProgram.h"
#include "platform/core/Log.h"
#include "platform/engine/Object.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"

namespace {

// Long enough for the shops to sell out, every level screen to open and the records the
// program keeps of its latest sounds and vibrations to fill up.
constexpr int kWarmUpLevels = 100;
constexpr int kLevels = 1000;

// Bytes the allocator has handed out and not had back: beside the resident growth, this
// tells memory kept from memory the allocator holds in pieces.
double HeapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

// Resident memory now, in bytes, from /proc/self/statm (its second field, in pages).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The headless program, with the levels played one script each: a script of them all
// would be the run's largest allocation, and its pieces would be counted as the game's.
class HeadlessProgram {
  public:
    explicit HeadlessProgram(const std::string& folder)
        : program_(folder, window_, renderer_, Options()) {}

    bool Launch(std::string& error) { return program_.Launch(error); }
    bool Play(const std::string& text, std::string& error) { return program_.Play(text, error); }
    // Levels `first` to `first + count - 1`.
    bool PlayLevels(int first, int count, std::string& error) {
        for (int level = first; level < first + count; ++level)
            if (!Play(bench::LevelRound(level), error)) return false;
        return true;
    }

  private:
    static app::LoopOptions Options() {
        app::LoopOptions options;
        options.headless = true;
        return options;
    }
    video::NullWindow window_;
    video::NullRenderer renderer_;
    bench::GameProgram program_;
};

void BM_SoakThousandLevels(benchmark::State& state) {
    core::Log::SetConsole(false);
    bench::BenchFolder temporary("soak-bench");
    if (temporary.Path().empty()) {
        core::Log::SetConsole(true);
        return state.SkipWithError("cannot create a temporary folder");
    }
    std::string error;
    {
        HeadlessProgram program(temporary.Path());
        bool ok = program.Launch(error) && program.Play("wait 1\n", error) &&
                  program.PlayLevels(0, kWarmUpLevels, error);
        for (auto _ : state) {
            if (!ok) break;
            const double before = ResidentBytes(), heapBefore = HeapInUse();
            const int64_t objectsBefore = engine::Object::LiveObjects();
            ok = program.PlayLevels(kWarmUpLevels, kLevels, error);
            state.counters["rss_growth_mib"] = (ResidentBytes() - before) / (1024.0 * 1024.0);
            state.counters["rss_after_warmup_mib"] = before / (1024.0 * 1024.0);
            state.counters["heap_growth_kib"] = (HeapInUse() - heapBefore) / 1024.0;
            state.counters["live_objects_growth"] =
                static_cast<double>(engine::Object::LiveObjects() - objectsBefore);
            state.counters["levels"] = kLevels;
        }
        if (!ok) state.SkipWithError(error.c_str());
    }
    core::Log::SetConsole(true);
}
BENCHMARK(BM_SoakThousandLevels)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
