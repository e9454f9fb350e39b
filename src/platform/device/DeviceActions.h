#pragma once
// What the game asks the phone to do outside its own window: open a URL (the store's
// rating page) and vibrate. A phone port implements this over its runtime; the desktop
// logs each call (DesktopDeviceActions) and tests record them (RecordingDeviceActions).

#include <string>

namespace device {

class DeviceActions {
  public:
    virtual ~DeviceActions() = default;
    virtual void OpenURL(const std::string& url) = 0;
    // The phone's default vibration.
    virtual void Vibrate() = 0;
};

}  // namespace device
