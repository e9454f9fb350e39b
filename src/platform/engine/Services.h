#pragma once
// The platform services of a run: one interface per area (src/platform/<area>/), with a
// desktop implementation that app/ picks at start-up and test implementations that tests
// hand in instead. They reach the engine in EngineConfig and the game through
// engine::Services(). Not owned: whoever builds the engine keeps them alive longer.
//
// A new service (HTTP, the analytics package, ...) is added here as one more pointer,
// never as a global of its own.

namespace storage {
class PreferenceStore;
}
namespace device {
class DeviceActions;
}
namespace core {
class UtcClock;
}
namespace net {
class HttpClient;
}
namespace audio {
class AudioService;
}
namespace sdk {
class CloudcoreSdk;
class AdPackage;
class AttributionSdk;
class AndroidBridge;
}  // namespace sdk

namespace engine {

struct PlatformServices {
    // Null only in tests that need none (the app stops when it cannot open one):
    // progress::PlayerPrefs then answers defaults and reports every write it drops.
    storage::PreferenceStore* prefs = nullptr;
    // Null: the engine uses the desktop's, which logs each request.
    device::DeviceActions* device = nullptr;
    // Null: the engine uses the system's clock.
    const core::UtcClock* clock = nullptr;
    // Null: nothing goes over the network (telemetry is not sent, a remote-settings URL
    // cannot be fetched).
    net::HttpClient* http = nullptr;
    // Null: no analytics, and the remote settings answer their built-in defaults.
    sdk::CloudcoreSdk* cloudcore = nullptr;
    // Null: no ad is ever available, and a request shows nothing.
    sdk::AdPackage* ads = nullptr;
    // Null: the attribution start does nothing.
    sdk::AttributionSdk* attribution = nullptr;
    // Null: there is no Android runtime to call (every call is dropped with a warning).
    sdk::AndroidBridge* android = nullptr;
    // Null: the game makes no sound (headless runs have the silent backend instead,
    // which still tells what would be heard).
    audio::AudioService* audio = nullptr;
};

}  // namespace engine
