// The rating prompt in the real game: the worked example of launches one to five with
// a reminder step of 1, the answers that end the asking, the star row, and a reminder
// step of 0 that asks at every won level of the second launch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFixture.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "services/RateGame.h"

namespace services_test {
namespace {

using game_test::GameRun;
using progress::PlayerPrefs;
using progress::PrefKeys;
using services::RateGame;

// Counts the captured lines that equal `text` exactly; the comparison's bool adds 0 or 1. An
// expected count of 1 therefore also rules out a line written twice since the log was last
// cleared.
int Lines(const core::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const core::LogLine& line : log.Lines()) n += line.text == text;
    return n;
}

// Plays level screen 2 to the end: the rating prompt is asked at the completing tap.
void WinALevel(GameRun& game) {
    game.Load(2);
    // The limit of 20 taps keeps a level that doesn't finish from hanging the test; the assertion
    // after the loop then reports it.
    for (int taps = 0; !game.LevelOver() && taps < 20; ++taps) {
        // The accepted ingredients are asked for again before each tap, because a tap can change
        // what the level takes next.
        const std::vector<std::string> next = game.Items().AcceptedIngredients();
        ASSERT_FALSE(next.empty());
        game.TapIngredient(next.front());
    }
    ASSERT_TRUE(game.LevelOver());
}

// Goes through RateGame::Instance at each call instead of keeping a pointer, so after a Relaunch
// it asks the instance that is current then.
bool WindowShown() {
    return RateGame::Instance->ratePanel->ActiveInHierarchy();
}

engine::Node& WindowButton(const std::string& name) {
    engine::Node* button = RateGame::Instance->node().FindDeep(name);
    if (!button) ADD_FAILURE() << "no " << name << " in the rating window";
    return *button;
}

// On a squat screen (a landscape window) too: the window's dim takes every tap and hides
// every bit of the level, and the completion card, paid for at 2.5 s as ever, opens only
// once the window is closed.
TEST(RatingWindow, CoversTheWholeScreenAndTheCardOpensOnlyOnceItIsClosed) {
    core::Log::SetConsole(false);
    progress_test::TempFolder data;
    GameRun game(data.Path(), {1280, 720, {0, 0, 1280, 720}});
    game.Relaunch();  // the second launch asks
    WinALevel(game);
    ASSERT_TRUE(WindowShown()) << "asked at the winning tap";

    engine::Node& window = RateGame::Instance->node();
    const engine::Canvas* canvas = window.canvas();
    ASSERT_TRUE(canvas);
    const engine::Vec2 size = canvas->Size(), screen = canvas->ScreenSize();
    ASSERT_GT(screen.x, size.x + 100) << "room beside the canvas";
    const float left = (size.x - screen.x) / 2, bottom = (size.y - screen.y) / 2;
    for (engine::Vec2 p : {engine::Vec2{left + 2, bottom + 2}, engine::Vec2{left + 2, size.y / 2},
                           engine::Vec2{left + screen.x - 2, bottom + screen.y - 2},
                           engine::Vec2{size.x / 2, size.y / 2}}) {
        engine::Node* hit = game.World().Events().HitTest(game.World(), p);
        ASSERT_TRUE(hit) << p.x << ", " << p.y;
        EXPECT_EQ(&hit->Root(), &window) << hit->name << " at " << p.x << ", " << p.y;
    }

    game.Wait(2.6);
    EXPECT_EQ(game.Coins(), 50.0f) << "paid when the celebration ends";
    EXPECT_FALSE(game.Ui().complete.panel->ActiveSelf()) << "not beneath the window";
    game.Wait(5);
    EXPECT_FALSE(game.Ui().complete.panel->ActiveSelf());
    game.Tap(WindowButton("RateLater"));
    EXPECT_FALSE(WindowShown());
    game.Wait(0.1);
    EXPECT_TRUE(game.Ui().complete.panel->ActiveSelf());
    EXPECT_EQ(game.Coins(), 50.0f) << "paid once";
    core::Log::SetConsole(true);
}

class RatingPrompt : public ::testing::Test {
  protected:
    RatingPrompt() { core::Log::SetConsole(false); }
    void WinALevel() { services_test::WinALevel(game); }
    // The fallback of -1 tells a key that was not written from a stored threshold of 0.
    int StoredThreshold() { return PlayerPrefs::GetInt(PrefKeys::kRemindRating, -1); }

