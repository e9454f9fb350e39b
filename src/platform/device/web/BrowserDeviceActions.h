#pragma once
// A page's way to do what the game asks of the phone: a URL opens in a new tab, and the
// default vibration is the Vibration API's (phones' browsers; elsewhere there is none,
// and the request only goes to the log). Both are logged as on the desktop.

#include "platform/device/DeviceActions.h"

namespace device {

class BrowserDeviceActions final : public DeviceActions {
  public:
    // How long the default vibration lasts, as the phones' default one does.
    static constexpr int kVibrateMs = 400;

    void OpenURL(const std::string& url) override;
    void Vibrate() override;
};

}  // namespace device
