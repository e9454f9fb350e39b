// What a whole level costs headless: the real scenes from the content file, a level
// screen loaded and its 30-second timer left to run out, at 60 frames a second through
// the same loop and script runner as `orderup --headless --script`. Automation and
// tests play many levels, so the figure that matters is how much faster than real time
// a level goes ("realtime_factor": game seconds per wall second, loading included).
//
//   ./orderup_bench --benchmark_filter=Level
//
// BM_LevelFrameMidOrder times one frame of the level screen in play, logic only (the
// busiest scene is the start screen's reward panel opening: RewardPanelBench.cpp).
//
// Target on the development machine: at least 10,000 times real time, i.e. a 30-second
// level within 3 ms. Windowed, every frame also walks the level screen to collect its
// draws (BM_LevelCollect), which is what headless runs leave out.

#include <benchmark/benchmark.h>

#include <string>

#include "HeadlessGame.h"
#include "game/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/video/scene/SceneDrawer.h"

namespace {

// The level screen whose timer runs from the moment it opens.
constexpr int kLevel = 2;
// The timer empties after 301 ticks of 0.1 s; a little more lets the failed panel open.
constexpr const char* kPlayScript = "wait 30.5\n";
constexpr double kPlaySeconds = 30.5;

using bench::BenchFolder;
using bench::HeadlessGame;
using bench::LaunchOrSkip;
using bench::QuietConsole;

// Opens the level and plays it out headless; false when the level did not end.
bool PlayLevel(HeadlessGame& game, std::string& error) {
    if (!game.Run(kLevel, kPlayScript, error)) return false;
    if (!game::GameManager::Instance || !game::GameManager::Instance->isLevelComplete) {
        error = "the level's timer did not run out";
        return false;
    }
    return true;
}

void BM_HeadlessLevel(benchmark::State& state) {
    QuietConsole quiet;
    BenchFolder folder;
    HeadlessGame game;
    if (!LaunchOrSkip(state, folder, game)) return;
    std::string error;
    for (auto _ : state)
        if (!PlayLevel(game, error)) return state.SkipWithError(error.c_str());
    const double gameSeconds = kPlaySeconds * static_cast<double>(state.iterations());
    // Divided by the real time of the whole run (see UseRealTime below).
    state.counters["realtime_factor"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of the level screen mid-order, logic only (input, updates, routines,
// tweens): two ingredients on the plate, the customer waiting, the timer running. The
// level is opened again before its timer runs low, so every frame timed is one of play.
void BM_LevelFrameMidOrder(benchmark::State& state) {
    QuietConsole quiet;
    BenchFolder folder;
    HeadlessGame game;
    if (!LaunchOrSkip(state, folder, game)) return;
    constexpr const char* kMidOrder = "autoplay 2\nwait 0.5\n";
    constexpr int kFramesPerOpening = 600;  // 10 s of the level's 30
    std::string error;
    if (!game.Run(kLevel, kMidOrder, error)) return state.SkipWithError(error.c_str());
    int frames = 0;
    for (auto _ : state) {
        game.World().Frame(1.0 / 60.0);
        if (++frames == kFramesPerOpening) {
            state.PauseTiming();
            frames = 0;
            if (!game.Run(kLevel, kMidOrder, error)) return state.SkipWithError(error.c_str());
            state.ResumeTiming();
        }
    }
    if (game::GameManager::Instance && game::GameManager::Instance->isLevelComplete)
        state.SkipWithError("the level ended while it was timed");
}
BENCHMARK(BM_LevelFrameMidOrder)->Unit(benchmark::kMicrosecond);

// One windowed frame's walk over the level screen, without the renderer's work.
void BM_LevelCollect(benchmark::State& state) {
    QuietConsole quiet;
    BenchFolder folder;
    HeadlessGame game;
    if (!LaunchOrSkip(state, folder, game)) return;
    game.World().LoadSceneNow(kLevel);
    game.World().Advance(1.0);
    video::SceneDrawer drawer;
    for (auto _ : state) drawer.Collect(game.World());
    size_t nodes = 0, components = 0;
    auto count = [&](auto& self, const engine::Node& n) -> void {
        ++nodes;
        components += n.Components().size();
        for (int i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i));
    };
    game.World().ForEachRoot([&](engine::Node& root) { count(count, root); });
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["components"] = static_cast<double>(components);
    state.counters["sprites"] = static_cast<double>(drawer.SpriteCount());
    state.counters["texts"] = static_cast<double>(drawer.TextCount());
}
BENCHMARK(BM_LevelCollect)->Unit(benchmark::kMicrosecond);

}  // namespace
