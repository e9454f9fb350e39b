// The desktop's ad package: what is ready when, an ad drawn over the game with its
// countdown and close control, the headless ad that closes by itself, a rewarded video
// closed early, and an overlay that catches the game's taps and outlives a scene load.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/RecordingAudio.h"
#include "platform/core/Log.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"
#include "platform/sdk/LocalAdPackage.h"

namespace {

using sdk::AdKind;
using sdk::AdOverlay;
using sdk::LocalAdOptions;
using sdk::LocalAdPackage;

constexpr double kFrame = 1.0 / 60.0;

// Holds the game, its ad package and its sound for each test. Start builds the package first and
// then an engine that is given a plain pointer to it, Show collects what the callbacks report, and
// Wait and the tap helpers move game time on in frames of 1/60 second. Tests read the result from
// closes, gameTaps and the nodes of the overlay.
class LocalAds : public ::testing::Test {
  protected:
    // A game screen with one button over all of it.
    void Start(LocalAdOptions options) {
        core::Log::SetConsole(false);
        package = std::make_unique<LocalAdPackage>(options);
        engine::EngineConfig config;
        config.assetsFolder = std::string(ORDERUP_SOURCE_DIR) + "/assets";
        config.services.ads = package.get();
        config.services.audio = &sound;
        world = std::make_unique<engine::Engine>(config);
        // Both scenes get the same full-screen button, so a tap still has something to count after
        // scene 1 has replaced scene 0.
        for (int scene : {0, 1})
            world->RegisterScene(scene, [this](engine::Engine& e) {
                engine::Node& canvas = e.CreateNode("Canvas");
                canvas.AddComponent<engine::Canvas>();
                canvas.AddComponent<engine::RectTransform>();
                engine::Node& behind = canvas.AddChild("Behind");
                // Stretched over the whole canvas, the button takes a tap at any point unless
                // something drawn above it takes the tap first.
                behind.AddComponent<engine::RectTransform>().Stretch();
                behind.AddComponent<engine::Image>();
                behind.AddComponent<engine::Button>().AddListener([this] { ++gameTaps; });
            });
        world->LoadSceneNow(0);
    }

    // Shows an ad of that kind and keeps what its callback says.
    void Show(AdKind kind) {
        // An interstitial's callback carries no result, so a plain true is stored for it. Either
        // way closes grows by one entry per callback, which lets its size reveal a callback that
        // came twice or not at all.
        if (kind == AdKind::Interstitial)
            package->ShowInterstitial([this] { closes.push_back(true); });
        else
            package->ShowRewardedVideo([this](bool completed) { closes.push_back(completed); });
    }

    // Null when no ad is up or when the overlay has no node of that name. Callers that go on to
    // use the node assert on it first or have just checked that an ad is showing.
    engine::Node* OverlayNode(const std::string& name) {
        AdOverlay* overlay = package->Showing();
        return overlay ? overlay->node().FindDeep(name) : nullptr;
    }
    // The fallback text makes a failed comparison say that the ad was gone, where following the
    // null pointer would crash the test.
    std::string Countdown() {
        engine::Node* n = OverlayNode("AdCountdown");
        return n ? n->GetComponent<engine::Text>()->text : "(no overlay)";
    }
    // A finger on the middle of the screen, or on the centre of a node.
    void TapAt(engine::Vec2 point) {
        // Press and release at one point make a tap. The frame after them lets its effects, such
        // as an overlay going away, settle before the caller checks anything.
        world->Events().PointerDown(point);
        world->Events().PointerUp(point);
        world->Frame(kFrame);
    }
    void Tap(engine::Node& node) {
        engine::Rect r;
        // A failed assert here leaves only this helper, not the test that called it, so no tap is
        // made and the caller's next check fails as well.
        ASSERT_TRUE(engine::CanvasRectOf(node, engine::CanvasOf(node), r));
        TapAt(r.Center());
    }
    void Wait(double seconds) { world->Advance(seconds, kFrame); }

    audio::RecordingAudio sound;  // outlives the package and the world
    // Members are destroyed in reverse order, so the engine declared below goes before the package
    // it points to.
    std::unique_ptr<LocalAdPackage> package;
    std::unique_ptr<engine::Engine> world;
    std::vector<bool> closes;
    int gameTaps = 0;
};

TEST_F(LocalAds, AdsAreReadyAfterInitialiseAsTheSettingsSayAndNoneWhileOneIsUp) {
    struct Case {
        bool interstitial, rewarded;
    };
    // The case with both kinds switched off is left out because the body needs one kind it can
    // show.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string("interstitial ") + (c.interstitial ? "yes" : "no") +
                     ", rewarded " + (c.rewarded ? "yes" : "no"));
        // The options are, in order, interstitial on, rewarded on, the seconds an ad runs, and
        // whether it closes by itself.
        Start({c.interstitial, c.rewarded, 3, false});
        EXPECT_FALSE(package->IsInterstitialAvailable());
        EXPECT_FALSE(package->IsRewardedVideoAvailable());
        // Asking too early must neither show an ad nor run a callback; the count of closes at the
        // end of the case would give a stray callback away.
        Show(AdKind::Interstitial);
        Show(AdKind::Rewarded);
        EXPECT_EQ(package->Showing(), nullptr) << "shown before the package was initialised";

