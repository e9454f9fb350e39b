// Moving between scenes from the result cards and the start screen: which ways show an
// interstitial first, and the rewarded video that pays and moves on either way.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/GameFixture.h"

namespace game_test {
namespace {

const std::vector<std::string> kLevel3 = {"bun bottom", "patty",        "cheese", "tomato",
                                          "bun top",    "drink yellow", "fries"};

class NavigationTest : public GameTest {
  protected:
    void SetUp() override {
        game.Wait(1);  // the ad facade brings its network up a second after the start
        ASSERT_EQ(game.ads.initializeCalls, 1);
    }
    // A scene's start reads the save file back, so the rotation is set once it runs.
    void SetRotation(int nextLevelIndex) {
        wallet().levelsToLoad = {1, 2, 3};
        wallet().nextLevelIndex = nextLevelIndex;
    }
    progress::SaveLevel& wallet() { return *progress::SaveLevel::Instance; }

    // Plays level screen 3 to its completion card and returns the balance there.
    float WinLevel3(int nextLevelIndex) {
        game.Load(3);
        SetRotation(nextLevelIndex);
        for (const std::string& name : kLevel3) game.TapIngredient(name);
        game.Wait(2.9);  // the card opens 2.5 s after the last tap and takes taps 0.3 s later
        EXPECT_TRUE(game.Ui().complete.panel->ActiveSelf());
        return game.Coins();
    }
};

TEST_F(NavigationTest, InterstitialsComeFirstOnlyOnTheWaysThatAskForThemAndNeverHoldTheLoad) {
    struct Case {
        const char* name;
        std::function<void(game::UIManager&)> go;
        bool interstitial;
        int scene;
    };
    const Case cases[] = {
        {"Level0", [](game::UIManager& ui) { ui.Level0(); }, true, 0},
        {"Level1", [](game::UIManager& ui) { ui.Level1(); }, false, 1},
        {"LevelLast", [](game::UIManager& ui) { ui.LevelLast(); }, false, 8},
        {"LevelRestart", [](game::UIManager& ui) { ui.LevelRestart(); }, true, 2},
        {"LevelNext", [](game::UIManager& ui) { ui.LevelNext(); }, true, 3},
        {"LevelNextStart", [](game::UIManager& ui) { ui.LevelNextStart(); }, false, 3},
    };
    for (bool loaded : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (loaded ? "" : ", no interstitial ready"));
            game.ads.interstitialLoaded = loaded;
            game.Load(2);
            SetRotation(1);  // the next entry is scene 3
            game.ads.CloseInterstitial();
            game.ads.interstitialsShown = 0;
            c.go(game.Ui());
            game.Wait(0.1);
            EXPECT_EQ(game.ads.interstitialsShown, c.interstitial && loaded ? 1 : 0);
            EXPECT_EQ(game.World().ActiveSceneIndex(), c.scene);
        }
    }
}

TEST_F(NavigationTest, TheRewardedVideoPaysFifteenNetOnALevelScreenAndMovesOnEitherWay) {
    struct Case {
        bool completed;
        float gain;
    };
    for (const Case c : {Case{true, 15}, Case{false, 0}}) {
        SCOPED_TRACE(c.completed ? "watched to the end" : "closed early");
        const float before = WinLevel3(2);  // the video's move wraps to the first entry
        game.ads.rewardedShown = 0;
        game.Tap(*game.Ui().complete.panel->FindDeep("ShowVideoAd"));
        ASSERT_EQ(game.ads.rewardedShown, 1);
        EXPECT_EQ(game.World().ActiveSceneIndex(), 3) << "nothing moves while the video plays";
        game.ads.FinishRewarded(c.completed);
        game.Wait(0.1);
        EXPECT_FLOAT_EQ(game.Coins(), before + c.gain);
        EXPECT_EQ(game.World().ActiveSceneIndex(), 1);
        EXPECT_EQ(wallet().nextLevelIndex, 0);
    }
}

TEST_F(NavigationTest, TheVideoOnTheFailedCardClosesItAndOnTheStartScreenPaysThirty) {
    game.Load(2);
    SetRotation(0);
    const float before = game.Coins();
    game.Ui().levelFailedPanel->SetActive(true);
    game.Ui().ShowVideoAd();
    game.ads.FinishRewarded(true);
    EXPECT_FALSE(game.Ui().levelFailedPanel->ActiveSelf());
    game.Wait(0.1);
    EXPECT_FLOAT_EQ(game.Coins(), before + 15);
    EXPECT_EQ(game.World().ActiveSceneIndex(), 2);

    game.Load(0);
    SetRotation(1);
    const float atStart = game.Coins();
    game.Ui().RewaredVideoClosed(true);
    game.Wait(0.1);
    EXPECT_FLOAT_EQ(game.Coins(), atStart + 30) << "no fee is taken back on the start screen";
    EXPECT_EQ(game.World().ActiveSceneIndex(), 3);
}

