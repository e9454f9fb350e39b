// The upgrade shop's rules without a scene: the price and its rise, what the wallet pays,
// what is owned and selectable, the unlock button's colour and what the roulette buys.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "shop/UpgradeRules.h"

namespace {

using shop::UpgradeRules;

const std::vector<int> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// The stored flags with the items of `owned` holding 1 and the rest `others`.
UpgradeRules Owning(std::vector<int> owned, int32_t others = 0) {
    std::array<int32_t, UpgradeRules::kItems> flags{};
    flags.fill(others);
    for (int no : owned) flags[static_cast<size_t>(no)] = 1;
    return UpgradeRules([flags](int no) { return flags.at(static_cast<size_t>(no)); });
}

TEST(UpgradeRulesTest, ThePriceStartsAtTenAndRisesByTenHeldAtTheLargest) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(UpgradeRules::kFirstPrice, 10);
    int32_t price = UpgradeRules::kFirstPrice;
    for (int32_t n = 2; n <= 5; ++n) {
        price = UpgradeRules::RaisedPrice(price);
        EXPECT_EQ(price, 10 * n);
    }
    EXPECT_EQ(UpgradeRules::RaisedPrice(kMax - 10), kMax);
    EXPECT_EQ(UpgradeRules::RaisedPrice(kMax - 3), kMax);
    EXPECT_EQ(UpgradeRules::RaisedPrice(kMax), kMax);
    for (int32_t stored : {0, -1, std::numeric_limits<int32_t>::min()})
        EXPECT_TRUE(UpgradeRules::NeedsFirstPrice(stored)) << stored;
    for (int32_t stored : {1, 10, 40, kMax}) EXPECT_FALSE(UpgradeRules::NeedsFirstPrice(stored));
}

TEST(UpgradeRulesTest, TheWalletPaysWithItsWholeCoins) {
    struct Case {
        float coins;
        int32_t price;
        bool pays;
    };
    for (const Case& c : {Case{9.9f, 10, false}, Case{10.0f, 10, true}, Case{10.5f, 10, true},
                          Case{0, 0, true}, Case{-0.5f, 0, true}, Case{-1.0f, 0, false},
                          Case{3e9f, std::numeric_limits<int32_t>::max(), true},
                          Case{2e9f, std::numeric_limits<int32_t>::max(), false}}) {
        SCOPED_TRACE(testing::Message() << c.coins << " for " << c.price);
        EXPECT_EQ(UpgradeRules::CanPay(c.coins, c.price), c.pays);
    }
}

TEST(UpgradeRulesTest, OnlyTheFlagTheShopWritesOwns) {
    for (int32_t flag : {0, 2, -1, 7}) {
        SCOPED_TRACE(flag);
        EXPECT_FALSE(UpgradeRules::OwnedFlag(flag));
        const UpgradeRules rules = Owning({3}, flag);
        EXPECT_TRUE(rules.Owned(3));
        EXPECT_FALSE(rules.Owned(4));
        // Item 0 is selectable owned or not: the shop gives it when it shows it.
        EXPECT_TRUE(rules.Selectable(0));
        EXPECT_TRUE(rules.Selectable(3));
        EXPECT_FALSE(rules.Selectable(4));
    }
    const UpgradeRules all = Owning(kAll);
    for (int no : {-1, 9, 100}) {
        EXPECT_FALSE(all.Owned(no)) << no;
        EXPECT_FALSE(all.Selectable(no)) << no;
    }
}

TEST(UpgradeRulesTest, TheUnlockLooksOpenWhenThePricePaysAndThePageHoldsALock) {
    struct Case {
        std::vector<int> owned;
        float coins;
        bool green;
    };
    for (const Case& c : {Case{{0}, 35, true}, Case{{0}, 9.9f, false}, Case{kAll, 1000, false},
                          Case{{0, 1, 2, 3, 4, 5, 6, 7}, 10, true}}) {
        SCOPED_TRACE(testing::Message() << c.owned.size() << " owned, " << c.coins << " coins");
        EXPECT_EQ(Owning(c.owned).UnlockLooksOpen(c.coins, 10, 0, 9), c.green);
    }
    // Only the page shown counts.
    const UpgradeRules firstFour = Owning({0, 1, 2, 3});
    EXPECT_FALSE(firstFour.UnlockLooksOpen(100, 10, 0, 4));
    EXPECT_TRUE(firstFour.UnlockLooksOpen(100, 10, 0, 5));
    EXPECT_FALSE(firstFour.AnyLocked(2, 2));
    EXPECT_TRUE(firstFour.AnyLocked(8, 20));
}

TEST(UpgradeRulesTest, TheRouletteBuysTheLowestLockedItemAfterTwoFlashesACandidate) {
    struct Case {
        std::vector<int> owned;
        std::vector<int> candidates;
    };
    for (const Case& c :
         {Case{{0}, {1, 2, 3, 4, 5, 6, 7, 8}}, Case{{0, 1, 2}, {3, 4, 5, 6, 7, 8}},
          Case{{0, 2, 5}, {1, 3, 4, 6, 7, 8}}, Case{{0, 1, 2, 3, 4, 5, 6, 7}, {8}}}) {
        SCOPED_TRACE(c.owned.size());
        const std::vector<int> locked = Owning(c.owned).Locked(kAll);
        EXPECT_EQ(locked, c.candidates);
        EXPECT_EQ(UpgradeRules::Flashes(locked.size()), 2 * static_cast<int>(locked.size()));
        EXPECT_EQ(UpgradeRules::Pick(locked), c.candidates.front());
        EXPECT_TRUE(UpgradeRules::RouletteStarts(locked, 35, 10));
        EXPECT_FALSE(UpgradeRules::RouletteStarts(locked, 9.9f, 10));
    }
    // The candidates keep the order the shop asks in.
    EXPECT_EQ(Owning({0}).Locked({8, 3, 0, 5}), (std::vector<int>{8, 3, 5}));
    // Nothing locked: nothing starts, whatever the wallet holds.
    EXPECT_FALSE(UpgradeRules::RouletteStarts(Owning(kAll).Locked(kAll), 1e6f, 10));
    EXPECT_EQ(UpgradeRules::Flashes(8), 16);
}

// A flag is read when a rule needs it, never outside the items: a store holding a value
// the shop never writes says so (once) when the shop looks at that item, as before.
TEST(UpgradeRulesTest, FlagsAreReadOnlyAsTheRulesNeedThem) {
    std::vector<int> read;
    const UpgradeRules rules([&read](int no) {
        read.push_back(no);
        return no < 3 ? 1 : 0;
    });
    EXPECT_TRUE(rules.Selectable(0));
    EXPECT_FALSE(rules.Owned(12));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(rules.UnlockLooksOpen(5, 10, 0, 9));
    EXPECT_TRUE(read.empty()) << "a price the wallet cannot pay needs no flag";
    EXPECT_TRUE(rules.UnlockLooksOpen(50, 10, 0, 9));
    EXPECT_EQ(read, (std::vector<int>{0, 1, 2, 3})) << "up to the first item locked";
}

}  // namespace
