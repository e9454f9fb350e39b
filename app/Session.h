#pragma once
// One run of the game and everything it owns: the options and settings, the preference
// store, the platform's services, the renderer, the engine with its scenes, the script
// and the loop. They are made in start-up order and go in the reverse one, so every
// service outlives the engine that uses it.
//
// The backends are this platform's (Backends.h: on the desktop SQLite, libcurl and SDL; in
// a browser the page's storage, fetch and canvas), or the headless renderer. Everything
// above them is the same code.
//
// On the desktop Run takes the loop to its end; in a browser the page owns the loop and
// calls it one frame at a time (app/WebPage), and KeepProgress after each.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ScriptRunner.h"
#include "Settings.h"

namespace audio {
class AudioService;
}
namespace core {
class SystemUtcClock;
}
namespace device {
class DeviceActions;
}
namespace engine {
class Engine;
}
namespace net {
class HttpClient;
}
namespace sdk {
class LocalAdPackage;
class LocalAttributionSdk;
class LocalAndroidRuntime;
class LocalCloudcore;
}  // namespace sdk
namespace storage {
class PreferenceStore;
}
namespace video {
class Renderer;
class Window;
}  // namespace video

namespace app {

class Backends;
class GameLoop;
struct LoopOptions;

class Session {
  public:
    // Starts the game from its command line: nullptr when start-up stopped, with the
    // program's exit status in `status` (0 after --help; the reason is already logged).
    static std::unique_ptr<Session> Start(int argc, char** argv, int& status);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The loop to its end: the program's exit status.
    int Run();

    // After each frame the page runs: keeps the player's progress in the page's storage
    // when it changed (nothing to do on the desktop, where every write is on disk).
    void KeepProgress();

    GameLoop& Loop() { return *loop_; }
    engine::Engine& World() { return *world_; }
    video::Window& Window() { return *window_; }
    video::Renderer& Renderer() { return *renderer_; }
    const storage::PreferenceStore& Prefs() const { return *store_; }
    const Options& CommandOptions() const { return options_; }

  private:
    Session();
    // 0 when the game is ready to run; the exit status otherwise. Its steps, in order:
    int Build(int argc, char** argv, bool& exit);
    // The command line and the settings file; false with the exit status when the run
    // ends here (after --help, or with the reason logged).
    bool ReadOptions(int argc, char** argv, std::vector<std::string>& warnings, int& status);
    // The data folder for this run alone: false (the reason logged) when it cannot be
    // written or another copy of the game holds it.
    bool ClaimDataFolder();
    void SayStarting(const std::vector<std::string>& warnings);
    bool OpenServices();
    bool LoadScript(int& status);
    bool OpenScreen();
    void StartEngine(LoopOptions& loopOptions);
    bool BuildStartScreen();
    void StartLoop(const LoopOptions& loopOptions);

    // This platform's, kept for the whole run and let go last: the data folder's claim
    // goes with them.
    std::unique_ptr<Backends> backends_;
    Options options_;
    Settings settings_;
    std::unique_ptr<storage::PreferenceStore> store_;
    // The services; the HTTP client, among the last to go, gives requests still in flight
    // a short wait at exit.
    std::unique_ptr<device::DeviceActions> deviceActions_;
    // Before the ad package, which pauses it while an ad is on the screen.
    std::unique_ptr<audio::AudioService> sound_;
    std::unique_ptr<sdk::LocalAdPackage> ads_;
    std::unique_ptr<sdk::LocalAttributionSdk> attribution_;
    std::unique_ptr<sdk::LocalAndroidRuntime> android_;
    std::unique_ptr<core::SystemUtcClock> clock_;
    std::unique_ptr<net::HttpClient> http_;
    std::unique_ptr<sdk::LocalCloudcore> cloudcore_;
    std::optional<Script> script_;
    // The window outlives the renderer, which draws into it.
    std::unique_ptr<video::Window> window_;
    std::unique_ptr<video::Renderer> renderer_;
    std::unique_ptr<engine::Engine> world_;
    std::unique_ptr<ScriptRunner> runner_;
    std::unique_ptr<GameLoop> loop_;
};

}  // namespace app
