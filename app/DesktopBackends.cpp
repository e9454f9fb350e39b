// The desktop's backends: the log's file and a lock in the data folder, SQLite, libcurl,
// and for a window the window module's SDL window and sound.

#include <memory>
#include <string>

#include "Backends.h"
#include "CommandLine.h"
#include "Settings.h"
#include "WindowBackend.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/Log.h"
#include "platform/device/DesktopDeviceActions.h"
#include "platform/engine/Platform.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/storage/Files.h"
#include "platform/storage/FolderLock.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/WindowRenderer.h"
#include "platform/video/scene/SceneDrawer.h"

namespace app {
namespace {

using core::Log;

class DesktopBackends final : public Backends {
  public:
    void StartLog() override {
        // The terminal is the player's: what the game says as it goes is in orderup.log,
        // and only what went wrong shows there unless asked for.
        Log::SetConsoleLevel(core::LogLevel::Warning);
    }

    void FollowLogSettings(const Options& options, const Settings& settings) override {
        if (options.verbose || settings.log.console == "info")
            Log::SetConsoleLevel(core::LogLevel::Info);
        else if (settings.log.console == "error")
            Log::SetConsoleLevel(core::LogLevel::Error);
    }

    bool ClaimDataFolder(const std::string& folder, std::string& error) override {
        // A second copy would write the wallet over the first one's.
        folderLock_ = storage::FolderLock::Acquire(folder, error);
        return folderLock_ != nullptr;
    }

    void OpenLogFile(const std::string& folder) override {
        // The log is no progress: without its file the game still plays, saying so on the
        // console.
        std::string error;
        if (!Log::SetFile(storage::Files::PathJoin(folder, "orderup.log"), {}, &error)) {
            // Without its file every line goes to the terminal, or it would be lost.
            Log::SetConsoleLevel(core::LogLevel::Info);
            Log::Warning(error + "; the log goes to standard error only");
        }
    }

    std::unique_ptr<storage::PreferenceStore> OpenStore(const std::string& folder,
                                                        std::string& error) override {
        return storage::SqlitePreferenceStore::Open(folder, &error);
    }

    std::unique_ptr<audio::AudioService> OpenSound(const Options& options,
                                                   std::string& error) override {
        // Windowed, the backends' module comes first: the sound is one of them. A window
        // gets SDL's audio device from it, which opens at the first sound.
        if (!options.headless) {
            module_ = WindowBackend::Load(error);
            if (!module_) return nullptr;
        }
        if (module_ && options.audio)
            return module_->openSound(storage::Files::PathJoin(options.assetsDir, "sounds"));
        return std::make_unique<audio::SilentAudio>();
    }

    std::unique_ptr<device::DeviceActions> OpenDeviceActions() override {
        return std::make_unique<device::DesktopDeviceActions>();
    }

    std::unique_ptr<net::HttpClient> OpenHttp(const Settings& settings) override {
        net::CurlHttpOptions options;
        options.connectTimeoutSeconds = settings.telemetry.connectTimeoutSeconds;
        options.totalTimeoutSeconds = settings.telemetry.totalTimeoutSeconds;
        return std::make_unique<net::CurlHttpClient>(options);
    }

    std::string EventsFolder(const Options& options) const override { return options.dataDir; }

    // The window opens here and starts drawing once the start screen is built (below).
    bool OpenWindow(const Options& options, std::unique_ptr<video::Window>& window,
                    std::unique_ptr<video::Renderer>& renderer, std::string& error) override {
        video::OpenedWindow opened =
            module_->openWindow(options.windowWidth, options.windowHeight, error);
        if (!opened.window) return false;
        windowRenderer_ = opened.renderer.get();
        window = std::move(opened.window);
        renderer = std::move(opened.renderer);
        return true;
    }

    void ReadDeviceFacts(engine::PlatformInfo&) const override {}

    bool LoopPacedOutside() const override { return false; }

    bool StartScreenBuilt(const engine::Engine& world, std::string& error) override {
        if (!windowRenderer_) return true;
        // Drawn before there is a renderer, the start screen only sets its sprites
        // rasterising on worker threads, and they get ready while the renderer is being
        // created rather than one by one at the first frame.
        video::SceneDrawer().DrawFrame(world, *windowRenderer_);
        return windowRenderer_->CreateRenderer(error);
    }

    // Every write is on disk already.
    void KeepProgress() override {}

  private:
    // Held for the whole run and released last, with the backends.
    std::unique_ptr<storage::FolderLock> folderLock_;
    const WindowBackend* module_ = nullptr;            // loaded for a window only
    video::WindowRenderer* windowRenderer_ = nullptr;  // owned by the session
};

}  // namespace

std::unique_ptr<Backends> Backends::ForThisBuild() {
    return std::make_unique<DesktopBackends>();
}

}  // namespace app
