#pragma once
// A small world for the services: an engine over test implementations of the platform
// services, and a first scene that makes the singletons under test on nodes of their
// own, the way the start screen does. Building the first scene again is a later visit
// of the start screen (the copies must give way).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/device/RecordingDeviceActions.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/LocalAndroidRuntime.h"
#include "platform/sdk/LocalAttributionSdk.h"
#include "platform/sdk/RecordingAdPackage.h"
#include "platform/sdk/RecordingCloudcore.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace services_test {

constexpr double kFrame = 1.0 / 60.0;

inline int CountLines(const core::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const core::LogLine& line : log.Lines())
        if (line.text == text) ++n;
    return n;
}

// Collects what a rewarded completion callback was told.
struct Payments {
    std::vector<bool> received;
    std::function<void(bool)> Callback() {
        return [this](bool completed) { received.push_back(completed); };
    }
};

class ServiceWorld {
  public:
    using Builder = std::function<void(engine::Engine&)>;

    // `scene` builds scene 0 (and, again, scene 0 revisited); scene 1 is an empty screen.
    explicit ServiceWorld(Builder scene, engine::PlatformInfo platform = {}) {
        core::Log::SetConsole(false);
        engine::EngineConfig config;
        config.platform = std::move(platform);
        config.services.prefs = &prefs;
        config.services.device = &device;
        config.services.ads = &ads;
        config.services.attribution = &attribution;
        config.services.android = &android;
        config.services.cloudcore = &cloudcore;
        world = std::make_unique<engine::Engine>(config);
        world->RegisterScene(0, std::move(scene));
        world->RegisterScene(1, [](engine::Engine& e) { e.CreateNode("Level"); });
        world->LoadSceneNow(0);
    }

    // Loads a scene the way a button does, at the end of a frame.
    void Load(int scene) {
        world->LoadScene(scene);
        world->Frame(kFrame);
    }
    void Wait(double seconds) { world->Advance(seconds, kFrame); }

    // Declared before the engine: the services outlive it.
    core::LogCapture log;
    storage::MemoryPreferenceStore prefs;
    device::RecordingDeviceActions device;
    sdk::RecordingAdPackage ads;
    sdk::LocalAttributionSdk attribution;
    sdk::LocalAndroidRuntime android;
    sdk::RecordingCloudcore cloudcore;
    std::unique_ptr<engine::Engine> world;
};

}  // namespace services_test
