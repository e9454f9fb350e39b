#include "Session.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "DeviceIdentity.h"
#include "GameLoop.h"
#include "StopSignals.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/LocalAdPackage.h"
#include "platform/sdk/LocalAndroidRuntime.h"
#include "platform/sdk/LocalAttributionSdk.h"
#include "platform/sdk/LocalCloudcore.h"
#include "platform/storage/Files.h"
#include "platform/storage/FolderLock.h"
#include "platform/storage/KeyValueArea.h"
#include "platform/storage/SnapshotStore.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/scene/SceneDrawer.h"
#include "progress/SaveJson.h"
#include "scenes/Scenes.h"
#include "services/UsageData.h"
#ifdef __EMSCRIPTEN__
#include "platform/audio/web/WebAudio.h"
#include "platform/device/web/BrowserDeviceActions.h"
#include "platform/device/web/BrowserFacts.h"
#include "platform/net/web/FetchHttpClient.h"
#include "platform/storage/web/LocalStorageArea.h"
#include "platform/video/web/CanvasRenderer.h"
#else
#include "WindowBackend.h"
#include "platform/device/DesktopDeviceActions.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/WindowRenderer.h"
#endif

namespace app {
namespace {

using core::Log;

std::string AreaText(const engine::Rect& r) {
    using core::FloatText;
    return FloatText::ShortestFixed(r.x) + "," + FloatText::ShortestFixed(r.y) + "," +
           FloatText::ShortestFixed(r.width) + "," + FloatText::ShortestFixed(r.height);
}

// A safe area given by hand that reaches past the screen would carry the bars it holds out
// of sight: only its part on the screen counts, and one wholly off it is the whole screen.
engine::Rect OnTheScreen(const engine::Rect& area, int width, int height,
                         const std::string& source) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (area.x >= 0 && area.y >= 0 && area.x + area.width <= w && area.y + area.height <= h)
        return area;
    const float x0 = std::clamp(area.x, 0.0f, w), y0 = std::clamp(area.y, 0.0f, h);
    const float x1 = std::clamp(area.x + area.width, 0.0f, w),
                y1 = std::clamp(area.y + area.height, 0.0f, h);
    engine::Rect on{x0, y0, x1 - x0, y1 - y0};
    if (on.width <= 0 || on.height <= 0) on = {0, 0, w, h};
    Log::Warningf("the safe area of {} reaches past the screen of {} x {} pixels: {} is used",
                  source, width, height, AreaText(on));
    return on;
}

engine::PlatformInfo BuildPlatform(const Options& options, const Settings& settings,
                                   const video::Renderer& renderer, bool& screenFollowsWindow) {
    engine::PlatformInfo info;
#ifdef __EMSCRIPTEN__
    // What the browser tells; the settings file, when there is one, has the last word.
    const device::BrowserFacts browser = device::BrowserFacts::Read();
    info.application.systemLanguage = browser.language;
    info.device.model = browser.model;
    info.device.operatingSystem = browser.operatingSystem;
    info.device.processorType = browser.processorType;
#endif
    settings.ApplyFacts(info);
    info.application.persistentDataPath = options.dataDir;
    engine::ScreenInfo& screen = info.screen;
    screen.width = settings.screen.width.value_or(renderer.WindowWidth());
    screen.height = settings.screen.height.value_or(renderer.WindowHeight());
    if (options.safeArea) {
        screen.safeArea = OnTheScreen(*options.safeArea, screen.width, screen.height,
                                      "--safe-area " + AreaText(*options.safeArea));
    } else if (settings.screen.safeArea) {
        screen.safeArea = OnTheScreen(*settings.screen.safeArea, screen.width, screen.height,
                                      "screen.safeArea of " + options.settingsFile);
    } else if (settings.screen.width || settings.screen.height) {
        screen.safeArea = {0, 0, static_cast<float>(screen.width),
                           static_cast<float>(screen.height)};
    } else {
        const video::RectF safe = renderer.SafeArea();
        screen.safeArea = {safe.x, safe.y, safe.w, safe.h};
    }
    screenFollowsWindow = !settings.screen.width && !settings.screen.height &&
                          !settings.screen.safeArea && !options.safeArea;
    return info;
}

// Headless runs and `--audio no` get the silent backend, which still knows what would
// be heard; a window gets SDL's audio device from the window module, which opens it at the
// first sound, and a page Web Audio, whose device starts at the player's first press.
#ifdef __EMSCRIPTEN__
std::unique_ptr<audio::AudioService> ChooseAudio(const Options& options) {
    if (!options.headless && options.audio)
        return std::make_unique<audio::WebAudio>(
            storage::Files::PathJoin(options.assetsDir, "sounds"));
    return std::make_unique<audio::SilentAudio>();
}
#else
std::unique_ptr<audio::AudioService> ChooseAudio(const Options& options,
                                                 const WindowBackend* window) {
    if (window && options.audio)
        return window->openSound(storage::Files::PathJoin(options.assetsDir, "sounds"));
    return std::make_unique<audio::SilentAudio>();
}
#endif

}  // namespace

