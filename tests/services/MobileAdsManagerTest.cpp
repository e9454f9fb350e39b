// The ad facade over a scripted ad package: its start, the block flag, rewarded
// requests with and without a video, the default completion, the secondary network's
// notices, and that a request pays at most once whoever reports first.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ServiceWorld.h"
#include "progress/PrefKeys.h"
#include "services/CloudcoreManager.h"
#include "services/MobileAdsManager.h"
#include "services/TagManager.h"

namespace services_test {
namespace {

using services::MobileAdsManager;

// The bootstrap beside the facade: until the test brings its package up, the remote
// settings answer their defaults (the rewarded-interstitial switch off).
void MakeFacade(engine::Engine& e) {
    // The scene builder makes both nodes, so going back to scene 0 makes a second facade beside
    // the one that is already running.
    e.CreateNode("CloudcoreManager").AddComponent<services::CloudcoreManager>();
    e.CreateNode("MobileAdsManager").AddComponent<MobileAdsManager>();
}

// Looks at root nodes alone, and leaves out a node that is marked destroyed but still listed, so a
// copy that has given way is not counted. The comparison yields a bool, which adds 0 or 1 for each
// root.
int NodesNamed(engine::Engine& e, const std::string& name) {
    int n = 0;
    e.ForEachRoot([&](engine::Node& root) { n += root.name == name && !root.IsDestroyed(); });
    return n;
}

TEST(AdFacadeStart, InitialisesThePackageOnceASecondAfterItIsCreated) {
    ServiceWorld run(MakeFacade);
    MobileAdsManager* first = MobileAdsManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    // Fifty-nine frames fall one short of the delay and the sixtieth completes it, so a start that
    // comes a frame early or a frame late fails here.
    run.Wait(59 * kFrame);
    EXPECT_EQ(run.ads.initializeCalls, 0);
    run.Wait(kFrame);
    EXPECT_EQ(run.ads.initializeCalls, 1);
    EXPECT_EQ(CountLines(run.log, "MobileAdsManager -> InitializeAds."), 1);

    // Back on the first screen: its copy gives way, and the package is not started again.
    run.Load(1);
    run.Load(0);
    // Two seconds are longer than the one-second delay, so a start scheduled by the second copy
    // would have shown up in the count by now.
    run.Wait(2);
    EXPECT_EQ(MobileAdsManager::Instance.Get(), first);
    EXPECT_EQ(NodesNamed(*run.world, "MobileAdsManager"), 1);
    EXPECT_EQ(run.ads.initializeCalls, 1);
}

// Each test begins with the package already started exactly once, because SetUp waits out the
// start delay. The assertion there is fatal, so if the start fails the test body is skipped
// instead of failing in confusing ways.
class AdFacade : public ::testing::Test {
  protected:
    void SetUp() override {
        run.Wait(1);
        ASSERT_EQ(run.ads.initializeCalls, 1);
    }
    MobileAdsManager& Ads() { return *MobileAdsManager::Instance; }
    // Delivers a notice by method name, the way the secondary network's reports reach the facade
    // in these tests. The compiler cannot check a name given as a string, so the result of
    // SendMessage must be true and a failure names the method.
    void Notice(const std::string& method, const std::string& text) {
        EXPECT_TRUE(Ads().node().SendMessage(method, text)) << method;
    }