TEST_F(NavigationTest, WithoutAReadyVideoTheButtonDoesNothing) {
    const float before = WinLevel3(0);
    game.ads.rewardedLoaded = false;
    game.Tap(*game.Ui().complete.panel->FindDeep("ShowVideoAd"));
    game.Wait(1);
    EXPECT_EQ(game.ads.rewardedShown + game.ads.interstitialsShown, 0);
    EXPECT_FLOAT_EQ(game.Coins(), before);
    EXPECT_EQ(game.World().ActiveSceneIndex(), 3);
    EXPECT_TRUE(game.Ui().complete.panel->ActiveSelf());
}

// An ad covers the level as on a phone, where it stops the game: the level's clock,
// its waits and its tweens stand still until the ad closes, and play goes on from there.
TEST_F(NavigationTest, TheLevelStandsStillWhileAnAdIsUp) {
    game.Load(2);
    game.Tap(*game.Ui().top.restartPanel->FindDeep("LevelRestart"));
    game.Wait(0.05);
    ASSERT_TRUE(game.ads.ShowingInterstitial());
    ASSERT_EQ(game.World().ActiveSceneIndex(), 2) << "the level starts again behind the ad";
    game::UIManager& ui = game.Ui();
    const double time = game.World().Time();
    game.Wait(31);  // longer than the level
    EXPECT_FALSE(game.LevelOver()) << "time ran out under the ad";
    EXPECT_FLOAT_EQ(ui.timerImage->FillAmount(), 1.0f);
    EXPECT_EQ(game.World().Time(), time);

    game.ads.CloseInterstitial();
    game.Wait(1);
    EXPECT_NEAR(ui.timerImage->FillAmount(), 1.0f - 10 * 0.00333f, 1e-4) << "ten ticks";
    game.Wait(28.9);
    EXPECT_FALSE(game.LevelOver()) << "the whole 30 s are left after the ad";
    game.Wait(0.3);
    EXPECT_TRUE(game.LevelOver());

    // A rewarded video on the failed card: the card's pulse waits for it too.
    engine::Node& pulse = *ui.levelFailedPanel->Child(2);
    game.Wait(0.3);
    game.Tap(*ui.levelFailedPanel->FindDeep("ShowVideoAd"));
    ASSERT_TRUE(game.ads.ShowingRewarded());
    const engine::Vec3 scale = pulse.LocalScale();
    game.Wait(0.5);
    EXPECT_EQ(pulse.LocalScale(), scale);
    game.ads.FinishRewarded(false);
}

// A double click whose two clicks reach the game in one frame: the first leaves the
// screen, the second no longer acts on it.
TEST_F(NavigationTest, TwoClicksInOneFrameLeaveOnceFromPlayAndFromNextOrder) {
    auto doubleClick = [this](engine::Node& button) {
        engine::Rect r;
        ASSERT_TRUE(engine::CanvasRectOf(button, engine::CanvasOf(button), r));
        engine::EventSystem& input = game.World().Events();
        for (int i = 0; i < 2; ++i) {
            input.PointerDown(r.Center());
            input.PointerUp(r.Center());
        }
        game.Wait(0.1);
    };
    auto requests = [](const core::LogCapture& log) {
        int n = 0;
        for (const core::LogLine& line : log.Lines())
            n += line.text == "MobileAdsManager -> ShowInterstitial." ? 1 : 0;
        return n;
    };

    SetRotation(0);
    doubleClick(*game.World().Find("LevelNextStart"));
    EXPECT_EQ(game.World().ActiveSceneIndex(), 2) << "PLAY opens the next level, not the one after";
    EXPECT_EQ(wallet().nextLevelIndex, 1);

    WinLevel3(0);
    game.ads.interstitialLoaded = false;
    core::LogCapture log;
    doubleClick(*game.Ui().complete.panel->FindDeep("LevelNext"));
    EXPECT_EQ(game.World().ActiveSceneIndex(), 2) << "no level is skipped";
    EXPECT_EQ(wallet().nextLevelIndex, 1);
    EXPECT_EQ(requests(log), 1);
}

}  // namespace
}  // namespace game_test
