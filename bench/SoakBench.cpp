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

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchFolder.h"
#include "GameLoop.h"
#include "ScriptRunner.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/device/DesktopDeviceActions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/sdk/LocalAdPackage.h"
#include "platform/sdk/LocalAndroidRuntime.h"
#include "platform/sdk/LocalAttributionSdk.h"
#include "platform/sdk/LocalCloudcore.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"
#include "scenes/Scenes.h"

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

// One level with everything a player does around it on the start screen.
std::string LevelRound(int level) {
    std::string s = "tap ShowShopPanelNew\n";
    for (const char* offer : {"drink yellow", "fries", "bread", "egg", "donut pink", "donut dark",
                              "hot dog bottom", "hot dog middle", "hot dog top"})
        s += std::string("tap ") + offer + "/BuyItem\n";
    s += "tap ShowGetMorePanel\nwait 0.5\ntap purchaseItemCallBack\nwait 3\n"
         "tap HideGetMorePanel\ntap HideShopPanelNew\n"
         "tap OpenRewardPanel\nwait 1\n";
    // With no key left, the first tap plays a video that brings three.
    for (int box = 0; box < 3; ++box)
        s += "tap RewardPanel/" + std::to_string((level + box * 4) % 9) + "\nwait 3.5\n";
    // Home from the card through the interstitial, which closes itself headless.
    return s +
           "tap crossCallBack\nwait 0.5\ntap LevelNextStart\nwait 1\nautoplay\nwait 3\n"
           "tap Card/Level0\nwait 4\n";
}

// The headless program's own set-up (app/App.cpp), minus the network: no telemetry root
// and no remote settings are set there either by default.
class HeadlessProgram {
  public:
    explicit HeadlessProgram(std::string folder) : folder_(std::move(folder)) {
        sdk::LocalAdOptions adOptions;
        adOptions.closesByItself = true;
        ads_ = std::make_unique<sdk::LocalAdPackage>(adOptions);
        cloudcore_ = std::make_unique<sdk::LocalCloudcore>(
            sdk::LocalCloudcoreOptions{folder_, "", false}, nullptr, clock_);
    }

    bool Launch(std::string& error) {
        prefs_ = storage::SqlitePreferenceStore::Open(folder_, &error);
        if (!prefs_) return false;
        engine::EngineConfig config;
        config.assetsFolder = std::string(ORDERUP_SOURCE_DIR) + "/assets";
        config.seed = 1;
        config.services.prefs = prefs_.get();
        config.services.device = &device_;
        config.services.ads = ads_.get();
        config.services.attribution = &attribution_;
        config.services.android = &android_;
        config.services.clock = &clock_;
        config.services.cloudcore = cloudcore_.get();
        config.services.audio = &audio_;
        config.platform.application.persistentDataPath = folder_;
        config.platform.screen.width = window_.Width();
        config.platform.screen.height = window_.Height();
        config.platform.screen.safeArea = {0, 0, static_cast<float>(window_.Width()),
                                           static_cast<float>(window_.Height())};
        world_ = std::make_unique<engine::Engine>(config);
        if (!scenes::InstallScenes(*world_, config.assetsFolder, error)) return false;
        world_->LoadSceneNow(0);
        return true;
    }

    // Runs the script through the program's loop, as `--script` does.
    // Levels `first` to `first + count - 1`, one script each: a script of them all would
    // be the run's largest allocation, and its pieces would be counted as the game's.
    bool PlayLevels(int first, int count, std::string& error) {
        for (int level = first; level < first + count; ++level)
            if (!Play(LevelRound(level), error)) return false;
        return true;
    }

    bool Play(const std::string& text, std::string& error) {
        app::Script script;
        if (!app::ScriptRunner::Parse(text, "soak.txt", script, error)) return false;
        std::ostringstream out;
        app::ScriptRunner runner(std::move(script), *world_, window_, renderer_, prefs_.get(), out);
        app::LoopOptions options;
        options.headless = true;
        app::GameLoop loop(*world_, window_, renderer_, options, &runner);
        if (loop.Run() == 0) return true;
        error = loop.ScriptError();
        return false;
    }

  private:
    std::string folder_;
    device::DesktopDeviceActions device_;
    audio::SilentAudio audio_;
    core::SystemUtcClock clock_;
    std::unique_ptr<sdk::LocalAdPackage> ads_;
    sdk::LocalAttributionSdk attribution_;
    sdk::LocalAndroidRuntime android_;
    std::unique_ptr<sdk::LocalCloudcore> cloudcore_;
    std::unique_ptr<storage::SqlitePreferenceStore> prefs_;
    video::NullWindow window_;
    video::NullRenderer renderer_;
    std::unique_ptr<engine::Engine> world_;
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
