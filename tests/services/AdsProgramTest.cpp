// Ads in the real program, headless: availability from the settings and the command
// line, an ad that closes itself once it has run, and the secondary network's notices
// sent by the script's message command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppTestSupport.h"

namespace services_test {
namespace {

using app_test::ReadFile;
using app_test::RunOrderup;
using app_test::TempDir;

int Occurrences(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

TEST(AdsInTheProgram, AvailabilityFollowsTheCommandLineOverTheSettings) {
    struct Case {
        const char* name;
        const char* settings;
        std::vector<std::string> flags;
        bool videoShown;
    };
    const std::string script =
        "wait 1.1\n"
        "message MobileAdsManager ShowRewardedVideo\n"
        "wait 1.2\n"
        "message MobileAdsManager PrepareRewardForALTReawardedAd 25\n"
        "message MobileAdsManager GiveRewardForALTReawardedAd Some Network\n"
        "quit\n";
    // Each ad runs one second, then closes by itself.
    const char* on = R"({"ads": {"closeAfterSeconds": 1}})";
    const char* off = R"({"ads": {"rewarded": false, "closeAfterSeconds": 1}})";
    for (const Case& c :
         {Case{"the defaults", on, {}, true},
          Case{"switched off on the command line", on, {"--ads-rewarded", "no"}, false},
          Case{"off in the settings", off, {}, false},
          Case{"the command line wins", off, {"--ads-rewarded", "yes"}, true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string settings = c.settings;
        std::vector<std::string> args{"--headless",
                                      "--data-dir",
                                      dir.File("data"),
                                      "--settings",
                                      dir.Write("settings.json", settings),
                                      "--script",
                                      dir.Write("script.txt", script)};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const app_test::RunResult r = RunOrderup(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string log = ReadFile(dir.File("data/orderup.log"));
        EXPECT_EQ(Occurrences(log, "MobileAdsManager -> InitializeAds."), 1);
        EXPECT_EQ(Occurrences(log, "MobileAdsManager -> ShowRewardedVideo"), 1);
        EXPECT_EQ(Occurrences(log, "AdPackage -> rewarded video closed, watched to the end"),
                  c.videoShown ? 1 : 0);
        EXPECT_EQ(
            Occurrences(
                log,
                "MobileAdsManager -> GiveRewardForReawardedAd -> rewardPending: True, advertiser: "
                "Some Network"),
            1);
        // Watched, the video paid its request; the give notice then finds none pending and
        // reaches the default completion. Not shown, the request waited for the notice.
        EXPECT_EQ(Occurrences(log, "MobileAdsManager: RewardedVideoShowComplete True"),
                  c.videoShown ? 2 : 1);
    }
}

}  // namespace
}  // namespace services_test
