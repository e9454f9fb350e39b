// A page's backends: its storage, fetch, Web Audio, the browser's actions and facts, and
// the canvas. The page owns the loop and calls it once per display refresh (app/WebPage).

#include <memory>
#include <string>

#include "Backends.h"
#include "CommandLine.h"
#include "Settings.h"
#include "platform/audio/SilentAudio.h"
#include "platform/audio/web/WebAudio.h"
#include "platform/device/web/BrowserDeviceActions.h"
#include "platform/device/web/BrowserFacts.h"
#include "platform/engine/Platform.h"
#include "platform/net/web/FetchHttpClient.h"
#include "platform/storage/Files.h"
#include "platform/storage/SnapshotStore.h"
#include "platform/storage/web/LocalStorageArea.h"
#include "platform/video/web/CanvasRenderer.h"
#include "platform/video/web/CanvasWindow.h"

namespace app {
namespace {

// The key of the player's progress in the page's storage.
constexpr const char* kProgressKey = "orderup-progress";

class PageBackends final : public Backends {
  public:
    // A page's console is a developer's tool and keeps every line.
    void StartLog() override {}
    void FollowLogSettings(const Options&, const Settings&) override {}

    bool ClaimDataFolder(const std::string&, std::string&) override {
        // A tab's data folder lives in its own memory, made anew at each load from the
        // page's storage, which every tab of the page shares: the page holds a lock across
        // its tabs before the game starts (app/web/loader.js), so this is the only tab that
        // writes it.
        return true;
    }

    // A page's log is the browser's console; a file in its data folder would only grow.
    void OpenLogFile(const std::string&) override {}

    std::unique_ptr<storage::PreferenceStore> OpenStore(const std::string& folder,
                                                        std::string& error) override {
        area_ = std::make_unique<storage::LocalStorageArea>();
        std::unique_ptr<storage::SnapshotStore> snapshot =
            storage::SnapshotStore::Open(folder, *area_, kProgressKey, &error);
        snapshot_ = snapshot.get();
        return snapshot;
    }

    std::unique_ptr<audio::AudioService> OpenSound(const Options& options, std::string&) override {
        // Web Audio's device starts at the player's first press on the page.
        if (!options.headless && options.audio)
            return std::make_unique<audio::WebAudio>(
                storage::Files::PathJoin(options.assetsDir, "sounds"));
        return std::make_unique<audio::SilentAudio>();
    }

    std::unique_ptr<device::DeviceActions> OpenDeviceActions() override {
        return std::make_unique<device::BrowserDeviceActions>();
    }

    std::unique_ptr<net::HttpClient> OpenHttp(const Settings& settings) override {
        return std::make_unique<net::FetchHttpClient>(
            net::FetchHttpOptions{settings.telemetry.totalTimeoutSeconds});
    }

    // The events of a page's session stay in memory: kept with the progress, they would
    // fill the page's storage.
    std::string EventsFolder(const Options&) const override { return "/tmp"; }

    bool OpenWindow(const Options&, std::unique_ptr<video::Window>& window,
                    std::unique_ptr<video::Renderer>& renderer, std::string& error) override {
        std::unique_ptr<video::CanvasWindow> canvas =
            video::CanvasWindow::Open(video::CanvasOptions{}, error);
        if (!canvas) return false;
        renderer = std::make_unique<video::CanvasRenderer>(*canvas);
        window = std::move(canvas);
        return true;
    }

    void ReadDeviceFacts(engine::PlatformInfo& info) const override {
        const device::BrowserFacts browser = device::BrowserFacts::Read();
        info.application.systemLanguage = browser.language;
        info.device.model = browser.model;
        info.device.operatingSystem = browser.operatingSystem;
        info.device.processorType = browser.processorType;
    }

    bool LoopPacedOutside() const override { return true; }

    bool StartScreenBuilt(const engine::Engine&, std::string&) override { return true; }

    // Every preference and file in one snapshot, when they changed.
    void KeepProgress() override {
        if (snapshot_) snapshot_->Flush();
    }

  private:
    // Under the store, which the session lets go first.
    std::unique_ptr<storage::KeyValueArea> area_;
    storage::SnapshotStore* snapshot_ = nullptr;  // the session's store
};

}  // namespace

std::unique_ptr<Backends> Backends::ForThisBuild() {
    return std::make_unique<PageBackends>();
}

}  // namespace app