    ServiceWorld run{MakeFacade};
    Payments paid;
};

TEST_F(AdFacade, AdsBlockedOneKeepsEveryInterstitialAwayButNotTheRewardedVideos) {
    struct Case {
        std::optional<int> adsBlocked;
        bool interstitials;
    };
    // The absent case has to come first: the preferences last through the loop and nothing removes
    // the key once it is written. The value 2 shows that the flag blocks at exactly 1, not at just
    // any value other than zero.
    for (const Case c : {Case{std::nullopt, true}, Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.adsBlocked ? std::to_string(*c.adsBlocked) : "absent");
        if (c.adsBlocked) run.prefs.SetInt(progress::PrefKeys::kAdsBlocked, *c.adsBlocked);
        // All four cases share one world, so the counters and the log start afresh each time.
        run.ads.interstitialsShown = run.ads.rewardedShown = 0;
        run.log.Clear();

        EXPECT_EQ(Ads().IsInterstitialAdAvialable(), c.interstitials);
        Ads().ShowInterstitial();
        // The request is logged even when the flag blocks it, so this line counts calls while
        // interstitialsShown counts what was really displayed.
        EXPECT_EQ(CountLines(run.log, "MobileAdsManager -> ShowInterstitial."), 1);
        EXPECT_EQ(run.ads.interstitialsShown, c.interstitials ? 1 : 0);
        // With the flag at 1 there is no interstitial to close, and the closing line must then be
        // missing.
        run.ads.CloseInterstitial();
        EXPECT_EQ(CountLines(run.log, "MobileAdsManager -> InterstitialAdClosed."),
                  c.interstitials ? 1 : 0);

        EXPECT_TRUE(Ads().IsRewardedAdAvialable());
        Ads().ShowRewardedVideo(paid.Callback());
        EXPECT_EQ(run.ads.rewardedShown, 1);
        run.ads.FinishRewarded(true);
    }
    // The recorder is not reset between cases, so the four entries are one payment per case, the
    // blocked one included.
    EXPECT_EQ(paid.received, std::vector<bool>(4, true));
}

TEST_F(AdFacade, WithoutAVideoOrASubstituteNothingIsShownAndTheCallbackWaits) {
    // The remote switch is still at its default, off, so no interstitial may stand in for the
    // missing video.
    run.ads.rewardedLoaded = false;
    EXPECT_FALSE(Ads().IsRewardedAdAvialable());
    Ads().ShowRewardedVideo(paid.Callback());
    // Five seconds give a delayed show or a late answer time to appear before both are ruled out.
    run.Wait(5);
    EXPECT_EQ(run.ads.rewardedShown + run.ads.interstitialsShown, 0);
    EXPECT_TRUE(paid.received.empty());
    EXPECT_TRUE(static_cast<bool>(Ads().OnRewardedVideoCompleted));

    // The stored callback is what a later give notice pays.
    Notice("PrepareRewardForALTReawardedAd", "25");
    Notice("GiveRewardForALTReawardedAd", "Network");
    EXPECT_EQ(paid.received, std::vector<bool>{true});
}

TEST_F(AdFacade, AnEmptyCallbackTakesTheDefaultCompletion) {
    struct Case {
        bool withEmptyCallback;
        bool completed;
        const char* line;
    };
    // The first two cases pass an empty callback and the third leaves the argument out. Both
    // routes must end in the same default completion, which logs the outcome it was given as True
    // or False.
    for (const Case c : {Case{true, true, "MobileAdsManager: RewardedVideoShowComplete True"},
                         Case{true, false, "MobileAdsManager: RewardedVideoShowComplete False"},
                         Case{false, true, "MobileAdsManager: RewardedVideoShowComplete True"}}) {
        SCOPED_TRACE(c.line);
        run.log.Clear();
        if (c.withEmptyCallback)
            Ads().ShowRewardedVideo(nullptr);
        else
            Ads().ShowRewardedVideo();
        EXPECT_EQ(CountLines(run.log, "MobileAdsManager -> ShowRewardedVideo"), 1);
        run.ads.FinishRewarded(c.completed);
        EXPECT_EQ(CountLines(run.log, c.line), 1);
        // The default completion is used up like a real callback, so nothing stays pending for a
        // later notice to find.
        EXPECT_FALSE(static_cast<bool>(Ads().OnRewardedVideoCompleted));
    }
}

TEST_F(AdFacade, PrepareThenGivePaysThePendingCallbackOnceThenTheDefaultGetsFalse) {
    run.ads.rewardedLoaded = false;
    Ads().ShowRewardedVideo(paid.Callback());

    Notice("PrepareRewardForALTReawardedAd", "25");
    // Prepare only raises the flag and logs the amount. The payment itself waits for the give
    // notice.
    EXPECT_TRUE(Ads().ALTRewardPending);
    EXPECT_EQ(CountLines(run.log,
                         "MobileAdsManager -> PrepareRewardForALTReawardedAd -> reward amount: 25"),
              1);
    Notice("GiveRewardForALTReawardedAd", "Some Network");
    // The line says True although the flag is down once the notice is handled, so it reports the
    // state the notice found, not the one it leaves.
    EXPECT_EQ(CountLines(run.log,
                         "MobileAdsManager -> GiveRewardForReawardedAd -> rewardPending: True, "
                         "advertiser: Some Network"),
              1);
    EXPECT_EQ(paid.received, std::vector<bool>{true});
    EXPECT_FALSE(Ads().ALTRewardPending);
    EXPECT_FALSE(static_cast<bool>(Ads().OnRewardedVideoCompleted));

    // A give notice without a prepare notice before it.
    Notice("GiveRewardForALTReawardedAd", "Some Network");
    EXPECT_EQ(CountLines(run.log,
                         "MobileAdsManager -> GiveRewardForReawardedAd -> rewardPending: False, "
                         "advertiser: Some Network"),
              1);
    // The paid callback is gone by now, so this notice falls to the default completion, which gets
    // False because nothing was prepared. The recorder below therefore still holds its single
    // entry.
    EXPECT_EQ(CountLines(run.log, "MobileAdsManager: RewardedVideoShowComplete False"), 1);
    EXPECT_EQ(paid.received, std::vector<bool>{true});
}

TEST_F(AdFacade, ARewardedRequestPaysAtMostOnceWhoeverReportsFirst) {
    // The full pair of notices, which answers a pending request with true. The blocks below differ
    // in when it arrives relative to the package's own report.
    auto giveNotice = [this] {
        Notice("PrepareRewardForALTReawardedAd", "10");
        Notice("GiveRewardForALTReawardedAd", "Network");
    };
    {
        SCOPED_TRACE("the package, then a give notice");
        Payments once;
        Ads().ShowRewardedVideo(once.Callback());
        run.ads.FinishRewarded(true);
        EXPECT_FALSE(static_cast<bool>(Ads().OnRewardedVideoCompleted))
            << "still pending after it was paid";
        giveNotice();
        EXPECT_EQ(once.received, std::vector<bool>{true});
    }
    {
        SCOPED_TRACE("a give notice while the video plays, then the package");
        Payments once;
        Ads().ShowRewardedVideo(once.Callback());
        giveNotice();
        // The package reports false on purpose: if this late answer still reached the callback,
        // the recorder would hold true and then false instead of one true.
        run.ads.FinishRewarded(false);
        EXPECT_EQ(once.received, std::vector<bool>{true});
    }
    {
        // A give notice without a prepare notice pays nothing: it must not use up the
        // request, or the video watched to the end would never pay.
        SCOPED_TRACE("a stray give notice while the video plays, then the package");
        Payments once;
        Ads().ShowRewardedVideo(once.Callback());
        Notice("GiveRewardForALTReawardedAd", "Network");
        run.ads.FinishRewarded(true);
        // The callback hears both answers. The false from the stray notice leaves the request
        // pending, so the true that follows still arrives; paying at most once refers to the true
        // answers.
        EXPECT_EQ(once.received, (std::vector<bool>{false, true}));
    }
    {
        SCOPED_TRACE("a newer request is the one a give notice pays");
        Payments older, newer;
        Ads().ShowRewardedVideo(older.Callback());
        run.ads.FinishRewarded(true);
        // With no video loaded the newer request shows nothing, so the give notice alone can
        // answer it. The older one was settled before and must not be paid again.
        run.ads.rewardedLoaded = false;
        Ads().ShowRewardedVideo(newer.Callback());
        giveNotice();
        EXPECT_EQ(older.received, std::vector<bool>{true});
        EXPECT_EQ(newer.received, std::vector<bool>{true});
    }
}

TEST_F(AdFacade, TheSecondaryNetworksCloseNoticeActsAsAnInterstitialClose) {
    Notice("ALTInterstitialAdClosed", "closed by the user");
    const std::vector<core::LogLine> lines = run.log.Lines();
    // The two lines are read from the end of the log. With fewer than two the unsigned index
    // size() - 2 would wrap round, so this check has to be fatal.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text,
              "MobileAdsManager -> ALTInterstitialAdClosed -> msg: closed by the user");
    EXPECT_EQ(lines.back().text, "MobileAdsManager -> InterstitialAdClosed.");
    EXPECT_TRUE(paid.received.empty());
}

TEST(AdFacadeWithRemoteSwitch, AnInterstitialStandsInForAMissingRewardedVideoOnlyWhenAllowed) {
    struct Case {
        const char* name;
        bool switchOn, rewardedReady, interstitialReady;
        int adsBlocked;
        int interstitials, rewarded;  // shown
    };
    for (const Case c : {Case{"the substitute", true, false, true, 0, 1, 0},
                         Case{"a rewarded video comes first", true, true, true, 0, 0, 1},
                         Case{"the switch is off", false, false, true, 0, 0, 0},
                         Case{"no interstitial either", true, false, false, 0, 0, 0},
                         Case{"interstitials are blocked", true, false, true, 1, 0, 0}}) {
        SCOPED_TRACE(c.name);
        ServiceWorld run(MakeFacade);
        run.prefs.SetInt(progress::PrefKeys::kAdsBlocked, c.adsBlocked);
        run.ads.rewardedLoaded = c.rewardedReady;
        run.ads.interstitialLoaded = c.interstitialReady;
        // The bootstrap brings the remote settings up, and the server sets the switch.
        run.cloudcore.FinishDependencyCheck(sdk::DependencyStatus::Available);
        run.Wait(kFrame);
        run.cloudcore.CompleteFetch({{"rewardedInterstitialActive", c.switchOn ? "1" : "0"}});
        // The facade's own start delay of one second has run out by the end of this wait too, so
        // the package is started before the request below.
        run.Wait(1);
        // If the fetched value had not arrived, the rows would run with the wrong switch and some
        // would pass for the wrong reason.
        ASSERT_EQ(services::TagManager::GetRewardedInterstitialActiveStatus(), c.switchOn);
        MobileAdsManager& ads = *MobileAdsManager::Instance;
        Payments paid;

        ads.ShowRewardedVideo(paid.Callback());
        EXPECT_EQ(run.ads.interstitialsShown, c.interstitials);
        EXPECT_EQ(run.ads.rewardedShown, c.rewarded);
        // The flag marks the interstitial on screen as one whose close owes a reward, so it is up
        // only in the substitute row.
        EXPECT_EQ(ads.GiveRewardOnInterstitialAd, c.interstitials == 1);
        // However briefly the stand-in was watched, its close pays in full.
        run.ads.CloseInterstitial();
        // Both kinds are finished in every row, and the one that was not shown must add no answer.
        // The substitute row expects 1 + 0 = 1 payment, the row with the switch off 0 + 0, an
        // empty list.
        run.ads.FinishRewarded(true);
        EXPECT_EQ(paid.received,
                  std::vector<bool>(static_cast<size_t>(c.interstitials + c.rewarded), true));
        EXPECT_EQ(
            CountLines(run.log,
                       "MobileAdsManager -> InterstitialAdClosed -> Giving Reward on Interstitial"),
            c.interstitials);
        EXPECT_FALSE(ads.GiveRewardOnInterstitialAd);
    }
}

}  // namespace
}  // namespace services_test
