#pragma once
// What the desktop and a page make differently for one run of the game: the log's console
// and file, the claim on the data folder, the preference store, the sound, the device's
// actions, the HTTP client, the window and what the device tells of itself. Each build
// links one of them (CMake picks app/DesktopBackends.cpp or app/PageBackends.cpp); Session
// asks for them in start-up order, and everything around them is the same code.

#include <memory>
#include <string>

namespace audio {
class AudioService;
}
namespace device {
class DeviceActions;
}
namespace engine {
class Engine;
struct PlatformInfo;
}  // namespace engine
namespace net {
class HttpClient;
}
namespace storage {
class PreferenceStore;
}
namespace video {
class Renderer;
class Window;
}  // namespace video

namespace app {

struct Options;
class Settings;

class Backends {
  public:
    // This build's.
    static std::unique_ptr<Backends> ForThisBuild();
    virtual ~Backends() = default;

    // The log's console before the command line is read, and once the options and the
    // settings have said what they want of it.
    virtual void StartLog() = 0;
    virtual void FollowLogSettings(const Options& options, const Settings& settings) = 0;
    // The data folder for this run alone, before anything of it is touched: false (with
    // the reason) when another copy of the game holds it.
    virtual bool ClaimDataFolder(const std::string& folder, std::string& error) = 0;
    // The log's own file in the claimed folder, where there is one.
    virtual void OpenLogFile(const std::string& folder) = 0;
    virtual std::unique_ptr<storage::PreferenceStore> OpenStore(const std::string& folder,
                                                                std::string& error) = 0;
    // Headless runs and `--audio no` get the silent backend, which still knows what would
    // be heard; null (with the reason) when the sound's backend cannot be had.
    virtual std::unique_ptr<audio::AudioService> OpenSound(const Options& options,
                                                           std::string& error) = 0;
    virtual std::unique_ptr<device::DeviceActions> OpenDeviceActions() = 0;
    virtual std::unique_ptr<net::HttpClient> OpenHttp(const Settings& settings) = 0;
    // Where the analytics package keeps the session's events.
    virtual std::string EventsFolder(const Options& options) const = 0;
    // The window of a run that is not headless and the renderer that draws into it, which
    // holds on to the window (so the window must go last); false (with the reason) when
    // none opens.
    virtual bool OpenWindow(const Options& options, std::unique_ptr<video::Window>& window,
                            std::unique_ptr<video::Renderer>& renderer, std::string& error) = 0;
    // What the device tells of itself, before the settings file has the last word.
    virtual void ReadDeviceFacts(engine::PlatformInfo& info) const = 0;
    // Whether something outside calls the loop once per display refresh (a page's).
    virtual bool LoopPacedOutside() const = 0;
    // The start screen is built and the first frame is next: false (with the reason) when
    // the window cannot draw it.
    virtual bool StartScreenBuilt(const engine::Engine& world, std::string& error) = 0;
    // After each frame a page runs (see Session::KeepProgress).
    virtual void KeepProgress() = 0;
};

}  // namespace app