        package->Initialize();
        EXPECT_EQ(package->IsInterstitialAvailable(), c.interstitial);
        EXPECT_EQ(package->IsRewardedVideoAvailable(), c.rewarded);
        // Picks a kind that is on: with both on it is the interstitial, with only rewarded on it
        // is the video.
        Show(c.interstitial ? AdKind::Interstitial : AdKind::Rewarded);
        ASSERT_NE(package->Showing(), nullptr);
        // One ad on screen makes both kinds unavailable, even the kind that is not being shown.
        EXPECT_FALSE(package->IsInterstitialAvailable());
        EXPECT_FALSE(package->IsRewardedVideoAvailable());
        Show(AdKind::Rewarded);  // asked anyway: nothing more is shown

        Wait(3);
        package->Showing()->Close();
        world->Frame(kFrame);
        EXPECT_EQ(package->Showing(), nullptr);
        EXPECT_EQ(package->IsInterstitialAvailable(), c.interstitial) << "ready again once closed";
        // Four requests were made in this case, two before initialising and two after, and only
        // the one that was shown may answer.
        EXPECT_EQ(closes.size(), 1u);
        // Start does not empty closes, so each case clears it for the next one.
        closes.clear();
    }
}

TEST_F(LocalAds, HeadlessAnAdStaysUpForItsSecondsThenClosesItselfWhileTheGameStandsStill) {
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
        SCOPED_TRACE(kind == AdKind::Interstitial ? "interstitial" : "rewarded video");
        Start({true, true, 2.5, true});
        package->Initialize();
        Show(kind);
        // The game stands still behind the ad; the ad's own countdown runs.
        const double sceneTime = world->Time();
        EXPECT_TRUE(world->Paused());
        Wait(1);
        EXPECT_EQ(Countdown(), kind == AdKind::Interstitial ? "Close in 2" : "Reward in 2");
        Wait(1.5 - kFrame);
        ASSERT_NE(package->Showing(), nullptr);
        EXPECT_TRUE(closes.empty());
        world->Frame(kFrame);
        EXPECT_EQ(package->Showing(), nullptr);
        EXPECT_EQ(world->Time(), sceneTime);
        EXPECT_FALSE(world->Paused());
        // A rewarded video that closed by itself was watched to the end.
        EXPECT_EQ(closes, std::vector<bool>{true});
        Wait(1);
        EXPECT_EQ(closes.size(), 1u);
        closes.clear();
    }
}

TEST_F(LocalAds, AnInterstitialCanBeClosedOnlyOnceItHasRunAndThenWaitsForThePlayer) {
    Start({true, true, 3, false});
    package->Initialize();
    Show(AdKind::Interstitial);
    // After one frame about 2.98 seconds are left, shown as 3, so the countdown rounds up.
    world->Frame(kFrame);
    EXPECT_EQ(Countdown(), "Close in 3");
    // The close control exists from the start but is switched off. The same node is used for the
    // rest of the test, and only its active state changes.
    engine::Node* close = OverlayNode("AdClose");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->ActiveSelf());

    // About 2.02 seconds have now run, which leaves 0.98 and reads as 1.
    Wait(2);
    EXPECT_EQ(Countdown(), "Close in 1");
    Wait(1);
    EXPECT_EQ(Countdown(), "Tap \u2715 to go on");
    ASSERT_TRUE(close->ActiveSelf());
    Wait(10);
    ASSERT_NE(package->Showing(), nullptr) << "windowed, an ad waits for the player";
    Tap(*close);
    EXPECT_EQ(package->Showing(), nullptr);
    EXPECT_EQ(closes, std::vector<bool>{true});
}

