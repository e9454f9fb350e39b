#pragma once
// The real game for the benchmarks: its own temporary data folder and preference store,
// the real scenes from the content file, the start screen up, and scripts run on it
// headless through the same loop and script runner as `orderup --headless --script`.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "BenchFolder.h"
#include "GameLoop.h"
#include "ScriptRunner.h"
#include "platform/core/Log.h"
#include "platform/device/RecordingDeviceActions.h"
#include "platform/engine/Engine.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"
#include "progress/PrefKeys.h"
#include "scenes/Scenes.h"

namespace bench {

class QuietConsole {
  public:
    QuietConsole() { core::Log::SetConsole(false); }
    ~QuietConsole() { core::Log::SetConsole(true); }
};

// A device that has done the guided first level, with the start screen up.
class HeadlessGame {
  public:
    bool Launch(const std::string& folder, std::string& error) {
        prefs_ = storage::SqlitePreferenceStore::Open(folder, &error);
        if (!prefs_) return false;
        prefs_->SetInt(progress::PrefKeys::kTutorial, 1);
        engine::EngineConfig config;
        config.services.prefs = prefs_.get();
        config.services.device = &device_;
        config.assetsFolder = std::string(ORDERUP_SOURCE_DIR) + "/assets";
        config.platform.application.persistentDataPath = folder;
        config.seed = 7;
        world_ = std::make_unique<engine::Engine>(config);
        if (!scenes::InstallScenes(*world_, config.assetsFolder, error)) return false;
        world_->LoadSceneNow(0);
        return true;
    }

    engine::Engine& World() { return *world_; }
    storage::PreferenceStore& Prefs() { return *prefs_; }

    // Loads `scene` and runs `scriptText` on it headless, through the game's loop.
    bool Run(int scene, const char* scriptText, std::string& error) {
        world_->LoadSceneNow(scene);
        app::Script script;
        if (!app::ScriptRunner::Parse(scriptText, "bench.txt", script, error)) return false;
        std::ostringstream out;
        app::ScriptRunner runner(std::move(script), *world_, window_, renderer_, prefs_.get(), out);
        app::LoopOptions options;
        options.headless = true;
        app::GameLoop loop(*world_, window_, renderer_, options, &runner);
        if (loop.Run() != 0) {
            error = loop.ScriptError();
            return false;
        }
        return true;
    }

  private:
    std::unique_ptr<storage::PreferenceStore> prefs_;
    device::RecordingDeviceActions device_;
    std::unique_ptr<engine::Engine> world_;
    video::NullWindow window_;
    video::NullRenderer renderer_;
};

// The game launched in `folder`; false (and the benchmark skipped) when it cannot be.
inline bool LaunchOrSkip(benchmark::State& state, const BenchFolder& folder, HeadlessGame& game) {
    if (folder.Path().empty()) {
        state.SkipWithError("cannot create a temporary folder");
        return false;
    }
    std::string error;
    if (game.Launch(folder.Path(), error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

}  // namespace bench