std::unique_ptr<Session> Session::Start(int argc, char** argv, int& status) {
    std::unique_ptr<Session> session(new Session());
    bool exit = false;
    status = session->Build(argc, argv, exit);
    if (exit) return nullptr;
    return session;
}

Session::~Session() = default;

bool Session::OpenStore(std::string& error) {
#ifdef __EMSCRIPTEN__
    browserStorage_ = std::make_unique<storage::LocalStorageArea>();
    std::unique_ptr<storage::SnapshotStore> snapshot = storage::SnapshotStore::Open(
        options_.dataDir, *browserStorage_, kBrowserProgressKey, &error);
    snapshot_ = snapshot.get();
    store_ = std::move(snapshot);
#else
    store_ = storage::SqlitePreferenceStore::Open(options_.dataDir, &error);
#endif
    return store_ != nullptr;
}

bool Session::ClaimDataFolder(std::string& error) {
#ifdef __EMSCRIPTEN__
    // A tab's data folder lives in its own memory, made anew at each load from the page's
    // storage, which every tab of the page shares: the page holds a lock across its tabs
    // before the game starts (app/web/loader.js), so this is the only tab that writes it.
    (void)error;
    return true;
#else
    // Before anything of the folder is touched: a second copy would write the wallet
    // over the first one's.
    folderLock_ = storage::FolderLock::Acquire(options_.dataDir, error);
    return folderLock_ != nullptr;
#endif
}

