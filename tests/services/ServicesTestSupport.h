#pragma once
// Launches of the game's services for tests: an engine over a preference store that
// outlives it (so successive launches are runs on one device), a fixed UTC clock, and
// the HTTP client and analytics package the test chooses. The device is the one of the
// telemetry worked example: identifier 0123abcd, version 1.0.
//
//     services_test::Devices devices;             // store, clock, log
//     net::RecordingHttpClient http;
//     auto launch = devices.Start(&http, &package, "http://127.0.0.1:1234/");
//     launch->StartBootstrap();                    // the first scene, with CloudcoreManager

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/engine/Engine.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "services/CloudcoreManager.h"
#include "services/Networking.h"

namespace services_test {

constexpr int64_t kStart = 1700000000;  // the worked example's launch time
constexpr double kFrame = 1.0 / 60.0;

// A test that expects a time-out asks for a short one, so it ends in a fraction of a
// second; answers get room for a machine busy with the sanitizers.
inline net::CurlHttpOptions QuickHttp(double totalTimeoutSeconds = 10) {
    net::CurlHttpOptions options;
    options.connectTimeoutSeconds = 5;
    options.totalTimeoutSeconds = totalTimeoutSeconds;
    options.exitWaitSeconds = 0.2;
    return options;
}

class Launch {
  public:
    struct Setup {
        storage::PreferenceStore* prefs = nullptr;
        const core::UtcClock* clock = nullptr;
        net::HttpClient* http = nullptr;
        sdk::CloudcoreSdk* cloudcore = nullptr;
        std::string rootUrl;
        std::string folder = "name";
        engine::DeviceInfo device;
    };

    explicit Launch(const Setup& setup) {
        // A new run of the app: the telemetry client is made again from this deployment.
        services::Networking::Reset();
        engine::EngineConfig config;
        config.services.prefs = setup.prefs;
        config.services.clock = setup.clock;
        config.services.http = setup.http;
        config.services.cloudcore = setup.cloudcore;
        config.platform.device = setup.device;
        config.platform.application.version = "1.0";
        config.platform.deployment.telemetryRootUrl = setup.rootUrl;
        config.platform.deployment.telemetryFolder = setup.folder;
        config.seed = 7;
        world = std::make_unique<engine::Engine>(config);
    }
    ~Launch() {
        world.reset();
        services::Networking::Reset();
    }

    // The first scene with the bootstrap on its own node: its Awake and Start run.
    services::CloudcoreManager& StartBootstrap() {
        world->RegisterScene(0, [](engine::Engine& e) {
            e.CreateNode("CloudcoreManager").AddComponent<services::CloudcoreManager>();
        });
        world->LoadSceneNow(0);
        return *services::CloudcoreManager::Instance;
    }
    void Frame() { world->Frame(kFrame); }

    std::unique_ptr<engine::Engine> world;
};

// What stays on the device between launches, and the test's view of the log.
class Devices {
  public:
    Devices() { device.uniqueIdentifier = "0123abcd"; }

    std::unique_ptr<Launch> Start(net::HttpClient* http, sdk::CloudcoreSdk* cloudcore,
                                  const std::string& rootUrl, const std::string& folder = "name") {
        Launch::Setup setup;
        setup.prefs = &prefs;
        setup.clock = &clock;
        setup.http = http;
        setup.cloudcore = cloudcore;
        setup.rootUrl = rootUrl;
        setup.folder = folder;
        setup.device = device;
        return std::make_unique<Launch>(setup);
    }

    int Lines(const std::string& text) const {
        int n = 0;
        for (const core::LogLine& line : log.Lines()) n += line.text == text;
        return n;
    }

    storage::MemoryPreferenceStore prefs;
    core::FixedUtcClock clock{kStart};
    engine::DeviceInfo device;
    core::LogCapture log;
};

// The standard output while it lives (the telemetry client writes its failures there).
class CoutCapture {
  public:
    CoutCapture() : previous_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(previous_); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    std::string Text() const { return buffer_.str(); }

  private:
    std::ostringstream buffer_;
    std::streambuf* previous_;
};

}  // namespace services_test
