/*
 * Takes the program from its command line to a game loop that is ready to run, then runs it. Start
 * creates the object and Build takes the steps in a fixed order: options and settings, data
 * folder, services, script, window, engine, first scene, loop. Later steps use what earlier ones
 * stored in the members, so the order matters. The session owns these parts, while the engine, the
 * script runner and the loop receive plain pointers or references to them. A step that cannot go
 * on returns false, and Start then gives back null with the exit status.
 */
#include "Session.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "Backends.h"
#include "DeviceIdentity.h"
#include "GameLoop.h"
#include "StopSignals.h"
#include "platform/audio/AudioService.h"
#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/device/DeviceActions.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/LocalAdPackage.h"
#include "platform/sdk/LocalAndroidRuntime.h"
#include "platform/sdk/LocalAttributionSdk.h"
#include "platform/sdk/LocalCloudcore.h"
#include "platform/storage/Files.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"
#include "progress/SaveJson.h"
#include "scenes/Scenes.h"
#include "services/UsageData.h"

namespace app {
namespace {

using core::Log;

// The four numbers as x,y,width,height without spaces, used in the warning both for the area asked
// for and for the one used instead.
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
    // An area that touches the edges still counts as inside and is returned unchanged, without a
    // warning.
    if (area.x >= 0 && area.y >= 0 && area.x + area.width <= w && area.y + area.height <= h)
        return area;
    // Both corners are clamped, not the size, so the part left is the true overlap. On a 1000 x
    // 2000 screen, an area at -50,100 of 600 x 2500 has corners 0,100 and 550,2000, which gives
    // 0,100,550,1900.
    const float x0 = std::clamp(area.x, 0.0f, w), y0 = std::clamp(area.y, 0.0f, h);
    const float x1 = std::clamp(area.x + area.width, 0.0f, w),
                y1 = std::clamp(area.y + area.height, 0.0f, h);
    engine::Rect on{x0, y0, x1 - x0, y1 - y0};
    // An area wholly past one edge has both of its corners clamped to that edge: x 1200 and width
    // 100 on a screen 1000 wide give 1000 and 1000, so a width of 0.
    if (on.width <= 0 || on.height <= 0) on = {0, 0, w, h};
    Log::Warningf("the safe area of {} reaches past the screen of {} x {} pixels: {} is used",
                  source, width, height, AreaText(on));
    return on;
}

// Gathers the facts the engine is told about the device and the screen. The window must be open by
// now, as its size and safe area fill in what was not given by hand. `screenFollowsWindow` is a
// second result, which StartEngine passes on to the loop.
engine::PlatformInfo BuildPlatform(const Options& options, const Settings& settings,
                                   const Backends& backends, const video::Window& window,
                                   bool& screenFollowsWindow) {
    engine::PlatformInfo info;
    backends.ReadDeviceFacts(info);
    // Applied after the backend's facts, so that a fact the settings write replaces the one read
    // from the device.
    settings.ApplyFacts(info);
    // Set last of the three, so the game saves into the folder that was claimed, whatever the two
    // calls above wrote here.
    info.application.persistentDataPath = options.dataDir;
    engine::ScreenInfo& screen = info.screen;
    // Width and height fall back separately: settings with only a width of 1080 and a window of
    // 720 x 1280 give a screen of 1080 x 1280.
    screen.width = settings.screen.width.value_or(window.Width());
    screen.height = settings.screen.height.value_or(window.Height());
    // The first source that is present wins: the command line, then the settings. With only a size
    // from the settings the whole screen is safe, since the window's own safe area describes the
    // real window and not that size. The window is asked last.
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
        const video::RectF safe = window.SafeArea();
        screen.safeArea = {safe.x, safe.y, safe.w, safe.h};
    }
    // One value fixed by hand is enough to make this false; otherwise a change of the window could
    // overwrite what the user asked for.
    screenFollowsWindow = !settings.screen.width && !settings.screen.height &&
                          !settings.screen.safeArea && !options.safeArea;
    return info;
}

}  // namespace

// Null means the program should end with `status`. A session that is returned has its loop built,
// which Run relies on.
std::unique_ptr<Session> Session::Start(int argc, char** argv, int& status) {
    std::unique_ptr<Session> session(new Session());
    bool exit = false;
    status = session->Build(argc, argv, exit);
    if (exit) return nullptr;
    return session;
}

Session::Session() : backends_(Backends::ForThisBuild()) {}