int Session::Build(int argc, char** argv, bool& exit) {
    exit = true;
    // Before SDL starts: it takes SIGINT and SIGTERM for itself only where nobody has.
    StopSignals::Install();
#ifndef __EMSCRIPTEN__
    // The terminal is the player's: what the game says as it goes is in orderup.log, and
    // only what went wrong shows there unless asked for. A page's console is a developer's
    // tool and keeps every line.
    Log::SetConsoleLevel(core::LogLevel::Warning);
#endif
    int exitCode = 0;
    if (CommandLine::Parse(argc, argv, options_, exitCode) == CommandLine::Outcome::Exit)
        return exitCode;

    std::vector<std::string> warnings;
    std::string error;
    if (!options_.settingsFile.empty() &&
        !Settings::Load(options_.settingsFile, settings_, warnings, error)) {
        Log::Error(error);
        return 1;
    }
#ifndef __EMSCRIPTEN__
    if (options_.verbose || settings_.log.console == "info")
        Log::SetConsoleLevel(core::LogLevel::Info);
    else if (settings_.log.console == "error")
        Log::SetConsoleLevel(core::LogLevel::Error);
#endif

    if (!storage::Files::EnsureWritableFolder(options_.dataDir, error)) {
        Log::Error("data folder " + options_.dataDir + " cannot be used: " + error +
                   " (choose another with --data-dir DIR)");
        return 1;
    }
    if (!ClaimDataFolder(error)) {
        Log::Error(error);
        return 1;
    }
#ifndef __EMSCRIPTEN__
    // A page's log is the browser's console; a file in its data folder would only grow.
    // The log is no progress: without its file the game still plays, saying so on the console.
    if (!Log::SetFile(storage::Files::PathJoin(options_.dataDir, "orderup.log"), {}, &error)) {
        // Without its file every line goes to the terminal, or it would be lost.
        Log::SetConsoleLevel(core::LogLevel::Info);
        Log::Warning(error + "; the log goes to standard error only");
    }
    error.clear();
#endif
    Log::Infof("Order Up starting: {}, data folder {}, assets {}{}",
               options_.headless ? "headless" : "windowed", options_.dataDir, options_.assetsDir,
               options_.settingsFile.empty() ? "" : ", settings " + options_.settingsFile);
    for (const std::string& w : warnings) Log::Warning(w);
    // Half-written files of a copy that was killed; with the folder claimed, none is in use.
    // Only those of the files the game writes there: the rest of the folder is the player's.
    if (const int stale = storage::Files::RemoveStaleTemporaries(
            options_.dataDir, {progress::SaveJson::kFileName, DeviceIdentity::kKeptFile}, error))
        Log::Infof("removed {} unfinished temporary file{} from {}", stale, stale == 1 ? "" : "s",
                   options_.dataDir);
    if (!error.empty()) Log::Warning(error);
    error.clear();

    if (!OpenStore(error)) {
        Log::Error("cannot open the preference store in " + options_.dataDir + ": " + error);
        return 1;
    }
#ifdef __EMSCRIPTEN__
    sound_ = ChooseAudio(options_);
#else
    // Windowed, the backends' module comes first: the sound is one of them.
    const WindowBackend* windowBackend = nullptr;
    if (!options_.headless) {
        windowBackend = WindowBackend::Load(error);
        if (!windowBackend) {
            Log::Error(error);
            return 1;
        }
    }
    sound_ = ChooseAudio(options_, windowBackend);
#endif
    sdk::LocalAdOptions adOptions;
    adOptions.interstitial = options_.adsInterstitial.value_or(settings_.ads.interstitial);
    adOptions.rewarded = options_.adsRewarded.value_or(settings_.ads.rewarded);
    adOptions.adSeconds = settings_.ads.closeAfterSeconds;
    adOptions.closesByItself = options_.headless;  // nobody can tap the close control
    ads_ = std::make_unique<sdk::LocalAdPackage>(adOptions);
    attribution_ = std::make_unique<sdk::LocalAttributionSdk>();
    android_ = std::make_unique<sdk::LocalAndroidRuntime>();
    clock_ = std::make_unique<core::SystemUtcClock>();
#ifdef __EMSCRIPTEN__
    deviceActions_ = std::make_unique<device::BrowserDeviceActions>();
    http_ = std::make_unique<net::FetchHttpClient>(
        net::FetchHttpOptions{settings_.telemetry.totalTimeoutSeconds});
    // The events of a page's session stay in memory: kept with the progress, they would
    // fill the page's storage.
    const std::string eventsFolder = "/tmp";
#else
    deviceActions_ = std::make_unique<device::DesktopDeviceActions>();
    net::CurlHttpOptions httpOptions;
    httpOptions.connectTimeoutSeconds = settings_.telemetry.connectTimeoutSeconds;
    httpOptions.totalTimeoutSeconds = settings_.telemetry.totalTimeoutSeconds;
    http_ = std::make_unique<net::CurlHttpClient>(httpOptions);
    const std::string eventsFolder = options_.dataDir;
#endif
    cloudcore_ = std::make_unique<sdk::LocalCloudcore>(
        sdk::LocalCloudcoreOptions{eventsFolder, settings_.remoteConfig.source,
                                   settings_.remoteConfig.cancel},
        http_.get(), *clock_);

    if (!options_.scriptFile.empty()) {
        script_.emplace();
        if (!ScriptRunner::Load(options_.scriptFile, *script_, error)) {
            // A pipe of a script that never came, until the player stopped the wait.
            if (const int signal = StopSignals::Received()) {
                Log::Infof("stopped by {} while the script {} was read", StopSignals::Name(signal),
                           options_.scriptFile);
                return 128 + signal;
            }
            Log::Error(error);
            return 1;
        }
    }

#ifndef __EMSCRIPTEN__
    // Windowed, the renderer is created once the start screen is built (see below).
    video::WindowRenderer* window = nullptr;
#endif
    if (options_.headless) {
        renderer_ =
            std::make_unique<video::NullRenderer>(options_.windowWidth, options_.windowHeight);
    } else {
#ifdef __EMSCRIPTEN__
        renderer_ = video::CanvasRenderer::Open(video::CanvasOptions{}, error);
        if (!renderer_) {
            Log::Error(error);
            return 1;
        }
#else
        std::unique_ptr<video::WindowRenderer> opened =
            windowBackend->openWindow(options_.windowWidth, options_.windowHeight, error);
        if (!opened) {
            Log::Error(error);
            return 1;
        }
        window = opened.get();
        renderer_ = std::move(opened);
#endif
    }

    engine::EngineConfig config;
    config.assetsFolder = options_.assetsDir;
    config.seed = options_.seed;
    config.services.prefs = store_.get();
    config.services.device = deviceActions_.get();
    config.services.ads = ads_.get();
    config.services.attribution = attribution_.get();
    config.services.android = android_.get();
    config.services.clock = clock_.get();
    config.services.http = http_.get();
    config.services.cloudcore = cloudcore_.get();
    config.services.audio = sound_.get();
    LoopOptions loopOptions;
    loopOptions.headless = options_.headless;
    loopOptions.step = options_.step;
    if (!options_.headless) {
        // The start screen asks for its music as it is built; the device must not open
        // before the player sees that screen.
        sound_->Pause();
        loopOptions.soundHeldUntilFirstFrame = true;
    }
#ifdef __EMSCRIPTEN__
    loopOptions.externallyPaced = true;
#endif
    config.platform =
        BuildPlatform(options_, settings_, *renderer_, loopOptions.screenFollowsWindow);
    if (!settings_.deviceId) {
        std::vector<std::string> notes;
        config.platform.device.uniqueIdentifier =
            DeviceIdentity::ForThisDesktop(options_.dataDir, notes);
        for (const std::string& note : notes) Log::Warning(note);
    }

    world_ = std::make_unique<engine::Engine>(config);
    if (!scenes::InstallScenes(*world_, options_.assetsDir, error)) {
        Log::Error(error);
        return 1;
    }
    if (!world_->HasScene(0)) {
        Log::Error("the content in " + options_.assetsDir + " registers no start screen (scene 0)");
        return 1;
    }
    // Before the first scene, whose services report the launch.
    if (options_.privacySignal) services::UsageData::HonourPrivacySignal();
    world_->LoadSceneNow(0);
#ifndef __EMSCRIPTEN__
    if (window) {
        // Drawn before there is a renderer, the start screen only sets its sprites
        // rasterising on worker threads, and they get ready while the renderer is
        // being created rather than one by one at the first frame.
        video::SceneDrawer().DrawFrame(*world_, *window);
        if (!window->CreateRenderer(error)) {
            Log::Error(error);
            return 1;
        }
    }
#endif

    if (script_)
        runner_ = std::make_unique<ScriptRunner>(std::move(*script_), *world_, *renderer_,
                                                 store_.get(), std::cout);
    loop_ = std::make_unique<GameLoop>(*world_, *renderer_, loopOptions, runner_.get());
    exit = false;
    return 0;
}

int Session::Run() {
    const int status = loop_->Run();
    if (status != 0 && !loop_->ScriptError().empty()) Log::Error(loop_->ScriptError());
    return status;
}

void Session::KeepProgress() {
    if (snapshot_) snapshot_->Flush();
}

}  // namespace app
