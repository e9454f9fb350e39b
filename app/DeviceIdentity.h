#pragma once
// The device identifier on the desktop when the settings name none. Telemetry carries
// it, so it must be stable across launches and must not give the machine's own
// identifier away: it is an application-specific hash of /etc/machine-id (HMAC-SHA256
// keyed by the machine id over this game's own id, as systemd recommends), or, on a
// machine without one, a random identifier kept in the data folder. Both are 32
// lower-case hexadecimal digits. A browser has no machine id to hash: a page always
// keeps a random one, with the player's progress.

#include <string>
#include <vector>

namespace app {

class DeviceIdentity {
  public:
    static constexpr const char* kMachineIdFile = "/etc/machine-id";
    // In the data folder.
    static constexpr const char* kKeptFile = "device-id";

    // Never empty. `warnings` gets a line when a random identifier cannot be kept (it
    // then changes at every launch).
    static std::string ForThisDesktop(const std::string& dataFolder,
                                      std::vector<std::string>& warnings,
                                      const std::string& machineIdFile = kMachineIdFile);

    // The hash of a machine id (32 hexadecimal digits); empty when `machineId` is none.
    static std::string AppSpecific(const std::string& machineId);
};

}  // namespace app
