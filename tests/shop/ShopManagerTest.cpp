// The ingredient shop on the real start screen: what a tap on a buy button takes and
// records, the lock icons, the coin labels, and a price label that is not a number.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "progress/ProgressFixture.h"

namespace shop_test {
namespace {

using progress_test::CountLines;
using progress_test::ReadFile;

// Buys ingredients by tapping the real start screen, then compares the wallet, the lock icons, the
// coin labels and the save file on disk. Each fixture test starts with the shop already open, and
// one that relaunches the game has to open it again before it looks up an offer. The price comes
// from the text of the label itself, so a test can change what an item costs by writing to that
// label. The parser behind it is also checked alone, without a game.
class IngredientShop : public ShopTest {
  protected:
    void SetUp() override { OpenShop(); }
    // Reads the file back from disk, so a comparison sees what was really written and not the
    // wallet in memory.
    std::string SaveFile() { return ReadFile(progress::SaveJson::Instance->filePathLevels); }
};

TEST_F(IngredientShop, OpensFromTheShopButtonWithEveryOfferLockedAndPriced) {
    EXPECT_TRUE(ShopPanelNew().ActiveSelf());
    EXPECT_FALSE(ShopButton().ActiveSelf());
    for (const char* name : {"drink yellow", "fries", "bread", "egg", "donut pink", "donut dark",
                             "hot dog bottom", "hot dog middle", "hot dog top"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Locked(name));
        // ParsePrice gives an optional, so this asks whether the label holds a price at all, not
        // whether that price is above zero.
        EXPECT_TRUE(shop::ShopManager::ParsePrice(Price(name).text)) << Price(name).text;
    }
    EXPECT_EQ(Price("drink yellow").text, "35") << "the first purchase is one the start pays for";
    EXPECT_EQ(CardLabel(), "35") << "the card shows the coins the dim covers";
}

// The price is 35 and fractions count in full: 52.5 leaves 17.5, while 34.5 is not rounded up to
// 35 and buys nothing.
TEST_F(IngredientShop, APurchaseTakesThePriceWhenTheWalletHoldsIt) {
    struct Case {
        const char* name;
        float coins;
        bool bought;
        float left;
    };
    const std::vector<Case> cases = {
        {"exactly the price", 35, true, 0},
        {"one coin short", 34, false, 34},
        {"a fraction short", 34.5f, false, 34.5f},
        {"more than enough", 52.5f, true, 17.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().Relaunch();
        // A purchase survives the relaunch, so without this reset the second row would start with
        // the item from the first row already owned. The lists are cleared before SetCoins because
        // its save writes them together with the balance.
        Wallet().itemPurchased.clear();
        Wallet().levelsToLoad = {1};
        SetCoins(c.coins);
        OpenShop();
        const std::string shown = StartLabel();
        Buy("drink yellow");
        EXPECT_FLOAT_EQ(Game().Coins(), c.left);
        EXPECT_EQ(Locked("drink yellow"), !c.bought);
        EXPECT_EQ(Wallet().itemPurchased,
                  c.bought ? std::vector<std::string>{"drink yellow"} : std::vector<std::string>{});
        // Only a purchase refreshes the label; a tap that buys nothing shows nothing.
        EXPECT_EQ(StartLabel(), c.bought ? progress::CoinText(c.left) : shown);
        EXPECT_EQ(CardLabel(), StartLabel());
    }
}

TEST_F(IngredientShop, BuyingDrinkYellowOpensLevelScreenTwoAndIsSaved) {
    Buy("drink yellow");
    EXPECT_EQ(Wallet().levelsToLoad, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(Locked("drink yellow"));
    EXPECT_TRUE(Locked("fries"));
    EXPECT_NE(SaveFile().find(R"("itemPurchased":["drink yellow"],"levelsToLoad":[1,2])"),
              std::string::npos)
        << SaveFile();
    EXPECT_TRUE(In(Offer("drink yellow"), "Owned").ActiveInHierarchy())
        << "the lock off uncovers the owned mark";
}

TEST_F(IngredientShop, ASecondTapOnABoughtItemTakesNothingAndWritesNothing) {
    SetCoins(100);
    Buy("drink yellow");
    ASSERT_FLOAT_EQ(Game().Coins(), 65);
    const std::string before = SaveFile();
    // The capture starts after the first purchase, so that purchase's own save is not counted.
    core::LogCapture log;
    Buy("drink yellow");
    EXPECT_FLOAT_EQ(Game().Coins(), 65);
    EXPECT_EQ(Wallet().itemPurchased, std::vector<std::string>{"drink yellow"});
    EXPECT_EQ(SaveFile(), before);
    EXPECT_EQ(CountLines(log, "Save is Complete"), 0);
}

// Screens are listed in the order they opened, not sorted: the donuts come first, so 7 stands
// before 2. Screen 8 is there once the three hot dog parts are bought.
TEST_F(IngredientShop, TheRulesOpenScreensAsTheShopSellsTheirIngredients) {
    SetCoins(1000);
    for (const char* name : {"donut pink", "donut dark", "drink yellow"}) Buy(name);
    EXPECT_EQ(Wallet().levelsToLoad, (std::vector<int32_t>{1, 7, 2}));
    for (const char* name : {"hot dog bottom", "hot dog middle", "hot dog top"}) Buy(name);
    EXPECT_EQ(Wallet().levelsToLoad, (std::vector<int32_t>{1, 7, 2, 8}));
}

TEST_F(IngredientShop, APriceLabelThatIsNotANumberSellsNothingAndSaysWhichItem) {
    for (const char* text : {"thirty", "35 coins", "", "1e3", "inf", "nan", " 35", "-35"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        Price("fries").text = text;
        SetCoins(100);
        // Read after SetCoins, which writes the file itself; an earlier copy would differ without
        // any purchase.
        const std::string before = SaveFile();
        core::LogCapture log;
        Buy("fries");
        EXPECT_FLOAT_EQ(Game().Coins(), 100);
        EXPECT_TRUE(Locked("fries"));
        EXPECT_TRUE(Wallet().itemPurchased.empty());
        EXPECT_EQ(SaveFile(), before);
        int errors = 0;
        for (const auto& line : log.Lines())
            if (line.level == core::LogLevel::Error) {
                ++errors;
                EXPECT_NE(line.text.find("\"fries\""), std::string::npos) << line.text;
            }
        EXPECT_EQ(errors, 1);
    }
}

// Each buy button tells what a tap on it would do: the price in one tint while the
// wallet holds it, in another while it does not, and once the item is bought the mark
// that it is owned in place of the price. The marks follow the wallet as it changes; a tap
// that cannot buy still does nothing.
TEST_F(IngredientShop, EachOfferShowsWhetherItsPriceCanBePaidOrItIsOwned) {
    enum class Look { CanBuy, CannotBuy, Owned, Unclear };
    // The shop of the launch running now.
    auto manager = [&]() -> shop::ShopManager& {
        return *In(ShopPanelNew(), "ShopManager").GetComponent<shop::ShopManager>();
    };
    auto color = [](const engine::Color& c) { return std::vector<float>{c.r, c.g, c.b, c.a}; };
    ASSERT_NE(color(manager().canBuyTint), color(manager().cannotBuyTint));
    ASSERT_NE(color(manager().canBuyTint), color(manager().ownedTint));
    ASSERT_NE(color(manager().cannotBuyTint), color(manager().ownedTint));
    auto look = [&](const std::string& ingredient) {
        const shop::ShopManager& shop = manager();
        Node& buy = In(Offer(ingredient), "BuyItem");
        const auto tint = color(buy.GetComponent<engine::Image>()->color);
        const bool priced = buy.Child(1)->ActiveSelf(), owned = In(buy, "OwnedLabel").ActiveSelf();
        if (owned && !priced && tint == color(shop.ownedTint)) return Look::Owned;
        if (!owned && priced && tint == color(shop.canBuyTint)) return Look::CanBuy;
        if (!owned && priced && tint == color(shop.cannotBuyTint)) return Look::CannotBuy;
        return Look::Unclear;
    };
    // 35 coins: lemonade (35) and bread (30) can be paid, fries (45) and the hot dog (60) not.
    EXPECT_EQ(look("drink yellow"), Look::CanBuy) << "a price equal to the balance is paid";
    EXPECT_EQ(look("bread"), Look::CanBuy);
    EXPECT_EQ(look("fries"), Look::CannotBuy);
    EXPECT_EQ(look("hot dog middle"), Look::CannotBuy);

    Buy("fries");
    EXPECT_FLOAT_EQ(Game().Coins(), 35) << "a tap that cannot buy does nothing";
    EXPECT_TRUE(Locked("fries"));
    EXPECT_EQ(look("fries"), Look::CannotBuy);

    Buy("bread");
    ASSERT_FLOAT_EQ(Game().Coins(), 5);
    EXPECT_EQ(look("bread"), Look::Owned);
    EXPECT_EQ(look("drink yellow"), Look::CannotBuy) << "5 coins are left";
    EXPECT_EQ(Price("bread").text, "30") << "the price stays where the shop reads it";

    SetCoins(100);  // won elsewhere while the shop is open
    Game().World().Frame(game_test::kFrame);
    EXPECT_EQ(look("drink yellow"), Look::CanBuy);
    EXPECT_EQ(look("fries"), Look::CanBuy);
    EXPECT_EQ(look("bread"), Look::Owned);
    Buy("bread");
    EXPECT_FLOAT_EQ(Game().Coins(), 100) << "a bought item is not sold again";

    Game().Tap(In(ShopPanelNew(), "HideShopPanelNew"));
    SetCoins(40);
    OpenShop();
    EXPECT_EQ(look("fries"), Look::CannotBuy) << "marked again at the opening";
    EXPECT_EQ(look("drink yellow"), Look::CanBuy);
    Game().Relaunch();
    OpenShop();
    EXPECT_EQ(look("bread"), Look::Owned) << "after a relaunch too";
    EXPECT_EQ(look("egg"), Look::CanBuy);
}

TEST(ShopPrice, OnlyAWholeFiniteDecimalNumberIsAPrice) {
    struct Case {
        const char* text;
        std::optional<float> price;
    };
    // A sign makes no price: below zero it would pay the player for the ingredient.
    const std::vector<Case> cases = {
        {"35", 35.0f}, {"7.5", 7.5f},  {"0", 0.0f},   {"35.", 35.0f}, {"", {}},    {"35 ", {}},
        {" 35", {}},   {"+35", {}},    {"1e3", {}},   {"0x23", {}},   {"inf", {}}, {"nan", {}},
        {"3,5", {}},   {"thirty", {}}, {"1e999", {}}, {"35abc", {}},  {"-35", {}}, {"-0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // Comparing optionals keeps no price apart from a price of zero: "0" gives 0, while "-0"
        // and the empty text give nothing.
        EXPECT_EQ(shop::ShopManager::ParsePrice(c.text), c.price);
    }
}

// Of the 100 coins 35 go to the drink and 45 to the fries, so the card must show 20 after the
// relaunch.
TEST_F(IngredientShop, BoughtItemsStayUnlockedAfterARelaunch) {
    SetCoins(100);
    Buy("drink yellow");
    Buy("fries");
    Game().Relaunch();
    OpenShop();
    EXPECT_FALSE(Locked("drink yellow"));
    EXPECT_FALSE(Locked("fries"));
    EXPECT_TRUE(Locked("bread"));
    EXPECT_EQ(CardLabel(), "20");
}

bool Under(const Node& node, const Node& root) {
    for (const Node* n = &node; n; n = n->Parent())
        if (n == &root) return true;
    return false;
}

// A copy of the shop is a shop of its own: its offers are its own nodes, and a tap on one
// of its buy buttons buys through it, not through the shop it was copied from (which
// knows none of the copy's buttons).
TEST_F(IngredientShop, ACopiedShopSellsThroughItsOwnOffers) {
    SetCoins(100);
    Node& original = ShopPanelNew();
    Node& copy = engine::Instantiate(original, original.Parent());
    Game().Wait(0.1);
    auto* copied = In(copy, "ShopManager").GetComponent<shop::ShopManager>();
    ASSERT_NE(copied, nullptr);
    ASSERT_FALSE(copied->offers.empty());
    for (const shop::ShopManager::Offer& offer : copied->offers) {
        for (const engine::Ref<Node>* part :
             {&offer.item, &offer.veil, &offer.lock, &offer.button, &offer.coin, &offer.owned}) {
            ASSERT_TRUE(*part);
            EXPECT_TRUE(Under(**part, copy)) << (*part)->name;
        }
        ASSERT_TRUE(offer.price);
        EXPECT_TRUE(Under(offer.price->node(), copy));
    }
    EXPECT_EQ(copied->coinLabels,
              original.FindDeep("ShopManager")->GetComponent<shop::ShopManager>()->coinLabels)
        << "the screen's labels are outside the copy and stay the screen's";

    Node& item = In(copy, "drink yellow");
    Game().Tap(In(item, "BuyItem"));
    EXPECT_FLOAT_EQ(Game().Coins(), 65);
    EXPECT_EQ(Wallet().itemPurchased, std::vector<std::string>{"drink yellow"});
    EXPECT_FALSE(item.Find("Veil")->ActiveSelf());
    EXPECT_FALSE(item.Find("Lock")->ActiveSelf());
    EXPECT_EQ(StartLabel(), "65");
}

TEST_F(IngredientShop, TheHelpPanelOpensOverTheShopAndCloses) {
    Game().Tap(In(ShopPanelNew(), "ShowShopPanel"));
    EXPECT_TRUE(HelpPanel().ActiveSelf());
    EXPECT_TRUE(ShopPanelNew().ActiveSelf());
    Game().Tap(In(HelpPanel(), "HideShopPanel"));
    EXPECT_FALSE(HelpPanel().ActiveSelf());
    Game().Tap(In(ShopPanelNew(), "HideShopPanelNew"));
    EXPECT_FALSE(ShopPanelNew().ActiveSelf());
    EXPECT_TRUE(ShopButton().ActiveSelf());
}

}  // namespace
}  // namespace shop_test