// Escape closes an ad as its close control does, and only once there is one: until then the
// key, like a tap, goes to the overlay, never to a way out of the game's own under it.
TEST_F(LocalAds, EscapeClosesAnAdOnlyOnceItCanBeClosed) {
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
        SCOPED_TRACE(kind == AdKind::Interstitial ? "interstitial" : "rewarded video");
        Start({true, true, 3, false});
        world->Find("Behind")->AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Back;
        package->Initialize();
        Show(kind);
        Wait(1);
        world->Events().KeyPress(engine::Shortcut::Back);
        world->Frame(kFrame);
        EXPECT_EQ(gameTaps, 0) << "the key went through the ad to the game";
        if (kind == AdKind::Interstitial) {
            ASSERT_NE(package->Showing(), nullptr) << "closed before it could be";
            Wait(2);
            world->Events().KeyPress(engine::Shortcut::Back);
            world->Frame(kFrame);
        }
        EXPECT_EQ(package->Showing(), nullptr);
        // The rewarded video was left early: no reward.
        EXPECT_EQ(closes, std::vector<bool>{kind == AdKind::Interstitial});
        EXPECT_EQ(gameTaps, 0);
        closes.clear();
    }
}

TEST_F(LocalAds, ARewardedVideoEarnsItsRewardOnlyWhenWatchedToTheEnd) {
    struct Case {
        double closeAfter;
        const char* countdown;
        bool completed;
    };
    // With three seconds to run, 0.5 leaves 2.5 and reads 3, while 2.1 leaves 0.9 and reads 1.
    // Exactly 3 already counts as watched, and 8 shows that waiting longer does not lose the
    // reward.
    for (const Case c : {Case{0.5, "Reward in 3", false}, Case{2.1, "Reward in 1", false},
                         Case{3, "Reward earned!", true}, Case{8, "Reward earned!", true}}) {
        SCOPED_TRACE(c.closeAfter);
        Start({true, true, 3, false});
        package->Initialize();
        Show(AdKind::Rewarded);
        Wait(c.closeAfter);
        EXPECT_EQ(Countdown(), c.countdown);
        engine::Node* close = OverlayNode("AdClose");
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(close->ActiveInHierarchy()) << "a rewarded video can be closed at any time";
        Tap(*close);
        EXPECT_EQ(closes, std::vector<bool>{c.completed});
        closes.clear();
    }
}

TEST_F(LocalAds, TheOverlayCatchesTheGamesTapsAndOutlivesASceneLoad) {
    Start({true, true, 3, false});
    package->Initialize();
    // Proves first that this point hits the game's button, since otherwise the unchanged count
    // under the ad would mean nothing.
    TapAt({540, 300});
    EXPECT_EQ(gameTaps, 1);

    Show(AdKind::Rewarded);
    TapAt({540, 300});
    EXPECT_EQ(gameTaps, 1) << "a tap went through the ad to the game";

    // The game asks for an interstitial just before it loads its next screen.
    world->LoadScene(1);
    world->Frame(kFrame);
    EXPECT_EQ(world->ActiveSceneIndex(), 1);
    ASSERT_NE(package->Showing(), nullptr);
    // The ad's time runs on in the new scene, so the video still ends as watched to the end.
    Wait(3);
    Tap(*OverlayNode("AdClose"));
    EXPECT_EQ(closes, std::vector<bool>{true});
    // This tap lands on the button of scene 1, which adds to the same counter.
    TapAt({540, 300});
    EXPECT_EQ(gameTaps, 2);
}

// As on a phone, the game behind an ad is not heard; its music comes back when the ad
// goes, however it goes.
TEST_F(LocalAds, TheGamesSoundIsPausedWhileAnAdIsUpAndComesBackHoweverItGoes) {
    struct Case {
        const char* name;
        AdKind kind;
        bool runEnds;  // the game ends with the ad still up
    };
    for (const Case c : {Case{"interstitial closed", AdKind::Interstitial, false},
                         Case{"rewarded video closed", AdKind::Rewarded, false},
                         Case{"the game ends during the ad", AdKind::Rewarded, true}}) {
        SCOPED_TRACE(c.name);
        Start({true, true, 3, false});
        package->Initialize();
        sound.PlayMusic("musicStart", 0.8);
        Show(c.kind);
        ASSERT_NE(package->Showing(), nullptr);
        EXPECT_TRUE(sound.Paused());
        // Paused music reads as none, yet the track is remembered, because it must be back by name
        // once the ad has gone.
        EXPECT_EQ(sound.Music(), std::nullopt);
        Wait(3);
        // At three seconds the ad has run its time but still waits for the player, so the pause
        // has to last until the overlay itself goes.
        EXPECT_TRUE(sound.Paused()) << "sounding again before the ad went";
        if (c.runEnds) {
            // Destroying the engine takes the ad down with it while the package and the sound are
            // still alive, so the pause can still be lifted.
            world.reset();
        } else {
            Tap(*OverlayNode("AdClose"));
            EXPECT_EQ(closes.size(), 1u);
        }
        EXPECT_FALSE(sound.Paused());
        EXPECT_EQ(sound.Music(), "musicStart");
        closes.clear();
    }
}

}  // namespace
