// The bytes of picture textures the windowed renderer holds against what its frame
// draws of them (each picture at each size drawn, once), on the start screen of a new
// player and at the result card of the guided first level, played through the game's
// own loop and script runner under the offscreen driver. Arg 0: SDL's software
// renderer; 1: the GL, however it is drawn.
//
//   run: orderup_bench --benchmark_filter=PictureMemory

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <sstream>
#include <string>

#include "BenchFolder.h"
#include "GameLoop.h"
#include "HeadlessGame.h"
#include "ScriptRunner.h"
#include "platform/core/Log.h"
#include "platform/device/RecordingDeviceActions.h"
#include "platform/engine/Engine.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/sdl/SdlRenderer.h"
#include "scenes/Scenes.h"

namespace {

struct Held {
    double held = 0, drawn = 0;
};

// Runs `scriptText` windowed on `renderer`, then reads what the last frame holds.
bool Play(engine::Engine& world, video::SdlRenderer& renderer, storage::PreferenceStore& prefs,
          const char* scriptText, Held& out, std::string& error) {
    app::Script script;
    if (!app::ScriptRunner::Parse(scriptText, "bench.txt", script, error)) return false;
    std::ostringstream log;
    app::ScriptRunner runner(std::move(script), world, renderer.Window(), renderer, &prefs, log);
    app::GameLoop loop(world, renderer.Window(), renderer, app::LoopOptions{}, &runner);
    if (loop.Run() != 0) {
        error = loop.ScriptError();
        return false;
    }
    out = {static_cast<double>(renderer.HeldPictureBytes()),
           static_cast<double>(renderer.DrawnPictureBytes())};
    return true;
}

void BM_PictureMemoryHeldOverDrawn(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    bench::QuietConsole quiet;
    Held start, card;
    for (auto _ : state) {
        bench::BenchFolder folder("picturememory");
        std::string error;
        auto prefs = storage::SqlitePreferenceStore::Open(folder.Path(), &error);
        if (!prefs) {
            state.SkipWithError(error.c_str());
            return;
        }
        device::RecordingDeviceActions device;
        engine::EngineConfig config;
        config.services.prefs = prefs.get();
        config.services.device = &device;
        config.assetsFolder = std::string(ORDERUP_SOURCE_DIR) + "/assets";
        config.platform.application.persistentDataPath = folder.Path();
        config.seed = 7;
        engine::Engine world(config);
        if (!scenes::InstallScenes(world, config.assetsFolder, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        video::SdlOptions o;
        o.pacing = false;
        o.softwareOnly = state.range(0) == 0;
        o.softwareGl = true;
        auto renderer = video::SdlRenderer::Create(o, error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        world.LoadSceneNow(0);
        if (!Play(world, *renderer, *prefs, "wait 1\nquit\n", start, error) ||
            !Play(world, *renderer, *prefs,
                  "tap LevelNextStart\nwait 2.5\nautoplay\nwait 3.5\nquit\n", card, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    const double mib = 1024.0 * 1024.0;
    state.counters["start_held_MiB"] = start.held / mib;
    state.counters["start_drawn_MiB"] = start.drawn / mib;
    state.counters["start_held_over_drawn"] = start.drawn > 0 ? start.held / start.drawn : 0;
    state.counters["card_held_MiB"] = card.held / mib;
    state.counters["card_drawn_MiB"] = card.drawn / mib;
    state.counters["card_held_over_drawn"] = card.drawn > 0 ? card.held / card.drawn : 0;
}
BENCHMARK(BM_PictureMemoryHeldOverDrawn)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
