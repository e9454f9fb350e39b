// What the wallet can buy in the ingredient shop: the badge's and the card's news rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/ShopNews.h"

namespace {

using progress::IngredientOffer;
using progress::ShopNews;

// Not in price order: the first offer costs 35 while the lowest price, 30, is shared by the third
// and fourth, so taking the first unbought entry would fail the tests below.
const std::vector<IngredientOffer> kOffers = {
    {"drink yellow", 35}, {"fries", 45}, {"bread", 30}, {"egg", 30}, {"hot dog middle", 60}};

TEST(ShopNews, CheapestLockedSkipsWhatIsBought) {
    EXPECT_EQ(ShopNews::CheapestLocked(kOffers, {}), 30);
    EXPECT_EQ(ShopNews::CheapestLocked(kOffers, {"bread"}), 30) << "the egg costs as much";
    EXPECT_EQ(ShopNews::CheapestLocked(kOffers, {"bread", "egg"}), 35);
    EXPECT_EQ(ShopNews::CheapestLocked(kOffers, {"bread", "egg", "drink yellow", "fries"}), 60);
    // With every offer bought no price is left, and the result must test as false.
    EXPECT_FALSE(ShopNews::CheapestLocked(
        kOffers, {"bread", "egg", "drink yellow", "fries", "hot dog middle"}));
}

TEST(ShopNews, CanBuyNowWhenTheCoinsPayTheCheapestLockedOffer) {
    struct Case {
        std::vector<std::string> purchased;
        float coins;
        bool canBuy;
    };
    // The balances sit on and just below the cheapest price still locked: 30 with nothing bought,
    // 35 once both offers at 30 are gone.
    const Case cases[] = {
        {{}, 35, true},  // the starting coins
        {{}, 30, true},  // a price equal to the balance is paid
        {{}, 29.5f, false},
        {{"bread", "egg"}, 34, false},
        {{"bread", "egg"}, 35, true},
        {{"bread", "egg", "drink yellow", "fries", "hot dog middle"}, 1000, false},  // all bought
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopNews::CanBuyNow(kOffers, c.purchased, c.coins), c.canBuy)
            << c.coins << " coins, " << c.purchased.size() << " bought";
}

// A reward counts when the balance before it is below the cheapest locked price and the balance
// after it is at least that price. With nothing bought that price is 30, so 15 to 30 counts and 30
// to 45 does not.
TEST(ShopNews, ReachedOnlyByTheRewardThatCrossesTheCheapestPrice) {
    struct Case {
        float before, after;
        bool reached;
    };
    const Case cases[] = {
        {20, 35, true},    {15, 30, true},   // reaches 30 exactly
        {22.5f, 30, true}, {14, 29, false},  // not yet
        {30, 45, false},   {35, 50, false},  // could already buy before: no news
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopNews::Reached(kOffers, {}, c.before, c.after), c.reached)
            << c.before << " -> " << c.after;
    // With nothing left to buy there is no price to cross, so even 0 to 100 is no news.
    EXPECT_FALSE(ShopNews::Reached(
        kOffers, {"bread", "egg", "drink yellow", "fries", "hot dog middle"}, 0, 100));
}

}  // namespace