    // The order of these members matters: the log is captured before the game starts, and the
    // folder must exist before the game is given its path. Destruction runs the other way, so the
    // game ends while both are still there.
    core::LogCapture log;
    progress_test::TempFolder data;
    GameRun game{data.Path()};
};

TEST_F(RatingPrompt, TheWorkedExampleAcrossLaunchesOneToFive) {
    struct Launch {
        int count;
        int thresholdRead;  // the stored threshold at the level's end
        bool opens;
    };
    for (const Launch launch : {Launch{1, 1, false}, Launch{2, 1, true}, Launch{3, 3, false},
                                Launch{4, 3, true}, Launch{5, 5, false}}) {
        SCOPED_TRACE("launch " + std::to_string(launch.count));
        if (launch.count > 1) game.Relaunch();
        ASSERT_EQ(PlayerPrefs::GetInt(PrefKeys::kGameOpenCounter), launch.count);
        log.Clear();
        WinALevel();
        EXPECT_EQ(Lines(log, "RateGame: Game open: " + std::to_string(launch.count) +
                                 ", remind rating: " + std::to_string(launch.thresholdRead) +
                                 ", is app rated: False"),
                  1);
        EXPECT_EQ(Lines(log, std::string("RateGame: RateGameIfEligible. eligible: ") +
                                 (launch.opens ? "True" : "False")),
                  1);
        EXPECT_EQ(WindowShown(), launch.opens);
        if (!launch.opens) continue;

        // Opening raised the threshold; the window holds the screen, the completion
        // panel waits for it, and Later raises the threshold again.
        EXPECT_EQ(StoredThreshold(), launch.thresholdRead + 1);
        game.Wait(3);
        EXPECT_FALSE(game.Ui().complete.panel->ActiveSelf());
        game.Tap(*game.Ui().complete.panel->FindDeep("LevelNext"));
        EXPECT_EQ(game.World().PendingSceneIndex(), -1) << "a tap went through the rating window";
        game.Tap(WindowButton("RateLater"));
        EXPECT_FALSE(WindowShown());
        EXPECT_TRUE(game.Ui().complete.panel->ActiveSelf());
        EXPECT_EQ(StoredThreshold(), launch.thresholdRead + 2);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::kIsAppRated), 0);

        // Not again in this launch: the threshold is now above the count.
        log.Clear();
        WinALevel();
        EXPECT_EQ(Lines(log, "RateGame: RateGameIfEligible. eligible: False"), 1);
        EXPECT_FALSE(WindowShown());
    }
}

TEST(RatingAnswers, NeverAndAcceptingWithAnyStarsEndTheAskingForGood) {
    core::Log::SetConsole(false);
    core::LogCapture log;
    struct Answer {
        const char* name;
        std::vector<std::string> taps;
        // Three stars and Never open no page, while four and five stars open the store page once.
        // The five-star row taps Star1 first to show that the last star chosen is the one that
        // counts.
        std::vector<std::string> urls;  // opened
    };
    const std::string page = "market://details?id=com.example.orderup";
    for (const Answer& answer :
         {Answer{"Never", {"RateNever"}, {}}, Answer{"three stars", {"Star3", "AcceptRating"}, {}},
          Answer{"four stars", {"Star4", "AcceptRating"}, {page}},
          Answer{"five stars", {"Star1", "Star5", "AcceptRating"}, {page}}}) {
        SCOPED_TRACE(answer.name);
        // Each answer gets a folder of its own, because the rated flag stored by one answer would
        // keep the window shut for the next.
        progress_test::TempFolder folder;
        GameRun run(folder.Path());
        // This makes it launch 2, the first one in which the window opens.
        run.Relaunch();
        log.Clear();
        WinALevel(run);
        ASSERT_TRUE(WindowShown());
        for (const std::string& name : answer.taps) run.Tap(WindowButton(name));

        // Never and Accept switch off the whole RateGame node, which goes further than Later:
        // after that answer the same window can be shown again.
        EXPECT_FALSE(RateGame::Instance->node().ActiveInHierarchy());
        EXPECT_EQ(run.Device().openedUrls, answer.urls);
        EXPECT_EQ(Lines(log, "RateGame: App url: " + page),
                  answer.name == std::string("Never") ? 0 : 1)
            << "the store address is logged whenever a rating is accepted";
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::kIsAppRated), 1);
        // The fallback of -1 proves that 0 was really written here and is not just the value of a
        // missing key.
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::kRemindRating, -1), 0);

        // The fourth launch would ask again, but the game counts as rated.
        run.Relaunch();
        // Launch 3 doesn't ask in any case, so it would prove nothing about the rated flag. Launch
        // 4 can ask, and with a threshold of 0 it is the flag that holds the window back.
        run.Relaunch();
        ASSERT_EQ(PlayerPrefs::GetInt(PrefKeys::kGameOpenCounter), 4);
        log.Clear();
        WinALevel(run);
        EXPECT_EQ(Lines(log, "RateGame: Game open: 4, remind rating: 0, is app rated: True"), 1);
        EXPECT_FALSE(WindowShown());
    }
}

