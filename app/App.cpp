#include "App.h"

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DeviceIdentity.h"
#include "GameLoop.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "WindowBackend.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/device/DesktopDeviceActions.h"
#include "platform/engine/Engine.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/sdk/LocalAdPackage.h"
#include "platform/sdk/LocalAndroidRuntime.h"
#include "platform/sdk/LocalAttributionSdk.h"
#include "platform/sdk/LocalCloudcore.h"
#include "platform/storage/Files.h"
#include "platform/storage/FolderLock.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/SceneDrawer.h"
#include "platform/video/WindowRenderer.h"
#include "platform/video/null/NullRenderer.h"
#include "scenes/Scenes.h"

namespace app {
namespace {

using core::Log;

engine::PlatformInfo BuildPlatform(const Options& options, const Settings& settings,
                                   const video::Renderer& renderer, bool& screenFollowsWindow) {
    engine::PlatformInfo info;
    settings.ApplyFacts(info);
    info.application.persistentDataPath = options.dataDir;
    engine::ScreenInfo& screen = info.screen;
    screen.width = settings.screen.width.value_or(renderer.WindowWidth());
    screen.height = settings.screen.height.value_or(renderer.WindowHeight());
    if (options.safeArea)
        screen.safeArea = *options.safeArea;
    else if (settings.screen.safeArea)
        screen.safeArea = *settings.screen.safeArea;
    else
        screen.safeArea = {0, 0, static_cast<float>(screen.width),
                           static_cast<float>(screen.height)};
    screenFollowsWindow = !settings.screen.width && !settings.screen.height &&
                          !settings.screen.safeArea && !options.safeArea;
    return info;
}

// Headless runs and `--audio no` get the silent backend, which still knows what would
// be heard; a window gets SDL2_mixer, whose device opens at the first sound.
std::unique_ptr<audio::AudioService> ChooseAudio(const Options& options,
                                                 const WindowBackend* window) {
    if (window && options.audio)
        return window->openSound(storage::Files::PathJoin(options.assetsDir, "sounds"));
    return std::make_unique<audio::SilentAudio>();
}

int Run(int argc, char** argv) {
    Options options;
    int exitCode = 0;
    if (CommandLine::Parse(argc, argv, options, exitCode) == CommandLine::Outcome::Exit)
        return exitCode;

    Settings settings;
    std::vector<std::string> warnings;
    if (!options.settingsFile.empty()) {
        std::string error;
        if (!Settings::Load(options.settingsFile, settings, warnings, error)) {
            Log::Error(error);
            return 1;
        }
    }

    std::string error;
    if (!storage::Files::EnsureWritableFolder(options.dataDir, error)) {
        Log::Error("data folder " + options.dataDir + " cannot be used: " + error +
                   " (choose another with --data-dir DIR)");
        return 1;
    }
    // Before anything of the folder is touched: a second copy would write the wallet
    // over the first one's.
    const std::unique_ptr<storage::FolderLock> folderLock =
        storage::FolderLock::Acquire(options.dataDir, error);
    if (!folderLock) {
        Log::Error(error);
        return 1;
    }
    Log::SetFile(storage::Files::PathJoin(options.dataDir, "orderup.log"));
    Log::Infof("Order Up starting: {}, data folder {}, assets {}{}",
               options.headless ? "headless" : "windowed", options.dataDir, options.assetsDir,
               options.settingsFile.empty() ? "" : ", settings " + options.settingsFile);
    for (const std::string& w : warnings) Log::Warning(w);
    // Half-written files of a copy that was killed; with the lock held, none is in use.
    if (const int stale = storage::Files::RemoveStaleTemporaries(options.dataDir, error))
        Log::Infof("removed {} unfinished temporary file{} from {}", stale, stale == 1 ? "" : "s",
                   options.dataDir);
    if (!error.empty()) Log::Warning(error);
    error.clear();

    std::unique_ptr<storage::SqlitePreferenceStore> store =
        storage::SqlitePreferenceStore::Open(options.dataDir, &error);
    if (!store) {
        Log::Error("cannot open the preference store in " + options.dataDir + ": " + error);
        return 1;
    }
    // Windowed, the backends' module comes first: the sound is one of them.
    const WindowBackend* windowBackend = nullptr;
    if (!options.headless) {
        windowBackend = WindowBackend::Load(error);
        if (!windowBackend) {
            Log::Error(error);
            return 1;
        }
    }

    // The desktop's services; declared before the engine, so they outlive it. At exit the
    // HTTP client, last to go, gives requests still in flight a short wait.
    device::DesktopDeviceActions deviceActions;
    // Before the ad package, which pauses it while an ad is on the screen.
    std::unique_ptr<audio::AudioService> sound = ChooseAudio(options, windowBackend);
    sdk::LocalAdOptions adOptions;
    adOptions.interstitial = options.adsInterstitial.value_or(settings.ads.interstitial);
    adOptions.rewarded = options.adsRewarded.value_or(settings.ads.rewarded);
    adOptions.adSeconds = settings.ads.closeAfterSeconds;
    adOptions.closesByItself = options.headless;  // nobody can tap the close control
    sdk::LocalAdPackage ads(adOptions);
    sdk::LocalAttributionSdk attribution;
    sdk::LocalAndroidRuntime android;
    core::SystemUtcClock clock;
    net::CurlHttpClient http(
        {settings.telemetry.connectTimeoutSeconds, settings.telemetry.totalTimeoutSeconds});
    sdk::LocalCloudcore cloudcore(
        {options.dataDir, settings.remoteConfig.source, settings.remoteConfig.cancel}, &http,
        clock);

    std::optional<Script> script;
    if (!options.scriptFile.empty()) {
        script.emplace();
        if (!ScriptRunner::Load(options.scriptFile, *script, error)) {
            Log::Error(error);
            return 1;
        }
    }

    std::unique_ptr<video::Renderer> renderer;
    // Windowed, the renderer is created once the start screen is built (see below).
    video::WindowRenderer* window = nullptr;
    if (windowBackend) {
        std::unique_ptr<video::WindowRenderer> opened =
            windowBackend->openWindow(options.windowWidth, options.windowHeight, error);
        if (!opened) {
            Log::Error(error);
            return 1;
        }
        window = opened.get();
        renderer = std::move(opened);
    } else {
        renderer = std::make_unique<video::NullRenderer>(options.windowWidth, options.windowHeight);
    }

    engine::EngineConfig config;
    config.assetsFolder = options.assetsDir;
    config.seed = options.seed;
    config.services.prefs = store.get();
    config.services.device = &deviceActions;
    config.services.ads = &ads;
    config.services.attribution = &attribution;
    config.services.android = &android;
    config.services.clock = &clock;
    config.services.http = &http;
    config.services.cloudcore = &cloudcore;
    config.services.audio = sound.get();
    LoopOptions loopOptions;
    loopOptions.headless = options.headless;
    loopOptions.step = options.step;
    if (!options.headless) {
        // The start screen asks for its music as it is built; the device must not open
        // before the player sees that screen.
        sound->Pause();
        loopOptions.soundHeldUntilFirstFrame = true;
    }
    config.platform = BuildPlatform(options, settings, *renderer, loopOptions.screenFollowsWindow);
    if (!settings.deviceId) {
        std::vector<std::string> notes;
        config.platform.device.uniqueIdentifier =
            DeviceIdentity::ForThisDesktop(options.dataDir, notes);
        for (const std::string& note : notes) Log::Warning(note);
    }

    engine::Engine world(config);
    if (!scenes::InstallScenes(world, options.assetsDir, error)) {
        Log::Error(error);
        return 1;
    }
    if (!world.HasScene(0)) {
        Log::Error("the content in " + options.assetsDir + " registers no start screen (scene 0)");
        return 1;
    }
    world.LoadSceneNow(0);
    if (window) {
        // Drawn before there is a renderer, the start screen only sets its sprites
        // rasterising on worker threads, and they get ready while the renderer is
        // being created rather than one by one at the first frame.
        video::SceneDrawer().DrawFrame(world, *window);
        if (!window->CreateRenderer(error)) {
            Log::Error(error);
            return 1;
        }
    }

    std::unique_ptr<ScriptRunner> runner;
    if (script)
        runner = std::make_unique<ScriptRunner>(std::move(*script), world, *renderer, store.get(),
                                                std::cout);
    GameLoop loop(world, *renderer, loopOptions, runner.get());
    const int status = loop.Run();
    if (status != 0 && !loop.ScriptError().empty()) Log::Error(loop.ScriptError());
    return status;
}

}  // namespace

int App::Main(int argc, char** argv) {
    try {
        const int status = Run(argc, argv);
        Log::SetFile("");
        return status;
    } catch (const std::exception& e) {
        Log::Errorf("stopped by an unexpected error: {}", e.what());
        return 1;
    }
}

}  // namespace app
