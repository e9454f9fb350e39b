#pragma once
// One run of the game and everything it owns: the options and settings, the preference
// store, the platform's services, the renderer, the engine with its scenes, the script
// and the loop. They are made in start-up order and go in the reverse one, so every
// service outlives the engine that uses it.
//
// The backends are this platform's: on the desktop SQLite, libcurl, SDL (or the headless
// renderer) and the machine's identifier; in a browser the page's storage, fetch and
// canvas. Everything above them is the same code.
//
// On the desktop Run takes the loop to its end; in a browser the page owns the loop and
// calls it one frame at a time (app/WebPage), and KeepProgress after each.

#include <memory>
#include <optional>
#include <string>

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
class FolderLock;
class KeyValueArea;
class PreferenceStore;
class SnapshotStore;
}  // namespace storage
namespace video {
class Renderer;
class Window;
}  // namespace video

namespace app {

class GameLoop;

class Session {
  public:
    // In a browser: the key of the player's progress in the page's storage, and the
    // folder (in memory) the game's files are written to between snapshots.
    static constexpr const char* kBrowserProgressKey = "orderup-progress";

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
    Session() = default;
    // 0 when the game is ready to run; the exit status otherwise.
    int Build(int argc, char** argv, bool& exit);
    bool OpenStore(std::string& error);
    // The data folder for this run alone: false (with the reason) when another copy of
    // the game holds it.
    bool ClaimDataFolder(std::string& error);

    Options options_;
    Settings settings_;
    // Held for the whole run and released last.
    std::unique_ptr<storage::FolderLock> folderLock_;
    std::unique_ptr<storage::KeyValueArea> browserStorage_;  // in a browser
    std::unique_ptr<storage::PreferenceStore> store_;
    storage::SnapshotStore* snapshot_ = nullptr;  // store_, in a browser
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
