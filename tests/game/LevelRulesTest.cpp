// The level's rules without a scene: the order and its taps, the level clock, the reward
// and the stars.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/LevelClock.h"
#include "game/LevelRules.h"
#include "game/Order.h"

namespace game_test {
namespace {

using game::LevelClock;
using game::LevelRules;
using game::Order;
using Answer = Order::Answer;

// A tap has to follow this sequence, so after "bun bottom" only "patty" counts as the next part.
// The placed counts below run from 0 to 4 because of these four entries; adding or removing a part
// changes the expected numbers throughout the order tests.
const std::vector<std::string> kBurger = {"bun bottom", "patty", "cheese", "bun top"};

// Each call builds a new order with nothing placed and no mistakes, so no state passes from one
// test or case to another. Only the side items vary.
Order Burger(std::vector<std::string> sides = {}) {
    return Order(kBurger, std::move(sides));
}

struct Tap {
    const char* button;
    Answer answer;
    // Side items are not counted here: placing "drink yellow" first leaves this at 0.
    int placed;  // parts placed after the tap
};

struct TapCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> sides;
    std::vector<Tap> taps;
    bool complete;  // after the last tap
    // The total over all taps. A mistake takes the placed parts back to 0 but never lowers this
    // count, so an order can end complete with 2 mistakes.
    int mistakes;
};

class OrderTaps : public ::testing::TestWithParam<TapCase> {};

// Replays one case tap by tap on a single order, checking the answer and the part count after each
// tap, since a later answer depends on what the earlier taps left behind.
TEST_P(OrderTaps, AnswerEachTapAsTheLevelScreenDoes) {
    const TapCase& c = GetParam();
    Order order = Burger(c.sides);
    for (size_t i = 0; i < c.taps.size(); ++i) {
        const Tap& tap = c.taps[i];
        SCOPED_TRACE("tap " + std::to_string(i) + " on " + tap.button);
        // Only the last tap of a case may complete the order; a case that completes sooner stops
        // here instead of tapping on a finished order.
        ASSERT_FALSE(order.Complete());
        EXPECT_EQ(order.Accept(tap.button).answer, tap.answer);
        EXPECT_EQ(order.PartsPlaced(), tap.placed);
    }
    EXPECT_EQ(order.Complete(), c.complete);
    EXPECT_EQ(order.Mistakes(), c.mistakes);
}

// The cases differ in what a wrong tap meets. While the main item is unfinished it costs a mistake
// and all parts: after "bun bottom" and "patty", "lettuce" drops the count from 2 to 0, and
// "patty" is then wrong again because "bun bottom" is expected. Sides survive this, and tapping
// one already placed is ignored. Once all four parts are in, a wrong tap changes nothing, even
// with a side still missing.
INSTANTIATE_TEST_SUITE_P(Order, OrderTaps,
                         ::testing::Values(TapCase{"PartsInOrderCompleteAPlainOrder",
                                                   {},
                                                   {{"bun bottom", Answer::Placed, 1},
                                                    {"patty", Answer::Placed, 2},
                                                    {"cheese", Answer::Placed, 3},
                                                    {"bun top", Answer::Placed, 4}},
                                                   true,
                                                   0},
                                           TapCase{"AMistakeStartsTheMainItemAgainAndKeepsTheSides",
                                                   {"drink yellow"},
                                                   {{"drink yellow", Answer::SidePlaced, 0},
                                                    {"bun bottom", Answer::Placed, 1},
                                                    {"patty", Answer::Placed, 2},
                                                    {"lettuce", Answer::Mistake, 0},
                                                    {"patty", Answer::Mistake, 0},
                                                    {"bun bottom", Answer::Placed, 1},
                                                    {"drink yellow", Answer::Ignored, 1},
                                                    {"patty", Answer::Placed, 2},
                                                    {"cheese", Answer::Placed, 3},
                                                    {"bun top", Answer::Placed, 4}},
                                                   true,
                                                   2},
                                           TapCase{"OnceTheMainItemIsDoneWrongTapsDoNothing",
                                                   {"drink yellow"},
                                                   {{"bun bottom", Answer::Placed, 1},
                                                    {"patty", Answer::Placed, 2},
                                                    {"cheese", Answer::Placed, 3},
                                                    {"bun top", Answer::Placed, 4},
                                                    {"tomato", Answer::Ignored, 4},
                                                    {"bun bottom", Answer::Ignored, 4},
                                                    {"fries", Answer::Ignored, 4}},
                                                   false,
                                                   0},
                                           TapCase{"ASideNotInTheOrderIsAMistakeEachTime",
                                                   {"drink yellow"},
                                                   {{"bun bottom", Answer::Placed, 1},
                                                    {"fries", Answer::Mistake, 0},
                                                    {"fries", Answer::Mistake, 0}},
                                                   false,
                                                   2},
                                           TapCase{"ASideOnAnOrderWithoutSidesIsAMistake",
                                                   {},
                                                   {{"donut pink", Answer::Mistake, 0}},
                                                   false,
                                                   1},
                                           TapCase{"TheLastSideCompletesTheOrder",
                                                   {"drink yellow", "fries"},
                                                   {{"fries", Answer::SidePlaced, 0},
                                                    {"bun bottom", Answer::Placed, 1},
                                                    {"patty", Answer::Placed, 2},
                                                    {"cheese", Answer::Placed, 3},
                                                    {"bun top", Answer::Placed, 4},
                                                    {"drink yellow", Answer::SidePlaced, 4}},
                                                   true,
                                                   0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Order, SidesGoToTheirFixedPlacesAndOnlyTheDarkDonutMatchesByPart) {
    Order donuts = Burger({"donut pink", "donut dark"});
    // The button's name only contains "donut dark", yet it matches, and the outcome carries the
    // side's name from the order rather than the button's. The index is 1 although this side is
    // tapped first, so places do not follow the order of taps.
    const Order::Outcome dark = donuts.Accept("big donut dark");
    EXPECT_EQ(dark.answer, Answer::SidePlaced);
    EXPECT_EQ(dark.side, "donut dark");
    EXPECT_EQ(dark.index, 1);
    EXPECT_TRUE(donuts.SideAdded("donut dark"));
    // Not a side's button, so a main-item tap, and not the part expected.
    EXPECT_EQ(donuts.Accept("donut pink big").answer, Answer::Mistake);
    EXPECT_FALSE(donuts.SideAdded("donut pink"));
    const Order::Outcome pink = donuts.Accept("donut pink");
    EXPECT_EQ(pink.index, 0);

    Order drinks = Burger({"drink yellow", "fries"});
    EXPECT_EQ(drinks.Accept("drink yellow").index, 0);
    EXPECT_EQ(drinks.Accept("fries").index, 1);
    EXPECT_EQ(drinks.SidesAdded(), 2);
}

// With no parts there is no next one to match, so a main tap is a mistake rather than ignored. The
// order still waits for its side, and placing that alone completes it.
TEST(Order, AnOrderWithoutPartsTakesEveryMainTapAsAMistake) {
    Order empty({}, {"fries"});
    EXPECT_EQ(empty.Accept("patty").answer, Answer::Mistake);
    EXPECT_EQ(empty.Mistakes(), 1);
    EXPECT_FALSE(empty.Complete());
    EXPECT_EQ(empty.Accept("fries").answer, Answer::SidePlaced);
    EXPECT_TRUE(empty.Complete());
}

// The list holds the next part first, then the sides still missing in the order's own sequence.
// Placed sides drop out, and once the last part is in no part is listed.
TEST(Order, TellsWhichButtonsACorrectTapMayUseNow) {
    Order order = Burger({"drink yellow", "fries"});
    EXPECT_EQ(order.Accepted(), (std::vector<std::string>{"bun bottom", "drink yellow", "fries"}));
    order.Accept("fries");
    order.Accept("bun bottom");
    EXPECT_EQ(order.Accepted(), (std::vector<std::string>{"patty", "drink yellow"}));
    for (const char* part : {"patty", "cheese", "bun top"}) order.Accept(part);
    EXPECT_EQ(order.Accepted(), (std::vector<std::string>{"drink yellow"}));
}

// A tick takes 0.00333 of the bar. After 102 ticks 0.66034 is left and after 103 it is 0.65701,
// which is where the first colour change falls. After 300 ticks 0.001 remains, so one more tick is
// needed to empty the clock.
TEST(LevelClock, RunsOutOnTheThreeHundredAndFirstTickChangingColourOnTheWay) {
    LevelClock clock;
    EXPECT_EQ(clock.Left(), 1.0f);
    EXPECT_EQ(clock.TicksLeft(), 301);
    // The bar's colour changes at ticks 103, 157 and 211 of a full clock.
    struct Change {
        int tick;
        LevelClock::Shade before, after;
    };
    const Change changes[] = {{103, LevelClock::Shade::AsSet, LevelClock::Shade::BeforeMiddle},
                              {157, LevelClock::Shade::BeforeMiddle, LevelClock::Shade::Middle},
                              {211, LevelClock::Shade::Middle, LevelClock::Shade::End}};
    int tick = 0;
    for (const Change& c : changes) {
        // Stops one tick short of the change, so the checks cover the last tick of the old shade
        // and the first of the new. The count carries on between changes because the same clock
        // keeps running.
        while (tick + 1 < c.tick) {
            clock.Tick();
            ++tick;
        }
        EXPECT_EQ(clock.Colour(), c.before) << "tick " << tick;
        clock.Tick();
        ++tick;
        EXPECT_EQ(clock.Colour(), c.after) << "tick " << tick;
    }
    while (tick < 300) {
        clock.Tick();
        ++tick;
        ASSERT_FALSE(clock.Out()) << "tick " << tick;
    }
    EXPECT_EQ(clock.TicksLeft(), 1);
    clock.Tick();
    EXPECT_TRUE(clock.Out());
    EXPECT_EQ(clock.Left(), 0.0f) << "never below empty";
    clock.SetLeft(3);
    EXPECT_EQ(clock.Left(), 1.0f) << "never above full";
}

// Seconds are tenths of the ticks left, rounded up: 41 ticks show 5, 40 show 4, and a single tick
// still shows 1. The warning covers 50 down to 1 and ends at 0, when the time is up.
TEST(LevelClock, WarnsForTheLastFiftyTicksCountingDownWholeSeconds) {
    struct Case {
        int ticksLeft;
        bool warns;
        int shown;
    };
    for (const Case& c : {Case{301, false, 0}, Case{51, false, 0}, Case{50, true, 5},
                          Case{41, true, 5}, Case{40, true, 4}, Case{11, true, 2},
                          Case{10, true, 1}, Case{1, true, 1}, Case{0, false, 0}}) {
        EXPECT_EQ(LevelClock::Warns(c.ticksLeft), c.warns) << c.ticksLeft;
        // Outside the warning the table's 0 is only a filler and is not compared.
        if (c.warns) {
            EXPECT_EQ(LevelClock::SecondsShown(c.ticksLeft), c.shown) << c.ticksLeft;
        }
    }
    LevelClock clock;
    // 250 of the 301 ticks leave 51, one too many for the warning.
    for (int i = 0; i < 250; ++i) clock.Tick();
    EXPECT_FALSE(clock.InLastSeconds());
    clock.Tick();
    EXPECT_TRUE(clock.InLastSeconds()) << "50 ticks left";
}

// One star is the floor; having at least half the time left adds one, and making no mistake adds
// another. The number of mistakes does not matter beyond the first: 1 and 7 both give 2 stars with
// a full clock.
TEST(LevelRules, StarsForTimeLeftAndMistakes) {
    struct Case {
        float timeLeft;
        int mistakes;
        int stars;
    };
    const Case cases[] = {
        {1.0f, 0, 3},  {0.5f, 0, 3},  // half the time left still counts as quick
        {0.49f, 0, 2}, {1.0f, 1, 2}, {1.0f, 7, 2}, {0.49f, 1, 1}, {0.0f, 9, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelRules::Stars(c.timeLeft, c.mistakes), c.stars)
            << "time left " << c.timeLeft << ", mistakes " << c.mistakes;
}

TEST(LevelRules, StarsReadTheClockAndTheOrdersMistakes) {
    LevelClock clock;
    Order order = Burger();
    EXPECT_EQ(LevelRules::Stars(clock, order), 3);
    // "bun bottom" is expected first, so this is a mistake and costs the star for a faultless
    // order.
    order.Accept("patty");
    EXPECT_EQ(LevelRules::Stars(clock, order), 2);
    // Below half, so the star for time goes too, without running the ticks.
    clock.SetLeft(0.4f);
    EXPECT_EQ(LevelRules::Stars(clock, order), 1);
}

// The argument is the scene number, where 0 is the start screen and levels begin at 1. Both
// amounts are exact as floats, so plain equality is enough.
TEST(LevelRules, AWonOrderPaysFifteenAndHalfOfItOnTheFirstLevel) {
    EXPECT_EQ(LevelRules::Reward(0), 0.0f) << "the start screen has no order";
    EXPECT_EQ(LevelRules::Reward(1), 7.5f);
    for (int scene = 2; scene <= 8; ++scene) EXPECT_EQ(LevelRules::Reward(scene), 15.0f) << scene;
}

}  // namespace
}  // namespace game_test
