#pragma once
// The game as the program itself sets it up (app/Session.cpp), minus the network: no
// telemetry root and no remote settings are set there either by default. Scripts run on
// it through the program's loop and script runner, as `--script` does, headless or on a
// window's renderer. Ads close by themselves once they have run, so a script needs no
// taps for them.

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "GameLoop.h"
#include "ScriptRunner.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/UtcClock.h"
#include "platform/device/DesktopDeviceActions.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/LocalAdPackage.h"
#include "platform/sdk/LocalAndroidRuntime.h"
#include "platform/sdk/LocalAttributionSdk.h"
#include "platform/sdk/LocalCloudcore.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/Renderer.h"
#include "platform/video/Window.h"
#include "scenes/Scenes.h"

namespace bench {

class GameProgram {
  public:
    // `window` and `renderer` outlive the program.
    GameProgram(std::string folder, video::Window& window, video::Renderer& renderer,
                app::LoopOptions loop)
        : folder_(std::move(folder)), window_(window), renderer_(renderer), loop_(loop) {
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
        const video::RectF safe = window_.SafeArea();
        config.platform.screen.safeArea = {safe.x, safe.y, safe.w, safe.h};
        world_ = std::make_unique<engine::Engine>(config);
        if (!scenes::InstallScenes(*world_, config.assetsFolder, error)) return false;
        world_->LoadSceneNow(0);
        return true;
    }

    engine::Engine& World() { return *world_; }

    // Runs the script to its end through the program's loop; `aroundStep`, when given, is
    // called with each pass of the loop (it calls the pass and may time it).
    bool Play(const std::string& text, std::string& error,
              const std::function<std::optional<int>(app::GameLoop&)>& aroundStep = {}) {
        app::Script script;
        if (!app::ScriptRunner::Parse(text, "bench.txt", script, error)) return false;
        std::ostringstream out;
        app::ScriptRunner runner(std::move(script), *world_, window_, renderer_, prefs_.get(), out);
        app::GameLoop loop(*world_, window_, renderer_, loop_, &runner);
        std::optional<int> status = loop.Begin();
        while (!status) status = aroundStep ? aroundStep(loop) : loop.Step();
        if (*status == 0) return true;
        error = loop.ScriptError().empty() ? "the loop ended with status " + std::to_string(*status)
                                           : loop.ScriptError();
        return false;
    }

  private:
    std::string folder_;
    video::Window& window_;
    video::Renderer& renderer_;
    app::LoopOptions loop_;
    device::DesktopDeviceActions device_;
    audio::SilentAudio audio_;
    core::SystemUtcClock clock_;
    std::unique_ptr<sdk::LocalAdPackage> ads_;
    sdk::LocalAttributionSdk attribution_;
    sdk::LocalAndroidRuntime android_;
    std::unique_ptr<sdk::LocalCloudcore> cloudcore_;
    std::unique_ptr<storage::SqlitePreferenceStore> prefs_;
    std::unique_ptr<engine::Engine> world_;
};

// One level with everything a player does around it on the start screen: both shops
// (whatever the wallet pays is bought, the roulette unlocks a burger) and three boxes of
// the reward panel, then the level played by autoplay, its card, and home through the
// interstitial.
inline std::string LevelRound(int level) {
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
    // Home from the card through the interstitial.
    return s +
           "tap crossCallBack\nwait 0.5\ntap LevelNextStart\nwait 1\nautoplay\nwait 3\n"
           "tap Card/Level0\nwait 4\n";
}

}  // namespace bench
