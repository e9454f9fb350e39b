// "Share usage data" in the settings panel: while it is off the game sends no telemetry
// report, hands no analytics event to the package (whose collection is off) and starts
// no attribution, from the moment it is turned off and at every launch after; the remote
// settings are fetched all the same. Turned on again, everything is back at once. A
// browser's privacy signal starts a player who has never chosen with the switch off.

#include <gtest/gtest.h>

#include <string>

#include "game/GameFixture.h"
#include "platform/net/RecordingHttpClient.h"
#include "platform/sdk/LocalAttributionSdk.h"
#include "platform/sdk/RecordingCloudcore.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/ProgressFixture.h"
#include "services/CloudcoreManager.h"
#include "services/Networking.h"
#include "services/UsageData.h"

namespace game_test {
namespace {

using progress::PrefKeys;
using services::CloudcoreManager;

class UsageDataTest : public ::testing::Test {
  protected:
    UsageDataTest() { core::Log::SetConsole(false); }
    ~UsageDataTest() override { core::Log::SetConsole(true); }

    GameServices Services(bool privacySignal = false) {
        GameServices services;
        services.http = &http;
        services.telemetryRootUrl = "http://127.0.0.1:9/";
        services.cloudcore = &cloudcore;
        services.attribution = &attribution;
        if (privacySignal)
            services.beforeFirstScene = [] { services::UsageData::HonourPrivacySignal(); };
        return services;
    }

    // The package's dependency check answers, as it does a moment after the start.
    void PackageReady(GameRun& run) {
        cloudcore.FinishDependencyCheck(sdk::DependencyStatus::Available);
        run.Wait(0.1);
    }

    static void TapNamed(GameRun& run, const std::string& name) {
        engine::Node* node = run.World().Find(name);
        ASSERT_NE(node, nullptr) << "no active node " << name;
        run.Tap(*node);
    }

    // Every way the game offers to send something about the player.
    static void SendEverything() {
        CloudcoreManager& bootstrap = *CloudcoreManager::Instance;
        bootstrap.Analytics_LevelFinished("3");
        bootstrap.Analytics_LevelFailed("4");
        bootstrap.Analytics_Login();
        bootstrap.LogAnalyticsEvent("shop.open");
        bootstrap.LogAnalyticsEvent("buy", "item", "cheese");
        services::Networking::getInstance().sendUnPaidUserCurrentStatus();
        services::Networking::getInstance().send_unpaid_user_battle_status(1, 1, 0, "first");
    }

    progress_test::TempFolder data;
    net::RecordingHttpClient http;
    sdk::RecordingCloudcore cloudcore;
    sdk::LocalAttributionSdk attribution;
    core::LogCapture log;
};

TEST_F(UsageDataTest, OffSendsNothingFromThatMomentOnAndAtLaterLaunchesUntilItIsOnAgain) {
    GameRun run(data.Path(), {}, Services());
    PackageReady(run);
    // On by default: the launch is reported, attributed and its app-open event logged.
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(attribution.Connects(), 1);
    EXPECT_TRUE(cloudcore.collectionEnabled);
    ASSERT_EQ(cloudcore.events.size(), 1u);
    EXPECT_EQ(cloudcore.events[0].name, sdk::CloudcoreSdk::kEventAppOpen);

    TapNamed(run, "ShowSettingsPanel");
    engine::Node* toggle = run.World().Find("UsageDataToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->Find("On")->ActiveSelf());
    run.Tap(*toggle);
    EXPECT_TRUE(toggle->Find("Off")->ActiveSelf());
    EXPECT_EQ(progress::PlayerPrefs::GetInt(PrefKeys::kShareUsageData, 1), 0);
    EXPECT_FALSE(cloudcore.collectionEnabled) << "the package stops collecting at once";
    SendEverything();
    EXPECT_EQ(http.requests.size(), 1u) << http.Urls().back();
    EXPECT_EQ(cloudcore.events.size(), 1u) << cloudcore.events.back().name;

    // The next launch: no report, no attribution, no app-open event; the remote settings
    // still come.
    const size_t fetches = cloudcore.fetchExpirations.size();
    run.Relaunch();
    PackageReady(run);
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(attribution.Connects(), 1);
    EXPECT_FALSE(cloudcore.collectionEnabled);
    EXPECT_TRUE(CloudcoreManager::Instance->cloudcoreInitialized);
    EXPECT_EQ(cloudcore.fetchExpirations.size(), fetches + 1);
    SendEverything();
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(cloudcore.events.size(), 1u);
    int said = 0;
    for (const core::LogLine& line : log.Lines())
        said += line.text == "UsageData -> usage data not shared: no telemetry report";
    EXPECT_GE(said, 1) << "the log says why nothing went out";
    EXPECT_LE(said, 2) << "once, not at every report";

    // On again: the attribution this launch missed starts, and everything is sent again.
    TapNamed(run, "ShowSettingsPanel");
    toggle = run.World().Find("UsageDataToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->Find("Off")->ActiveSelf()) << "the panel shows the stored switch";
    run.Tap(*toggle);
    EXPECT_EQ(progress::PlayerPrefs::GetInt(PrefKeys::kShareUsageData, 0), 1);
    EXPECT_TRUE(cloudcore.collectionEnabled);
    EXPECT_EQ(attribution.Connects(), 2);
    TapNamed(run, "ShowSettingsPanel");  // opened again, it does not start it twice
    run.Tap(*run.World().Find("UsageDataToggle"));
    run.Tap(*run.World().Find("UsageDataToggle"));
    EXPECT_EQ(attribution.Connects(), 2);
    SendEverything();
    EXPECT_EQ(http.requests.size(), 3u);
    EXPECT_EQ(cloudcore.events.size(), 1u + 2 + 2 + 1 + 1 + 1);
}

TEST_F(UsageDataTest, APrivacySignalStartsAPlayerWhoNeverChoseWithTheSwitchOff) {
    struct Case {
        const char* name;
        int stored;  // -1: never chosen
        bool shared;
    };
    for (const Case c : {Case{"never chosen", -1, false}, Case{"chose on", 1, true},
                         Case{"chose off", 0, false}}) {
        SCOPED_TRACE(c.name);
        progress_test::TempFolder folder;
        if (c.stored >= 0) {
            // A launch without the signal where the player chose.
            GameRun chosen(folder.Path(), {}, Services());
            progress::PlayerPrefs::SetInt(PrefKeys::kShareUsageData, c.stored);
        }
        const size_t before = http.requests.size();
        const int connectsBefore = attribution.Connects();
        GameRun run(folder.Path(), {}, Services(true));
        EXPECT_EQ(progress::PlayerPrefs::GetInt(PrefKeys::kShareUsageData, -1), c.shared ? 1 : 0);
        EXPECT_EQ(http.requests.size(), before + (c.shared ? 1 : 0)) << "the launch's report";
        EXPECT_EQ(attribution.Connects(), connectsBefore + (c.shared ? 1 : 0));
        TapNamed(run, "ShowSettingsPanel");
        EXPECT_EQ(run.World().Find("UsageDataToggle")->Find("On")->ActiveSelf(), c.shared);
    }
}

}  // namespace
}  // namespace game_test
