// The reward panel's board without a scene: the deal, the hand-out order, what a slot
// paid, the board's end, and the key bank's rule for adding keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "rewards/RewardBoard.h"

namespace {

using rewards::RewardBoard;

std::vector<int32_t> Amounts(const RewardBoard& board) {
    std::vector<int32_t> amounts;
    for (const RewardBoard::Reward& reward : board.Dealt()) amounts.push_back(reward.amount);
    return amounts;
}

TEST(RewardBoardTest, TheTablePaysFiftyCoinsUpToEighteenAllAsBucks) {
    int32_t total = 0;
    for (const RewardBoard::Reward& reward : RewardBoard::kTable) {
        total += reward.amount;
        EXPECT_EQ(reward.type, 3);
    }
    EXPECT_EQ(total, 50);
    EXPECT_EQ(RewardBoard::LargestAmount(), 18);
}

TEST(RewardBoardTest, ADealIsTheTableRearrangedAndTheSameForTheSameSeed) {
    std::vector<int32_t> table = Amounts(RewardBoard());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, (std::vector<int32_t>{1, 2, 2, 4, 5, 5, 6, 7, 18}));

    std::vector<std::vector<int32_t>> deals;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        core::Random first(seed), again(seed);
        const RewardBoard board = RewardBoard::Deal(first);
        EXPECT_EQ(Amounts(RewardBoard::Deal(again)), Amounts(board));
        std::vector<int32_t> sorted = Amounts(board);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, table);
        for (int i = 0; i < RewardBoard::kSlots; ++i) {
            EXPECT_EQ(board.Dealt()[static_cast<size_t>(i)].type, 3);
            EXPECT_FALSE(board.HandedOut(i));
            EXPECT_FALSE(board.IsOpen(i));
            EXPECT_FALSE(board.Paid(i));
        }
        deals.push_back(Amounts(board));
    }
    std::sort(deals.begin(), deals.end());
    EXPECT_GT(std::unique(deals.begin(), deals.end()) - deals.begin(), 1);
}

// Nine transpositions drawn a before b, pair by pair: boards dealt before this class
// existed came out so for a given generator, and a seeded run must deal them again.
TEST(RewardBoardTest, TheShuffleIsNineSwapsDrawnPairByPair) {
    for (uint64_t seed : {5u, 77u, 123456u}) {
        SCOPED_TRACE(seed);
        core::Random draws(seed), dealer(seed);
        std::vector<int32_t> expected = Amounts(RewardBoard());
        for (int i = 0; i < 9; ++i) {
            const int a = draws.Next(9);
            const int b = draws.Next(9);
            std::swap(expected[static_cast<size_t>(a)], expected[static_cast<size_t>(b)]);
        }
        EXPECT_EQ(Amounts(RewardBoard::Deal(dealer)), expected);
    }
}

TEST(RewardBoardTest, SlotsArePaidInTheOrderTheyAreOpened) {
    core::Random rnd(9);
    RewardBoard board = RewardBoard::Deal(rnd);
    const auto dealt = board.Dealt();
    const std::vector<int> order = {7, 2, 4, 0, 8, 1, 6, 3, 5};
    for (size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(order[k]);
        EXPECT_EQ(board.NextRow(), static_cast<int>(k));
        EXPECT_EQ(board.Next(), dealt[k]);
        EXPECT_FALSE(board.Complete());
        const std::optional<RewardBoard::Reward> paid = board.Open(order[k]);
        ASSERT_TRUE(paid);
        EXPECT_EQ(*paid, dealt[k]);
        EXPECT_TRUE(board.IsOpen(order[k]));
        EXPECT_EQ(board.Paid(order[k]), dealt[k]);
        EXPECT_TRUE(board.HandedOut(static_cast<int>(k)));
        // Opening it again pays nothing and hands out nothing.
        EXPECT_FALSE(board.Open(order[k]));
        EXPECT_EQ(board.NextRow(), k + 1 < order.size() ? static_cast<int>(k) + 1 : 0);
    }
    EXPECT_TRUE(board.Complete());
    // A fresh board and a complete one both name row 0 next; Complete tells them apart.
    EXPECT_EQ(board.NextRow(), 0);
    EXPECT_FALSE(RewardBoard().Complete());
    EXPECT_EQ(RewardBoard().NextRow(), 0);
    for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(board.Paid(order[k]), dealt[k]);
}

TEST(RewardBoardTest, SlotsOutsideTheBoardAreNeverOpen) {
    RewardBoard board;
    for (int slot : {-1, 9, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(board.Open(slot));
        EXPECT_FALSE(board.IsOpen(slot));
        EXPECT_FALSE(board.Paid(slot));
        EXPECT_FALSE(board.HandedOut(slot));
    }
    EXPECT_EQ(board.NextRow(), 0);
}

// A swap moves rewards still to go; one handed out stays what its slot was paid.
TEST(RewardBoardTest, OnlyRewardsStillToGoSwap) {
    RewardBoard board;
    ASSERT_TRUE(board.Swap(0, 4));
    EXPECT_EQ(board.Next().amount, 18);
    ASSERT_TRUE(board.Open(3));
    EXPECT_FALSE(board.Swap(0, 1));
    EXPECT_FALSE(board.Swap(2, -1));
    EXPECT_EQ(board.Paid(3)->amount, 18);
    ASSERT_TRUE(board.Swap(1, 8));
    EXPECT_EQ(board.Next().amount, 7);
}

TEST(RewardBoardTest, KeysAreAddedUpToThreeFromNoFewerThanNone) {
    struct Case {
        int32_t stored, added, expected;
    };
    for (const Case& c :
         {Case{0, 2, 2}, Case{2, 3, 3}, Case{1, 3, 3}, Case{3, 3, 3}, Case{-5, 3, 3},
          Case{-5, 2, 2}, Case{2, -1, 1}, Case{std::numeric_limits<int32_t>::max(), 3, 3},
          Case{0, std::numeric_limits<int32_t>::max(), 3}}) {
        SCOPED_TRACE(testing::Message() << c.stored << " + " << c.added);
        EXPECT_EQ(RewardBoard::KeysAfterAdding(c.stored, c.added), c.expected);
    }
}

}  // namespace
