/*
 * Checks which value each TagManager getter gives at every stage of the CloudcoreManager start-up:
 * before the dependency check, during the fetch, after activation, and after a fetch that was
 * canceled or failed. The recording package answers nothing by itself; a test ends the check or
 * the fetch by hand, and the next frame of the launch delivers that answer on the main thread.
 * Read gathers the four getters into one Settings, which is compared with the built-in or the
 * server's set. The last test feeds malformed numbers through the same path.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/net/RecordingHttpClient.h"
#include "platform/sdk/RecordingCloudcore.h"
#include "services/ServicesTestSupport.h"
#include "services/TagManager.h"

namespace {

using sdk::DependencyStatus;
using services::CloudcoreManager;
using services::TagManager;

struct Settings {
    bool rewardedInterstitial;
    int gameplayTime, initialCoins, rewardMultiplier;
    // Comparing all the fields at once means that one wrong getter fails the check, and the stream
    // operator below lets the failure message show both sets.
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "{" << s.rewardedInterstitial << ", " << s.gameplayTime << ", " << s.initialCoins
               << ", " << s.rewardMultiplier << "}";
}

Settings Read() {
    // The values must follow the order of the fields in Settings: three of them are ints, so two
    // that changed places would still compile.
    return {TagManager::GetRewardedInterstitialActiveStatus(), TagManager::GetGameplayTime(),
            TagManager::GetInitialCoinAmount(), TagManager::GetRewardMultiplier()};
}

constexpr Settings kBuiltIn{false, 40, 5000, 2};
// Every server value differs from its built-in one (true for false, 45 for 40, 100 for 5000, 3 for
// 2), so a getter still on its default is noticed.
const std::map<std::string, std::string> kServer = {{"rewardedInterstitialActive", "true"},
                                                    {"GameplayTime", "45"},
                                                    {"InitialCoinAmount", "100"},
                                                    {"RewardMultiplier", "3"}};
constexpr Settings kFromServer{true, 45, 100, 3};

class RemoteSettingsTest : public ::testing::Test {
  protected:
    // Up to the fetch: the bootstrap made, its dependency check answered and delivered.
    CloudcoreManager& Initialised() {
        CloudcoreManager& manager = launch->StartBootstrap();
        package.FinishDependencyCheck(DependencyStatus::Available);
        // The answer to the dependency check takes effect in a frame; without this one
        // cloudcoreInitialized would not be set yet.
        launch->Frame();
        EXPECT_TRUE(manager.cloudcoreInitialized);
        return manager;
    }

    services_test::Devices devices;
    net::RecordingHttpClient http;
    sdk::RecordingCloudcore package;
    // Declared last, so the launch and its engine are destroyed before the store, the HTTP client
    // and the package they point to.
    std::unique_ptr<services_test::Launch> launch = devices.Start(&http, &package, "");
};

TEST_F(RemoteSettingsTest, BeforeThePackageIsUpEveryGetterAnswersItsBuiltInDefault) {
    // No bootstrap at all.
    EXPECT_EQ(Read(), kBuiltIn);
    // A bootstrap waiting for its dependency check: the package is not asked, even if it
    // would answer otherwise.
    launch->StartBootstrap();
    package.SetDefaults({{"GameplayTime", 99}, {"rewardedInterstitialActive", 1}});
    // The package now holds 99 for GameplayTime, so an answer of 40 proves that it was not
    // consulted.
    EXPECT_EQ(Read(), kBuiltIn);
    // A failed check leaves it so.
    package.FinishDependencyCheck(DependencyStatus::UnavailableOther);
    launch->Frame();
    EXPECT_EQ(Read(), kBuiltIn);
}

TEST_F(RemoteSettingsTest, DuringTheFetchTheRegisteredDefaultsAnswerAndAfterItTheServersValues) {
    Initialised();
    EXPECT_EQ(Read(), kBuiltIn);  // read from the package: the defaults it was given
    package.CompleteFetch(kServer);
    // Fetched but not yet activated: that happens on the main thread's next frame.
    EXPECT_EQ(Read(), kBuiltIn);
    launch->Frame();
    EXPECT_EQ(Read(), kFromServer);
    // One completed fetch leads to exactly one activation, however often the getters were read.
    EXPECT_EQ(package.activations, 1);
    EXPECT_EQ(devices.Lines("CloudcoreManager -> Fetch completed successfully!"), 1);
}

TEST_F(RemoteSettingsTest, ACanceledOrFailedFetchActivatesNothing) {
    const struct {
        const char* name;
        // A pointer to member lets both endings run through the same body, with only the call and
        // the expected log line changing.
        void (sdk::RecordingCloudcore::*end)();
        const char* line;
    } cases[] = {
        {"canceled", &sdk::RecordingCloudcore::CancelFetch, "CloudcoreManager -> Fetch canceled."},
        {"failed", &sdk::RecordingCloudcore::FailFetch,
         "CloudcoreManager -> Fetch encountered an error."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a new launch, but the package and the log are shared with the case before.
        // The activation count and the log are therefore reset before the bootstrap starts.
        launch = devices.Start(&http, &package, "");
        package.activations = 0;
        devices.log.Clear();
        Initialised();
        (package.*c.end)();
        launch->Frame();
        EXPECT_EQ(devices.Lines(c.line), 1);
        EXPECT_EQ(devices.Lines("CloudcoreManager -> Fetch completed successfully!"), 0);
        EXPECT_EQ(package.activations, 0);
        EXPECT_EQ(Read(), kBuiltIn);
    }
}

TEST_F(RemoteSettingsTest, AServerValueThatIsNoWholeNumberAnswersTheBuiltInDefaultWithAWarning) {
    // A value is accepted as one optional sign followed by decimal digits, with nothing before or
    // after. "+-3" has two signs, " 45" a space, and 99999999999 is above 2147483647, the largest
    // 32-bit int, so all three give the built-in 40.
    const struct {
        std::string text;
        int expected;
        bool warned;
    } cases[] = {{"45", 45, false}, {"-7", -7, false},  {"+8", 8, false},
                 {"0", 0, false},   {"4.5", 40, true},  {"abc", 40, true},
                 {"", 40, true},    {" 45", 40, true},  {"45 ", 40, true},
                 {"+-3", 40, true}, {"0x10", 40, true}, {"99999999999", 40, true},
                 {"1e3", 40, true}, {"-", 40, true}};
    CloudcoreManager& manager = Initialised();
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        // Fetches again on the same manager, so each text replaces the value activated by the case
        // before it.
        manager.FetchDataAsync();
        package.CompleteFetch({{"GameplayTime", c.text}});
        launch->Frame();
        // Cleared after the activating frame, so the warnings counted below come from the getter
        // alone.
        devices.log.Clear();
        EXPECT_EQ(TagManager::GetGameplayTime(), c.expected);
        EXPECT_EQ(devices.log.Count(core::LogLevel::Warning), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_TRUE(devices.log.Contains("GameplayTime"));
        }
    }
}

}  // namespace
