#pragma once
// There is no store, browser or vibrator on the desktop: each request is logged.

#include "platform/device/DeviceActions.h"

namespace device {

class DesktopDeviceActions : public DeviceActions {
  public:
    void OpenURL(const std::string& url) override;
    void Vibrate() override;
};

}  // namespace device
