#pragma once
// The real game for tests: its own data folder and preference store, the real scenes
// from the content file, the start screen loaded, and a finger that taps buttons
// through the same input path as a player.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/GameManager.h"
#include "game/ItemManager.h"
#include "game/Tutorial.h"
#include "game/UIManager.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/core/Log.h"
#include "platform/device/RecordingDeviceActions.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/CloudcoreSdk.h"
#include "platform/sdk/RecordingAdPackage.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "progress/PlayerPrefs.h"
#include "progress/ProgressFixture.h"
#include "progress/SaveLevel.h"
#include "scenes/Scenes.h"
#include "services/Networking.h"

namespace game_test {

constexpr double kFrame = 1.0 / 60.0;

// The outside services a run talks to, where a test looks at them (none by default).
struct GameServices {
    net::HttpClient* http = nullptr;
    std::string telemetryRootUrl;
    sdk::CloudcoreSdk* cloudcore = nullptr;
    sdk::AttributionSdk* attribution = nullptr;
    // Runs before the first scene of each launch, as the program's start-up does.
    std::function<void()> beforeFirstScene;
};

class GameRun {
  public:
    // `screen`: the device's screen in pixels (the canvas grows to its shape); `seed`: the
    // game's generator's (the customers, the reward boards).
    explicit GameRun(const std::string& dataFolder, engine::ScreenInfo screen = {},
                     uint64_t seed = 7)
        : screen_(screen), seed_(seed) {
        Launch(dataFolder);
    }
    // `services`: the outside services the run talks to, where a test looks at them.
    GameRun(const std::string& dataFolder, engine::ScreenInfo screen, GameServices services,
            uint64_t seed = 7)
        : screen_(screen), seed_(seed), services_(std::move(services)) {
        Launch(dataFolder);
    }
    ~GameRun() { Close(); }

    // A new launch of the app on the same device.
    void Relaunch() {
        std::string folder = folder_;
        Close();
        Launch(folder);
    }

    engine::Engine& World() { return *world_; }
    // The sound of this launch: what would be heard, and when (each launch has its own,
    // as each run of the app does).
    audio::RecordingAudio& Audio() { return *audio_; }

  private:
    // Before the ad package, which pauses it while an ad is up.
    std::unique_ptr<audio::RecordingAudio> audio_;

  public:
    // The ad network behind the facade: what was shown, and the player's answer to a video.
    sdk::RecordingAdPackage ads;
    // What the game asked of the phone (vibrations, opened URLs) since the first launch.
    const device::RecordingDeviceActions& Device() const { return device_; }

    // Loads a scene the way a button does: at the end of a frame.
    void Load(int scene) {
        world_->LoadScene(scene);
        world_->Frame(kFrame);
    }
    void Wait(double seconds) { world_->Advance(seconds, kFrame); }

    game::UIManager& Ui() { return *Find<game::UIManager>(); }
    game::ItemManager& Items() { return *Find<game::ItemManager>(); }
    game::Tutorial& Guide() { return *Find<game::Tutorial>(); }
    bool LevelOver() const { return game::GameManager::Instance->isLevelComplete; }
    float Coins() const { return progress::SaveLevel::Instance->coinNumber; }

    engine::Node& IngredientButton(const std::string& name) {
        engine::Node* button = Ui().ingredients.node->Find(name);
        if (!button) ADD_FAILURE() << "no ingredient button " << name;
        return *button;
    }

    // Presses and releases at the centre of the node, then lets one frame pass.
    void Tap(engine::Node& node) {
        engine::Rect r;
        if (!engine::CanvasRectOf(node, engine::CanvasOf(node), r))
            ADD_FAILURE() << node.name << " has no rect";
        engine::Vec2 centre = r.Center();
        world_->Events().PointerDown(centre);
        world_->Events().PointerUp(centre);
        world_->Frame(kFrame);
    }
    void TapIngredient(const std::string& name) { Tap(IngredientButton(name)); }

    template <class T>
    T* Find() {
        T* found = nullptr;
        world_->ForEachRoot([&](engine::Node& root) {
            std::vector<T*> all;
            root.GetComponentsInChildren(all);
            if (!found && !all.empty()) found = all.front();
        });
        return found;
    }

  private:
    void Launch(const std::string& folder) {
        folder_ = folder;
        services::Networking::Reset();  // a new run of the app makes its telemetry client anew
        std::string error;
        prefs_ = storage::SqlitePreferenceStore::Open(folder, &error);
        ASSERT_TRUE(prefs_) << error;
        engine::EngineConfig config;
        config.services.prefs = prefs_.get();
        config.services.device = &device_;
        config.services.ads = &ads;
        audio_ = std::make_unique<audio::RecordingAudio>();
        config.services.audio = audio_.get();
        config.assetsFolder = std::string(ORDERUP_SOURCE_DIR) + "/assets";
        config.platform.application.persistentDataPath = folder;
        config.platform.screen = screen_;
        config.services.http = services_.http;
        config.services.cloudcore = services_.cloudcore;
        config.services.attribution = services_.attribution;
        config.platform.deployment.telemetryRootUrl = services_.telemetryRootUrl;
        config.platform.deployment.telemetryFolder = "game";
        if (!services_.telemetryRootUrl.empty())
            config.platform.device.uniqueIdentifier = "0123abcd";
        config.seed = seed_;
        world_ = std::make_unique<engine::Engine>(config);
        ASSERT_TRUE(scenes::InstallScenes(*world_, config.assetsFolder, error)) << error;
        if (services_.beforeFirstScene) services_.beforeFirstScene();
        world_->LoadSceneNow(0);
    }
    void Close() {
        world_.reset();
        prefs_.reset();
    }

    std::string folder_;
    engine::ScreenInfo screen_;
    uint64_t seed_;
    GameServices services_;
    std::unique_ptr<storage::PreferenceStore> prefs_;
    device::RecordingDeviceActions device_;
    std::unique_ptr<engine::Engine> world_;
};

// A fresh install with its own folder.
class GameTest : public ::testing::Test {
  protected:
    progress_test::TempFolder data;
    GameRun game{data.Path()};
};

}  // namespace game_test
