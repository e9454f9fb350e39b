#pragma once
// A launch of the game for tests of the wallet and of everything built on it: its own
// engine over its own temporary data folder, and a first scene holding what the wallet
// needs (the node tagged "ui" with coin labels, then SaveLevel and SaveJson on nodes of
// their own, the wallet first, as the start screen has them).
//
//     progress_test::TempFolder data;
//     progress_test::Launch launch(data.Path());
//     launch.Start();                       // Awake and Start of the first scene
//     EXPECT_EQ(launch.Label(), "35");
//
// Several Launch objects over one folder, one after the other, are successive runs of
// the app on one device.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "progress/CoinLabels.h"
#include "progress/CoinText.h"
#include "progress/PlayerPrefs.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"
#include "storage/StorageTestSupport.h"

namespace progress_test {

// The storage tests' temporary folder and whole-file helpers serve here too.
using storage_test::ReadFile;
using storage_test::TempFolder;
using storage_test::WriteFile;

inline int CountLines(const core::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const auto& line : log.Lines())
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

// Stands in for the screen controller: shows the balance the way it does and counts
// how often it was asked to.
class FakeCoinLabels final : public engine::ComponentOf<FakeCoinLabels>,
                             public progress::CoinLabels {
  public:
    int showCoinCalls = 0;
    int showCoinLevel0Calls = 0;

    void ShowCoin() override {
        ++showCoinCalls;
        Show();
    }
    void ShowCoinLevel0() override {
        ++showCoinLevel0Calls;
        Show();
    }

  private:
    void Show() {
        GetComponent<engine::Text>()->text =
            progress::CoinText(progress::SaveLevel::Instance->coinNumber);
    }
};

// Adds nodes of a test's own to a scene being built.
using SceneExtras = std::function<void(engine::Engine&)>;

// The preference store of a test, on an engine of its own whose services hand it to
// PlayerPrefs while it lives.
class ScopedPrefs {
  public:
    explicit ScopedPrefs(const std::string& folder)
        : store_(storage::SqlitePreferenceStore::Open(folder)), world_(Config(store_.get())) {
        if (!store_) ADD_FAILURE() << "cannot open a preference store in " << folder;
    }
    storage::PreferenceStore& Store() { return *store_; }

  private:
    static engine::EngineConfig Config(storage::PreferenceStore* store) {
        engine::EngineConfig config;
        config.services.prefs = store;
        return config;
    }

    std::unique_ptr<storage::SqlitePreferenceStore> store_;
    engine::Engine world_;
};

class Launch {
  public:
    explicit Launch(const std::string& dataFolder, SceneExtras extras = {})
        : dataFolder_(dataFolder), world_(Config(dataFolder)) {
        world_.RegisterScene(0, [extras](engine::Engine& e) {
            AddUiNode(e);
            if (extras) extras(e);
            AddSingletons(e);
        });
    }

    // The node tagged "ui" with a label and the fake controller.
    static engine::Node& AddUiNode(engine::Engine& e) {
        engine::Node& ui = e.CreateNode("UIManager");
        ui.tag = "ui";
        ui.AddComponent<engine::Text>();
        ui.AddComponent<FakeCoinLabels>();
        return ui;
    }
    // The wallet's node ahead of the keeper's, so the wallet is registered before the load;
    // apart, so a keeper copy still wakes and loads when the wallet copy destroys its node.
    static void AddSingletons(engine::Engine& e) {
        e.CreateNode("SaveLevel").AddComponent<progress::SaveLevel>();
        e.CreateNode("SaveJson").AddComponent<progress::SaveJson>();
    }

    // Builds the first scene and runs its Awake and Start.
    void Start() { world_.LoadSceneNow(0); }

    engine::Engine& World() { return world_; }
    progress::SaveLevel& Wallet() { return *progress::SaveLevel::Instance; }
    progress::SaveJson& Keeper() { return *progress::SaveJson::Instance; }
    FakeCoinLabels& Labels() { return *engine::FindWithTag("ui")->GetComponent<FakeCoinLabels>(); }
    std::string Label() { return engine::FindWithTag("ui")->GetComponent<engine::Text>()->text; }
    std::string LevelsPath() const { return dataFolder_ + "/levels.json"; }
    std::string LevelsFile() const { return ReadFile(LevelsPath()); }

  private:
    static engine::EngineConfig Config(const std::string& dataFolder) {
        engine::EngineConfig config;
        config.platform.application.persistentDataPath = dataFolder;
        config.seed = 1;
        return config;
    }

    std::string dataFolder_;
    engine::Engine world_;
};

}  // namespace progress_test
