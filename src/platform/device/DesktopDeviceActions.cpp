/*
 * Each request becomes one info line in the log and has no other effect here.
 */
#include "platform/device/DesktopDeviceActions.h"

#include "platform/core/Log.h"

namespace device {

void DesktopDeviceActions::OpenURL(const std::string& url) {
    core::Log::Info("Application -> OpenURL " + url);
}

void DesktopDeviceActions::Vibrate() {
    core::Log::Info("Handheld -> Vibrate");
}

}  // namespace device
