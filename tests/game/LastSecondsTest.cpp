// The last five seconds of a level: the customer turns impatient, the seconds left show
// on the timer bar and the bar beats with the time-low sound's ticks.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/Customer.h"
#include "game/GameFixture.h"
#include "platform/engine/Widgets.h"
#include "services/Sounds.h"

namespace game_test {
namespace {

// Advances to `after` seconds past timer tick `tick` of a level loaded at the last frame.
void ToTick(GameRun& game, int tick, double& done, double after = 0) {
    game.Wait(0.1 * tick + after - done);
    done = 0.1 * tick + after;
}

TEST_F(GameTest, TheLastFiveSecondsShowAnImpatientCustomerAndTheSecondsLeft) {
    game.Load(2);
    game::UIManager& ui = game.Ui();
    engine::Node* label = ui.timer->Find("SecondsLeft");
    ASSERT_NE(label, nullptr);
    engine::Animator& face = *ui.customer->GetComponent<engine::Animator>();
    double done = 0;
    ToTick(game, 250, done);  // 5.1 s left: the time runs out at tick 301
    EXPECT_FALSE(label->ActiveSelf());
    EXPECT_EQ(face.GetInteger("Impatient"), 0);
    struct Step {
        int tick;
        const char* shown;
    };
    for (const Step& s : {Step{251, "5"}, Step{260, "5"}, Step{261, "4"}, Step{271, "3"},
                          Step{281, "2"}, Step{291, "1"}, Step{300, "1"}}) {
        ToTick(game, s.tick, done);
        EXPECT_TRUE(label->ActiveInHierarchy()) << "tick " << s.tick;
        EXPECT_EQ(label->GetComponent<engine::Text>()->text, s.shown) << "tick " << s.tick;
        EXPECT_EQ(face.GetInteger("Impatient"), 1) << "tick " << s.tick;
    }
    // The face shown is the impatient one of this level's customer.
    const std::string shown = ui.customer->GetComponent<engine::Image>()->sprite.resourcePath;
    EXPECT_NE(shown.find(std::string("-") + game::Customer::kImpatient), std::string::npos)
        << shown;
    ToTick(game, 301, done);
    EXPECT_TRUE(game.LevelOver());
    game.Wait(0.1);
    EXPECT_NE(ui.customer->GetComponent<engine::Image>()->sprite.resourcePath.find(
                  std::string("-") + game::Customer::kSad),
              std::string::npos)
        << "the time is up: sad, no longer impatient";
}

TEST_F(GameTest, TheTimerBarBeatsWithEachSecondOfTheTimeLowSound) {
    game.Load(2);
    engine::Node& bar = *game.Ui().timer;
    std::vector<int> beats;
    double done = 0;
    for (int tick = 240; tick <= 300; ++tick) {
        ToTick(game, tick, done, 0.07);
        if (bar.LocalScale().x > 1.05f) beats.push_back(tick);
    }
    EXPECT_EQ(beats, (std::vector<int>{251, 261, 271, 281, 291}));
    const std::vector<std::string>& heard = game.Audio().effects;
    EXPECT_NE(std::find(heard.begin(), heard.end(), services::Sounds::kTimeLow), heard.end());
}

}  // namespace
}  // namespace game_test
