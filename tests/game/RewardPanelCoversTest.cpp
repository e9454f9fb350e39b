// The reward panel hides what it covers of the start screen while it is open: the
// screen's hint line would read as the panel's own.

#include <gtest/gtest.h>

#include "game/GameFixture.h"

namespace game_test {
namespace {

engine::Node& Named(GameRun& game, const char* path) {
    engine::Node* found = nullptr;
    game.World().ForEachRoot([&](engine::Node& root) {
        if (!found) found = root.FindDeep(path);
    });
    EXPECT_NE(found, nullptr) << path;
    return *found;
}

TEST_F(GameTest, TheRewardPanelHidesTheStartScreensHintWhileItIsOpen) {
    game.Wait(0.1);
    engine::Node& hint = Named(game, "Hint");
    EXPECT_TRUE(hint.ActiveInHierarchy());
    game.Tap(Named(game, "OpenRewardPanel"));
    game.Wait(0.5);
    ASSERT_TRUE(Named(game, "RewardPanel").ActiveSelf());
    EXPECT_FALSE(hint.ActiveInHierarchy());
    game.Tap(Named(game, "crossCallBack"));
    game.Wait(0.1);
    EXPECT_FALSE(Named(game, "RewardPanel").ActiveSelf());
    EXPECT_TRUE(hint.ActiveInHierarchy()) << "back with the screen";
    // Opened again, hidden again.
    game.Tap(Named(game, "OpenRewardPanel"));
    game.Wait(0.1);
    EXPECT_FALSE(hint.ActiveInHierarchy());
}

}  // namespace
}  // namespace game_test