TEST_F(RatingPrompt, TheStarsFillUpToTheChosenOneAndAcceptWaitsForAStar) {
    game.Relaunch();
    WinALevel();
    ASSERT_TRUE(WindowShown());
    RateGame& rate = *RateGame::Instance;
    ASSERT_EQ(rate.starButton.size(), 5u);
    // A star counts as filled when the first child of its node is active, so the lambda reads what
    // the player sees and not the stored rating.
    auto filled = [&rate] {
        std::vector<bool> stars;
        for (const auto& star : rate.starButton)
            stars.push_back(star->node().Child(0)->ActiveSelf());
        return stars;
    };
    EXPECT_EQ(filled(), std::vector<bool>(5, false));
    EXPECT_FALSE(rate.acceptButton->interactable);
    // Tapping goes through the real input path, so this checks that a button that is not
    // interactable ignores a finger, beyond the flag itself.
    game.Tap(WindowButton("AcceptRating"));
    EXPECT_TRUE(WindowShown()) << "accepted without a star";

    game.Tap(WindowButton("Star4"));
    EXPECT_EQ(filled(), (std::vector<bool>{true, true, true, true, false}));
    // Going from four stars to two must also empty stars 3 and 4, so a choice sets the whole row
    // instead of only adding to it.
    game.Tap(WindowButton("Star2"));
    EXPECT_EQ(filled(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(rate.ratedApp, 2);
    EXPECT_TRUE(rate.acceptButton->interactable);
    // A rating of 0 empties the row but doesn't disable the accept button again, so the button
    // keeps the state that Star2 gave it.
    rate.RateApplication(0);
    EXPECT_EQ(filled(), std::vector<bool>(5, false));
    EXPECT_TRUE(rate.acceptButton->interactable) << "no star chosen leaves accept as it was";
}

TEST_F(RatingPrompt, LaunchThreeIsNeverEligibleWhateverIsStored) {
    game.Relaunch();
    game.Relaunch();
    // The threshold is lowered to 0 after both relaunches, so that a stored value cannot be what
    // keeps the window shut at count 3.
    PlayerPrefs::SetInt(PrefKeys::kRemindRating, 0);
    WinALevel();
    // The log was not cleared before, so the count of 1 covers the whole test: one level won, one
    // refusal.
    EXPECT_EQ(Lines(log, "RateGame: RateGameIfEligible. eligible: False"), 1);
    EXPECT_FALSE(WindowShown());
}

TEST_F(RatingPrompt, AReminderStepOfZeroShowsTheWindowAtEveryWonLevelOfTheSecondLaunch) {
    game.Relaunch();
    // The step is set on the instance made by the Relaunch. Opening and Later then each add 0, so
    // the threshold doesn't climb past the launch count as it does with a step of 1.
    RateGame::Instance->remindRating = 0;
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        WinALevel();
        // Seen, not just reported: the window closed by Later is shown again.
        ASSERT_TRUE(WindowShown());
        game.Tap(WindowButton("RateLater"));
        EXPECT_FALSE(WindowShown());
    }
    // A result of 0 and not -1 shows that the threshold was written, though the step added nothing
    // to it.
    EXPECT_EQ(StoredThreshold(), 0);
}

}  // namespace
}  // namespace services_test
