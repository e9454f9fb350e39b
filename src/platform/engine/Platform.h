#pragma once
// What the game may ask of the device: screen size and safe area, application
// facts, device facts, opening a URL and the default vibration. On the desktop
// the values come from the settings; calls to the outside world are recorded and logged.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Core.h"

namespace engine {

struct ScreenInfo {
    int width = 1080;
    int height = 1920;
    Rect safeArea{0, 0, 1080, 1920};  // pixels, bottom-left origin like the screen
};

struct ApplicationInfo {
    std::string persistentDataPath;
    std::string version = "1.0";
    std::string identifier = "com.example.orderup";
    std::string systemLanguage = "English";
};

struct DeviceInfo {
    std::string uniqueIdentifier = "0123abcd";
    std::string model = "Desktop";
    std::string operatingSystem = "Linux";
    std::string processorType = "x86_64";
};

// Values that come with a deployment rather than with the code.
struct DeploymentInfo {
    std::string telemetryRootUrl;  // empty: telemetry is not sent
    std::string telemetryFolder;
};

struct PlatformInfo {
    ScreenInfo screen;
    ApplicationInfo application;
    DeviceInfo device;
    DeploymentInfo deployment;
};

class Platform {
  public:
    explicit Platform(PlatformInfo info = {}) : info_(std::move(info)) {}

    const ScreenInfo& Screen() const { return info_.screen; }
    void SetScreen(const ScreenInfo& screen) { info_.screen = screen; }
    const ApplicationInfo& Application() const { return info_.application; }
    const DeviceInfo& Device() const { return info_.device; }
    const DeploymentInfo& Deployment() const { return info_.deployment; }

  private:
    PlatformInfo info_;
};

}  // namespace engine
