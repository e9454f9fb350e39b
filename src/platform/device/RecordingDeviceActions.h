#pragma once
// The desktop's behaviour plus a record of every request, for tests.

#include <string>
#include <vector>

#include "platform/device/DesktopDeviceActions.h"

namespace device {

class RecordingDeviceActions : public DesktopDeviceActions {
  public:
    void OpenURL(const std::string& url) override {
        openedUrls.push_back(url);
        DesktopDeviceActions::OpenURL(url);
    }
    void Vibrate() override {
        ++vibrations;
        DesktopDeviceActions::Vibrate();
    }

    std::vector<std::string> openedUrls;
    int vibrations = 0;
};

}  // namespace device