// The members are destroyed in the reverse order of their declaration in the class, so whatever
// lends a plain pointer must be declared before the part that borrows it.
Session::~Session() = default;

int Session::Build(int argc, char** argv, bool& exit) {
    // Set first, so that each early return below ends the program; only the end of the function
    // clears it.
    exit = true;
    // Before SDL starts: it takes SIGINT and SIGTERM for itself only where nobody has.
    StopSignals::Install();
    backends_->StartLog();
    int status = 0;
    // Warnings about the settings are kept until SayStarting, when the log settings are applied
    // and the log file has been asked for.
    std::vector<std::string> warnings;
    if (!ReadOptions(argc, argv, warnings, status)) return status;
    if (!ClaimDataFolder()) return 1;
    SayStarting(warnings);
    if (!OpenServices()) return 1;
    // Read before the window opens, so a script with an error ends the run without showing one.
    if (!LoadScript(status)) return status;
    if (!OpenScreen()) return 1;
    LoopOptions loopOptions;
    StartEngine(loopOptions);
    if (!BuildStartScreen()) return 1;
    StartLoop(loopOptions);
    exit = false;
    return 0;
}

// False ends the program with `status`, which the command line parser sets itself when it asks for
// the exit. Settings are read only if a file is named; without one the defaults stay.
bool Session::ReadOptions(int argc, char** argv, std::vector<std::string>& warnings, int& status) {
    if (CommandLine::Parse(argc, argv, options_, status) == CommandLine::Outcome::Exit)
        return false;
    std::string error;
    if (!options_.settingsFile.empty() &&
        !Settings::Load(options_.settingsFile, settings_, warnings, error)) {
        Log::Error(error);
        status = 1;
        return false;
    }
    backends_->FollowLogSettings(options_, settings_);
    return true;
}

bool Session::ClaimDataFolder() {
    std::string error;
    if (!storage::Files::EnsureWritableFolder(options_.dataDir, error)) {
        Log::Error("data folder " + options_.dataDir + " cannot be used: " + error +
                   " (choose another with --data-dir DIR)");
        return false;
    }
    // Claimed before the log file is opened there, so a copy that is refused does not open one in
    // a folder another copy is using.
    if (!backends_->ClaimDataFolder(options_.dataDir, error)) {
        Log::Error(error);
        return false;
    }
    backends_->OpenLogFile(options_.dataDir);
    return true;
}

void Session::SayStarting(const std::vector<std::string>& warnings) {
    Log::Infof("Order Up starting: {}, data folder {}, assets {}{}",
               options_.headless ? "headless" : "windowed", options_.dataDir, options_.assetsDir,
               options_.settingsFile.empty() ? "" : ", settings " + options_.settingsFile);
    for (const std::string& w : warnings) Log::Warning(w);
    // Half-written files of a copy that was killed; with the folder claimed, none is in use.
    // Only those of the files the game writes there: the rest of the folder is the player's.
    std::string error;
    if (const int stale = storage::Files::RemoveStaleTemporaries(
            options_.dataDir, {progress::SaveJson::kFileName, DeviceIdentity::kKeptFile}, error))
        Log::Infof("removed {} unfinished temporary file{} from {}", stale, stale == 1 ? "" : "s",
                   options_.dataDir);
    // Checked apart from the count, as some files may have been removed before another could not
    // be.
    if (!error.empty()) Log::Warning(error);
}

bool Session::OpenServices() {
    std::string error;
    store_ = backends_->OpenStore(options_.dataDir, error);
    if (!store_) {
        Log::Error("cannot open the preference store in " + options_.dataDir + ": " + error);
        return false;
    }
    sound_ = backends_->OpenSound(options_, error);
    if (!sound_) {
        Log::Error(error);
        return false;
    }
    sdk::LocalAdOptions adOptions;
    // An option on the command line wins; the settings count only where it was not given.
    adOptions.interstitial = options_.adsInterstitial.value_or(settings_.ads.interstitial);
    adOptions.rewarded = options_.adsRewarded.value_or(settings_.ads.rewarded);
    adOptions.adSeconds = settings_.ads.closeAfterSeconds;
    adOptions.closesByItself = options_.headless;  // nobody can tap the close control
    ads_ = std::make_unique<sdk::LocalAdPackage>(adOptions);
    attribution_ = std::make_unique<sdk::LocalAttributionSdk>();
    android_ = std::make_unique<sdk::LocalAndroidRuntime>();
    clock_ = std::make_unique<core::SystemUtcClock>();
    deviceActions_ = backends_->OpenDeviceActions();
    http_ = backends_->OpenHttp(settings_);
    // Borrows the HTTP client and the clock, so both are created above and must outlive it.
    cloudcore_ = std::make_unique<sdk::LocalCloudcore>(
        sdk::LocalCloudcoreOptions{backends_->EventsFolder(options_), settings_.remoteConfig.source,
                                   settings_.remoteConfig.cancel},
        http_.get(), *clock_);
    return true;
}

