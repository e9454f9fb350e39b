/*
 * Checks what the bootstrap manager does at launch and how it brings up the analytics package.
 * Starting it counts the session and the game opening in the stored preferences, sends a session
 * report on the first launches, and asks the package for a dependency check. The test answers that
 * check by hand, and the answer takes effect only in the next frame, when the package is
 * configured and a fetch begins. Preferences, clock and log belong to the device and outlast a
 * launch, so several launches in one test behave like one player returning.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/NetTestSupport.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/RecordingHttpClient.h"
#include "platform/sdk/RecordingCloudcore.h"
#include "progress/PrefKeys.h"
#include "services/CloudcoreManager.h"
#include "services/ServicesTestSupport.h"
#include "services/TagManager.h"

namespace {

using progress::PrefKeys;
using sdk::DependencyStatus;
using sdk::RecordingCloudcore;
using services::CloudcoreManager;
using services_test::Devices;
using services_test::kStart;
using Event = sdk::RecordingCloudcore::Event;

constexpr const char* kRoot = "http://127.0.0.1:9/";

// The HTTP client and the package only record what they are asked, so tests read requests and
// events back from them. Both are shared by all launches of a test, and their records add up
// unless cleared.
class BootstrapTest : public ::testing::Test {
  protected:
    // Each call is a new launch on the same device: stored counters carry over, the engine world
    // does not. The launch must be kept in a variable when the test needs frames after the
    // bootstrap.
    std::unique_ptr<services_test::Launch> Start() { return devices.Start(&http, &package, kRoot); }

    Devices devices;
    net::RecordingHttpClient http;
    RecordingCloudcore package;
};

TEST_F(BootstrapTest, TheFirstLaunchOfTheWorkedExampleIsCountedStoredAndReported) {
    // Against a real server: the report the bootstrap sends is the worked example's.
    net_test::LoopbackServer server;
    // Declared after the server, so it is destroyed first and cannot outlive the server it talks
    // to.
    net::CurlHttpClient curl(services_test::QuickHttp());
    auto launch = devices.Start(&curl, &package, server.Root());
    launch->StartBootstrap();

    EXPECT_EQ(devices.prefs.GetInt(PrefKeys::kNumberOfSessionPlayed), 1);
    EXPECT_EQ(devices.prefs.GetInt(PrefKeys::kGameOpenCounter), 1);
    EXPECT_EQ(devices.prefs.GetString(PrefKeys::kFristTimePlayedDateStr), "1700000000");
    EXPECT_EQ(devices.prefs.GetString(PrefKeys::kSessionStartTimeStamp), "1700000000");
    // The domain is only held to its range of 1 to 4 here; that it stays the same afterwards is
    // checked over several launches below.
    const int domain = devices.prefs.GetInt(PrefKeys::kDomainId);
    EXPECT_GE(domain, 1);
    EXPECT_LE(domain, 4);
    // The request is sent in the background, so the server's list is complete only once nothing is
    // in flight.
    ASSERT_TRUE(net_test::WaitUntil([&] { return curl.InFlight() == 0; }));
    ASSERT_EQ(server.Targets().size(), 1u);
    // In the data, "-itiw-" separates the fields and "-lanternix-" a field's name from its value,
    // as in User_Coins, then 0. The whole text is compared, so a change in the order of the fields
    // fails too.
    EXPECT_EQ(server.Targets()[0],
              "/name/"
              "send_unpaid_user_session_activity?udid=0123abcd&numberOfSessionPlayed=1&data="
              "Session_Start_"
              "Time-lanternix-1700000000-itiw-Last_Played-lanternix-1700000000-itiw-WelcomeOkTap-"
              "lanternix-1-itiw-"
              "userLevel-lanternix-0-itiw-User_Coins-lanternix-0-itiw-User_Foods-lanternix-0-itiw-"
              "User_Bucks-"
              "lanternix-0-itiw-User_DomainId-lanternix-1-itiw-currentAppVersion-lanternix-1.0-"
              "itiw-AdsImpression-"
              "lanternix-0");
    EXPECT_EQ(devices.Lines("data send ------------------------->>>>>1"), 1);
}

TEST_F(BootstrapTest, LaterLaunchesCountOnAndKeepTheFirstDayAndTheDomain) {
    // The launch is a temporary and ends with this statement, so launches follow one another and
    // never overlap.
    Start()->StartBootstrap();
    const int domain = devices.prefs.GetInt(PrefKeys::kDomainId);
    for (int launchNo = 2; launchNo <= 7; ++launchNo) {
        SCOPED_TRACE(launchNo);
        devices.clock.Advance(3600);
        Start()->StartBootstrap();
        EXPECT_EQ(devices.prefs.GetInt(PrefKeys::kNumberOfSessionPlayed), launchNo);
        EXPECT_EQ(devices.prefs.GetInt(PrefKeys::kGameOpenCounter), launchNo);
        EXPECT_EQ(devices.prefs.GetInt(PrefKeys::kDomainId), domain);
        EXPECT_EQ(devices.prefs.GetString(PrefKeys::kFristTimePlayedDateStr), "1700000000");
        // The session start moves with each launch while the first day above stays put: the
        // seventh launch, six hours on, stores 1700000000 + 21600 = 1700021600.
        EXPECT_EQ(devices.prefs.GetString(PrefKeys::kSessionStartTimeStamp),
                  std::to_string(kStart + 3600 * (launchNo - 1)));
    }
    // Five reports: the first welcomes, the next four count game starts, then none.
    const std::vector<std::string> urls = http.Urls();
    // Counting goes on through launch seven, but launches six and seven send nothing.
    ASSERT_EQ(urls.size(), 5u);
    for (size_t i = 0; i < urls.size(); ++i) {
        const std::string activity =
            i == 0 ? "-itiw-WelcomeOkTap-lanternix-1-" : "-itiw-GameStart-lanternix-1-";
        // The "&" ends the number, so a count of 1 cannot be matched by 10 or 12.
        EXPECT_NE(urls[i].find("numberOfSessionPlayed=" + std::to_string(i + 1) + "&"),
                  std::string::npos)
            << urls[i];
        EXPECT_NE(urls[i].find(activity), std::string::npos) << urls[i];
    }
}

// Adding one to INT32_MAX would overflow a signed integer, which is undefined in C++, so the
// counters have to stop there. A negative value is treated as zero before counting: -5 becomes 0,
// then 1.
TEST_F(BootstrapTest, CountersAtTheLargestValueStopThereAndNegativeOnesCountFromNothing) {
    struct Case {
        const char* name;
        int32_t stored, after;
        bool warned;  // a value the game never stores
    };
    const std::vector<Case> cases = {
        {"the largest", INT32_MAX, INT32_MAX, false},
        {"one below it", INT32_MAX - 1, INT32_MAX, false},
        {"below nothing", -5, 1, true},
        {"the smallest", INT32_MIN, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A device of its own gives each case fresh preferences and an empty log, so the warnings
        // counted below come from this case alone.
        Devices world;
        world.prefs.SetInt(PrefKeys::kNumberOfSessionPlayed, c.stored);
        world.prefs.SetInt(PrefKeys::kGameOpenCounter, c.stored);
        world.Start(&http, &package, kRoot)->StartBootstrap();
        EXPECT_EQ(world.prefs.GetInt(PrefKeys::kNumberOfSessionPlayed), c.after);
        EXPECT_EQ(world.prefs.GetInt(PrefKeys::kGameOpenCounter), c.after);
        for (const char* key : {PrefKeys::kNumberOfSessionPlayed, PrefKeys::kGameOpenCounter}) {
            const std::string said = std::string("\"") + key + "\" holds " +
                                     std::to_string(c.stored) + ", outside what the game stores";
            int lines = 0;
            for (const core::LogLine& line : world.log.Lines())
                lines += line.text.find(said) != std::string::npos;
            // Both counters hold the bad value, and each must be named in exactly one line. The
            // largest value is legitimate and draws no warning.
            EXPECT_EQ(lines, c.warned ? 1 : 0) << key;
        }
    }
}

// A scene may contain its own manager node. The one already running must win, or a scene change
// would count another session and start the package again.
TEST_F(BootstrapTest, ACopyInALaterSceneRemovesItselfAndChangesNothing) {
    auto launch = Start();
    CloudcoreManager& first = launch->StartBootstrap();
    launch->world->RegisterScene(1, [](engine::Engine& e) {
        e.CreateNode("CloudcoreManager").AddComponent<CloudcoreManager>();
    });
    launch->world->LoadSceneNow(1);
    // Gives the copy's removal a frame to take effect before the scene is inspected.
    launch->Frame();
    EXPECT_EQ(CloudcoreManager::Instance.Get(), &first);
    EXPECT_EQ(devices.prefs.GetInt(PrefKeys::kGameOpenCounter), 1);
    EXPECT_EQ(devices.prefs.GetInt(PrefKeys::kNumberOfSessionPlayed), 1);
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(package.dependencyChecks, 1);
    int copies = 0;
    // Zero rather than one: the first manager is still alive, as Instance shows, but having
    // outlived the scene load it is not among the new scene's roots.
    for (const auto& root : launch->world->SceneRoots()) copies += root->name == "CloudcoreManager";
    EXPECT_EQ(copies, 0);
}

TEST_F(BootstrapTest, ADependencyCheckThatSucceedsStartsThePackageOnTheMainThread) {
    auto launch = Start();
    CloudcoreManager& manager = launch->StartBootstrap();
    ASSERT_EQ(package.dependencyChecks, 1);
    package.FinishDependencyCheck(DependencyStatus::Available);
    // The answer waits for the main thread's next frame.
    EXPECT_FALSE(manager.cloudcoreInitialized);
    // Even app_open must wait, since the package may be used only after the answer has reached the
    // main thread.
    EXPECT_TRUE(package.events.empty());
    launch->Frame();

    EXPECT_TRUE(manager.cloudcoreInitialized);
    EXPECT_EQ(manager.dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(package.collectionEnabled);
    // The order of the startup calls matters to a package that drops events logged while
    // collection is off, as the local one does: collection has to be enabled before app_open is
    // logged.
    EXPECT_EQ(package.sessionTimeout, std::chrono::minutes(30));
    EXPECT_EQ(package.events, (std::vector<Event>{{RecordingCloudcore::kEventAppOpen, {}}}));
    EXPECT_EQ(package.defaults,
              (std::vector<std::pair<std::string, int>>{{"rewardedInterstitialActive", 0},
                                                        {"GameplayTime", 40},
                                                        {"InitialCoinAmount", 5000},
                                                        {"RewardMultiplier", 2}}));
    // Exactly one fetch is started, with an expiration of zero.
    EXPECT_EQ(package.fetchExpirations, std::vector<std::chrono::seconds>{std::chrono::seconds(0)});
    EXPECT_EQ(devices.Lines("CloudcoreManager -> Enabling data collection."), 1);
    EXPECT_EQ(devices.Lines("CloudcoreManager -> Fetching data..."), 1);
    EXPECT_EQ(devices.log.Count(core::LogLevel::Error), 0);
}

TEST_F(BootstrapTest, ADependencyCheckThatFailsSaysSoOnceAndStartsNothing) {
    auto launch = Start();
    CloudcoreManager& manager = launch->StartBootstrap();
    package.FinishDependencyCheck(DependencyStatus::UnavailableMissing);
    launch->Frame();
    // Running on for a second shows that the failure is neither repeated in the log nor followed
    // by a late start.
    launch->world->Advance(1.0);

    EXPECT_FALSE(manager.cloudcoreInitialized);
    EXPECT_EQ(manager.dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(package.events.empty());
    EXPECT_FALSE(package.collectionEnabled);
    EXPECT_TRUE(package.fetchExpirations.empty());
    // One line at error level in total, so the message checked next is also the only error.
    EXPECT_EQ(devices.log.Count(core::LogLevel::Error), 1);
    EXPECT_TRUE(
        devices.log.ContainsAt(core::LogLevel::Error,
                               "CloudcoreManager -> Could not resolve all Cloudcore dependencies: "
                               "UnavailableMissing"));
    // The store's bookkeeping does not depend on the package.
    EXPECT_EQ(devices.prefs.GetInt(PrefKeys::kNumberOfSessionPlayed), 1);
}

TEST_F(BootstrapTest, AnAnswerArrivingAfterTheBootstrapIsGoneIsDropped) {
    auto launch = Start();
    launch->StartBootstrap();
    // Destroying the node takes the manager with it while the dependency check is still
    // unanswered; the frame that follows lets the destruction finish.
    launch->world->Destroy(CloudcoreManager::Instance->node());
    launch->Frame();
    package.FinishDependencyCheck(DependencyStatus::Available);
    // The continuation is dropped before it is even queued, so nothing can run later against a
    // manager that no longer exists.
    EXPECT_TRUE(launch->world->MainThread().Empty());
    launch->Frame();
    EXPECT_TRUE(package.events.empty());
}

// Dots are replaced in all three parts, the parameter's value included: "a.b", "c.d", "1.5" is
// logged as a_b with c_d set to 1_5. Underscores already there are left alone.
TEST_F(BootstrapTest, EventNamesAndParametersHaveTheirDotsReplaced) {
    const struct {
        std::vector<std::string> call;  // name, or name, parameter, value
        Event logged;
    } cases[] = {
        {{"level.2.done"}, {"level_2_done", {}}},
        {{"a.b", "c.d", "1.5"}, {"a_b", {{"c_d", "1_5"}}}},
        {{"already_fine.x", "p_q", "v_w"}, {"already_fine_x", {{"p_q", "v_w"}}}},
    };
    auto launch = Start();
    CloudcoreManager& manager = launch->StartBootstrap();
    // Picks the overload by the number of strings: one is a bare event name, three are name,
    // parameter and value.
    auto log = [&](const std::vector<std::string>& call) {
        if (call.size() == 1)
            manager.LogAnalyticsEvent(call[0]);
        else
            manager.LogAnalyticsEvent(call[0], call[1], call[2]);
    };
    // Before the package is initialised these go nowhere.
    for (const auto& c : cases) log(c.call);
    EXPECT_TRUE(package.events.empty());

    package.FinishDependencyCheck(DependencyStatus::Available);
    launch->Frame();
    package.events.clear();
    for (const auto& c : cases) {
        log(c.call);
        // Stops the test before back() is called on an empty vector, which would be undefined.
        ASSERT_FALSE(package.events.empty());
        EXPECT_EQ(package.events.back(), c.logged);
    }
}

// The dependency check is never answered here, so the manager stays uninitialised. Unlike
// LogAnalyticsEvent, these calls do not wait for it and reach the package at once.
TEST_F(BootstrapTest, LevelAndLoginEventsGoToThePackageEvenBeforeItIsInitialised) {
    auto launch = Start();
    CloudcoreManager& manager = launch->StartBootstrap();
    // Finishing or failing a level logs two events: level_end with the level and outcome as
    // parameters, then one with the level in its name, so "3" gives level_finished_3. The order is
    // part of what is checked.
    manager.Analytics_LevelFinished("3");
    manager.Analytics_LevelFailed("4");
    manager.Analytics_Login();
    EXPECT_EQ(package.events, (std::vector<Event>{
                                  {"level_end", {{"level_name", "3"}, {"success", "Success"}}},
                                  {"level_finished_3", {}},
                                  {"level_end", {{"level_name", "4"}, {"success", "Fail"}}},
                                  {"level_failed_4", {}},
                                  {"login", {}},
                              }));
    EXPECT_EQ(devices.Lines("Logging a login event."), 1);
}

}  // namespace