// True without a script as well; `script_` then stays empty, and StartLoop makes no runner.
bool Session::LoadScript(int& status) {
    if (options_.scriptFile.empty()) return true;
    script_.emplace();
    std::string error;
    if (ScriptRunner::Load(options_.scriptFile, *script_, error)) return true;
    // A pipe of a script that never came, until the player stopped the wait.
    if (const int signal = StopSignals::Received()) {
        Log::Infof("stopped by {} while the script {} was read", StopSignals::Name(signal),
                   options_.scriptFile);
        // The shell's convention for a program ended by a signal: SIGINT, number 2, gives 130 and
        // SIGTERM, number 15, gives 143.
        status = 128 + signal;
        return false;
    }
    Log::Error(error);
    status = 1;
    return false;
}

bool Session::OpenScreen() {
    if (options_.headless) {
        window_ = std::make_unique<video::NullWindow>(options_.windowWidth, options_.windowHeight);
        renderer_ = std::make_unique<video::NullRenderer>();
        return true;
    }
    std::string error;
    if (backends_->OpenWindow(options_, window_, renderer_, error)) return true;
    Log::Error(error);
    return false;
}

// Hands the services to the engine as plain pointers; the session goes on owning them. Also fills
// in the loop's options, so it must run before StartLoop.
void Session::StartEngine(LoopOptions& loopOptions) {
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
    loopOptions.headless = options_.headless;
    loopOptions.step = options_.step;
    if (!options_.headless) {
        // The start screen asks for its music as it is built; the device must not open
        // before the player sees that screen.
        sound_->Pause();
        loopOptions.soundHeldUntilFirstFrame = true;
    }
    loopOptions.externallyPaced = backends_->LoopPacedOutside();
    config.platform =
        BuildPlatform(options_, settings_, *backends_, *window_, loopOptions.screenFollowsWindow);
    // An identifier from the settings stands. Without one, the identifier kept for the data folder
    // replaces what BuildPlatform left, so this has to come after that call.
    if (!settings_.deviceId) {
        std::vector<std::string> notes;
        config.platform.device.uniqueIdentifier =
            DeviceIdentity::ForThisDesktop(options_.dataDir, notes);
        for (const std::string& note : notes) Log::Warning(note);
    }
    world_ = std::make_unique<engine::Engine>(config);
}

bool Session::BuildStartScreen() {
    std::string error;
    if (!scenes::InstallScenes(*world_, options_.assetsDir, error)) {
        Log::Error(error);
        return false;
    }
    // Installing can succeed and still register no scene 0, so this is checked before that scene
    // is loaded.
    if (!world_->HasScene(0)) {
        Log::Error("the content in " + options_.assetsDir + " registers no start screen (scene 0)");
        return false;
    }
    // Before the first scene, whose services report the launch.
    if (options_.privacySignal) services::UsageData::HonourPrivacySignal();
    world_->LoadSceneNow(0);
    if (!backends_->StartScreenBuilt(*world_, error)) {
        Log::Error(error);
        return false;
    }
    return true;
}

// The script is moved into the runner, so this can be done only once. Without a script the loop
// gets a null runner. The runner is made after the first scene is loaded, so its first command
// finds that scene in place.
void Session::StartLoop(const LoopOptions& loopOptions) {
    if (script_)
        runner_ = std::make_unique<ScriptRunner>(std::move(*script_), *world_, *window_, *renderer_,
                                                 store_.get(), std::cout);
    loop_ = std::make_unique<GameLoop>(*world_, *window_, *renderer_, loopOptions, runner_.get());
}

int Session::Run() {
    const int status = loop_->Run();
    // A run can also end with a nonzero status for a reason other than the script; the error text
    // is then empty and nothing is logged here.
    if (status != 0 && !loop_->ScriptError().empty()) Log::Error(loop_->ScriptError());
    return status;
}

void Session::KeepProgress() {
    backends_->KeepProgress();
}

}  // namespace app
