// The upgrade shop on the real start screen: the fresh install, the roulette on the
// exact clock, the colour of the unlock button, selection and what survives a relaunch,
// the grid's layout and the start screen's burger.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Tween.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/scene/SceneDrawer.h"
#include "progress/ProgressFixture.h"

namespace shop_test {
namespace {

using progress::PrefKeys;
using progress_test::CountLines;

// Plays the upgrade shop frame by frame on the real start screen and checks what it sells, stores
// and shows. Ownership flags, price and selection live in PlayerPrefs while the coins live in the
// wallet, so a test seeds both before it opens the shop, which reads them and replaces values it
// cannot use. A tap on the unlock button starts a roulette that flashes twice per locked item, and
// the purchase happens with the last flash. Waits of three seconds outlast the longest roulette
// here, 16 flashes at 0.15 seconds or 2.4 seconds.
constexpr double kFlash = 0.15;  // seconds between two flashes

class UpgradeShop : public ShopTest {
  protected:
    // Looks the node up at each call, since tests read the burger before and after a relaunch.
    engine::Image& Hero() {
        Node* logo = Game().World().Find("Logo");
        EXPECT_TRUE(logo);
        return *logo->GetComponent<engine::Image>();
    }

    // A finger on the grid, through the event system: pressed at the view's centre,
    // moved by `dx` in even steps over `seconds`, one step a frame, and lifted.
    void DragGrid(float dx, double seconds) {
        engine::Rect r;
        ASSERT_TRUE(engine::CanvasRectOf(*Upgrades().ScrollSnap,
                                         engine::CanvasOf(*Upgrades().ScrollSnap), r));
        const engine::Vec2 start = r.Center();
        auto& events = Game().World().Events();
        events.PointerDown(start);
        Game().World().Frame(game_test::kFrame);
        const int frames = static_cast<int>(std::lround(seconds / game_test::kFrame));
        engine::Vec2 at = start;
        for (int f = 1; f <= frames; ++f) {
            at = {start.x + dx * static_cast<float>(f) / static_cast<float>(frames), start.y};
            events.PointerMove(at);
            Game().World().Frame(game_test::kFrame);
        }
        events.PointerUp(at);
        Game().World().Frame(game_test::kFrame);
    }
    // Where a node's rect is centred on the screen canvas.
    static engine::Vec2 CentreOf(const Node& node) {
        engine::Rect r;
        EXPECT_TRUE(engine::CanvasRectOf(node, engine::CanvasOf(node), r)) << node.name;
        return r.Center();
    }
};

// A copy of the shop, made before it ever opened, is a shop of its own: its unlock button
// runs its own roulette and its items select on it, not on the shop it was copied from.
TEST_F(UpgradeShop, ACopiedShopUnlocksAndSelectsOnItself) {
    SetCoins(100);
    Own(1);
    Node& original = GetMorePanel();
    ASSERT_FALSE(original.ActiveSelf());
    Node& copyNode = engine::Instantiate(original, original.Parent());
    copyNode.SetActive(true);
    Game().Wait(0.5);
    auto* copy = copyNode.GetComponent<shop::ShopPanelUpgrade>();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->allBallItem.size(), 9u);

    Game().Tap(*copy->allBallItem[1]);
    EXPECT_EQ(copy->selectedBallNo, 1);
    EXPECT_TRUE(In(*copy->allBallItem[1], "imgSelected").ActiveSelf());
    EXPECT_FALSE(In(*copy->allBallItem[0], "imgSelected").ActiveSelf());

    Game().Tap(In(copyNode, "purchaseItemCallBack"));
    EXPECT_TRUE(copy->RouletteRunning());
    Game().Wait(3);
    EXPECT_TRUE(Owned(2));
    EXPECT_FLOAT_EQ(Game().Coins(), 90);
    EXPECT_EQ(copy->selectedBallNo, 2);
    EXPECT_FALSE(In(*copy->allBallItem[2], "imgUnlocked").ActiveSelf());
}

// The price key is absent until the shop opens; opening writes the price of 10, gives item 0 and
// selects it. The starting 35 coins cover that price, so the button is green at once.
TEST_F(UpgradeShop, AFreshInstallPricesTheFirstUnlockAtTenAndGivesItemZero) {
    EXPECT_FALSE(progress::PlayerPrefs::HasKey(PrefKeys::kBasePriceKey));
    OpenUpgrades();
    EXPECT_TRUE(GetMorePanel().ActiveSelf());
    EXPECT_FALSE(ShopPanelNew().ActiveSelf());
    EXPECT_EQ(Pref(PrefKeys::kBasePriceKey), 10);
    EXPECT_EQ(PriceLabel(), "10");
    EXPECT_TRUE(Owned(0));
    EXPECT_EQ(Pref(PrefKeys::kSelectedBallNo), 0);
    EXPECT_TRUE(Shows(0, "imgSelected"));
    EXPECT_TRUE(Shows(0, "ballImage"));
    EXPECT_FALSE(Shows(0, "imgUnlocked"));
    for (int no = 1; no < 9; ++no) {
        SCOPED_TRACE(no);
        EXPECT_FALSE(Owned(no));
        EXPECT_TRUE(Shows(no, "imgUnlocked")) << "covered";
        EXPECT_FALSE(Shows(no, "ballImage"));
        EXPECT_FALSE(Shows(no, "imgSelected"));
        EXPECT_FALSE(Shows(no, "imgGlow"));
        EXPECT_EQ(In(Item(no), "ballImage").GetComponent<engine::Image>()->sprite.resourcePath,
                  "ShopItems/burger-" + std::to_string(no));
    }
    EXPECT_EQ(Preview(), "ShopItems/burger-0");
    EXPECT_TRUE(Green());
    EXPECT_EQ(Upgrades().coinLabel->text, "35");
}

// Items 1 to 8 are locked, which makes eight candidates and 2 * 8 = 16 flashes. The first unlock
// costs 10, so 35 coins become 25 and the next price is 20.
TEST_F(UpgradeShop, TheRouletteFlashesSixteenTimesOverTwoAndAHalfSecondsThenBuysItemOne) {
    OpenUpgrades();
    core::LogCapture log;
    Game().Tap(RandomButton());
    EXPECT_TRUE(log.Contains("tempAllBallItem --> 8"));
    ASSERT_TRUE(Upgrades().RouletteRunning());
    // The last flash comes 16 waits after the tap's frame: one frame short of it, 15.
    EXPECT_EQ(FlashesDuring(16 * kFlash - game_test::kFrame), 15);
    EXPECT_FALSE(Owned(1)) << "not bought before the last flash";
    EXPECT_FLOAT_EQ(Game().Coins(), 35);

    // This single frame holds both the sixteenth flash and the whole purchase: flag, coins, price,
    // selection and preview change together.
    EXPECT_EQ(FlashesDuring(game_test::kFrame), 1);
    EXPECT_FALSE(Upgrades().RouletteRunning());
    EXPECT_TRUE(Owned(1));
    EXPECT_FLOAT_EQ(Game().Coins(), 25);
    EXPECT_EQ(Pref(PrefKeys::kBasePriceKey), 20);
    EXPECT_EQ(PriceLabel(), "20");
    EXPECT_EQ(Upgrades().coinLabel->text, "25");
    EXPECT_EQ(Upgrades().selectedBallNo, 1);
    EXPECT_EQ(Pref(PrefKeys::kSelectedBallNo), 1);
    EXPECT_EQ(Preview(), "ShopItems/burger-1");
    EXPECT_TRUE(Shows(1, "imgSelected"));
    EXPECT_FALSE(Shows(1, "imgUnlocked"));
    EXPECT_FALSE(Shows(0, "imgSelected")) << "the frame moved off item 0";
    EXPECT_TRUE(Shows(0, "ballImage"));

    Game().Wait(0.5);
    EXPECT_FALSE(AnyGlow()) << "the last glow goes out";
    EXPECT_FLOAT_EQ(In(Item(1), "ballImage").LocalScale().x, 1) << "the pop-up ends at full size";
    // A further second without a flash shows that the roulette has ended and does not start over.
    EXPECT_EQ(FlashesDuring(1), 0);
}

// The pop-up hop of a new item plays in its button's own coordinates: a finger that
// drags the grid while it plays (here through the whole hop, from 0.2 s before the
// purchase) leaves the picture on its button, not where the button was at the unlock.
TEST_F(UpgradeShop, AnUnlockedPictureLandsOnItsButtonWhenTheGridIsDraggedDuringItsHop) {
    OpenUpgrades();
    Game().Wait(0.5);  // the view's start-up glide is over
    Game().Tap(RandomButton());
    Game().Wait(2.2);
    ASSERT_FALSE(Owned(1));
    DragGrid(-200, 1.0);
    ASSERT_TRUE(Owned(1)) << "bought while the finger was on the grid";
    Game().Wait(1.5);  // the hop is over and the grid has glided back to its page
    EXPECT_FLOAT_EQ(Upgrades().PanelHolder->rectTransform()->AnchoredPosition().x, 0);
    const Node& picture = In(Item(1), "ballImage");
    const engine::Vec2 on = CentreOf(picture), button = CentreOf(Item(1));
    EXPECT_NEAR(on.x, button.x, 0.01) << "centred in its button";
    EXPECT_NEAR(on.y, button.y, 0.01);
    EXPECT_NEAR(picture.LocalPosition().x, 0, 0.01);
    EXPECT_NEAR(picture.LocalPosition().y, 0, 0.01);
}

// The sequence plays linearly; each of its two moves (20 units up in 0.2 s, and back)
// keeps the tweens' default ease.
TEST_F(UpgradeShop, EachMoveOfTheUnlockHopKeepsTheDefaultEase) {
    OpenUpgrades();
    Game().Tap(RandomButton());
    int frames = 0;
    while (!Owned(1) && frames++ < 600) Game().World().Frame(game_test::kFrame);
    ASSERT_TRUE(Owned(1));
    // The frame of the purchase played the hop's first frame: five more make 0.1 s.
    Game().World().Advance(5 * game_test::kFrame, game_test::kFrame);
    const float y = In(Item(1), "ballImage").LocalPosition().y;
    EXPECT_NEAR(y, 20 * engine::EaseValue(engine::kDefaultEase, 0.5f), 0.05)
        << "half-way through the rise (" << 20 * engine::EaseValue(engine::Ease::Linear, 0.5f)
        << " if it were linear)";
}

// The unlock and the wallet live in different files: the item goes into the store first,
// with the record of the coins it costs, so a process killed between the two writes finds
// the purchase made and the next start takes the coins.
TEST_F(UpgradeShop, TheUnlockIsStoredBeforeTheCoinsLeaveTheWallet) {
    OpenUpgrades();
    core::LogCapture log;
    Game().Tap(RandomButton());
    FlashesDuring(16 * kFlash);
    ASSERT_TRUE(Owned(1));
    const std::string unlock =
        "PlayerPrefs -> \"" + PrefKeys::UpgradeItemKey(1, PrefKeys::kPerCellBallNo) + "\" = 1";
    // Each index keeps the first matching line, and -1 means none was found. Both must be checked
    // before they are compared, because a missing unlock line at -1 would otherwise count as
    // earlier than the save.
    int unlockAt = -1, saveAt = -1;
    const auto lines = log.Lines();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (unlockAt < 0 && lines[i].text.find(unlock) != std::string::npos) unlockAt = i;
        if (saveAt < 0 && lines[i].text.find("saving 25 coins") != std::string::npos) saveAt = i;
    }
    ASSERT_GE(unlockAt, 0) << unlock;
    ASSERT_GE(saveAt, 0);
    EXPECT_LT(unlockAt, saveAt);
}

// The two waits add up to 3 seconds, longer than one roulette. A restart by the second tap would
// push the count past 16, and a second purchase at the raised price of 20 would leave 70 coins,
// not 90.
TEST_F(UpgradeShop, ASecondTapDuringTheRouletteChangesNothing) {
    SetCoins(100);
    OpenUpgrades();
    Game().Tap(RandomButton());
    int flashes = FlashesDuring(1);
    Game().Tap(RandomButton());
    flashes += FlashesDuring(2);
    EXPECT_EQ(flashes, 16) << "the first roulette's flashes only";
    EXPECT_FLOAT_EQ(Game().Coins(), 90) << "one purchase";
    EXPECT_EQ(Pref(PrefKeys::kBasePriceKey), 20);
    EXPECT_TRUE(Owned(1));
    EXPECT_FALSE(Owned(2));
}

// With items 0, 1 and 2 owned, 3 to 8 remain: six candidates, twelve flashes, 1.8 seconds. The
// stored price of 30 is taken from 100 coins, and the next one is 40.
TEST_F(UpgradeShop, TheNextUnlockIsAlwaysTheLowestLockedItem) {
    Own(1);
    Own(2);
    progress::PlayerPrefs::SetInt(PrefKeys::kBasePriceKey, 30);
    SetCoins(100);
    OpenUpgrades();
    Game().Tap(RandomButton());
    EXPECT_EQ(FlashesDuring(2 * 6 * kFlash), 12) << "twice the six candidates";
    EXPECT_TRUE(Owned(3));
    for (int no : {4, 5, 6, 7, 8}) EXPECT_FALSE(Owned(no)) << no;
    EXPECT_FLOAT_EQ(Game().Coins(), 70);
    EXPECT_EQ(PriceLabel(), "40");
}

// The balance is cut to whole coins before it is compared with the price, so 9.9 counts as 9 and
// falls short of 10. With nothing left to unlock the button is red however many coins there are.
TEST_F(UpgradeShop, TheUnlockButtonIsGreenOnlyWhenThePriceCanBePaidAndSomethingIsLeft) {
    struct Case {
        const char* name;
        float coins;
        bool allOwned;
        bool green;
    };
    const std::vector<Case> cases = {
        {"9.9 coins count as 9", 9.9f, false, false},
        {"exactly the price", 10, false, true},
        {"plenty", 500, false, true},
        {"everything owned", 500, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().Relaunch();
        // Preferences outlive the relaunch. Without this reset the "plenty" row would inherit item
        // 1 as owned and a price of 20 from the row before, and its expected charge of 10 would be
        // wrong.
        for (int no = 0; no < 9; ++no)
            progress::PlayerPrefs::SetInt(PrefKeys::UpgradeItemKey(no), c.allOwned ? 1 : 0);
        progress::PlayerPrefs::SetInt(PrefKeys::kBasePriceKey, 10);
        progress::PlayerPrefs::SetInt(PrefKeys::kSelectedBallNo, 0);
        SetCoins(c.coins);
        OpenUpgrades();
        EXPECT_EQ(Green(), c.green);
        // Red is only a hint: the tap is still taken, and decides for itself.
        Game().Tap(RandomButton());
        EXPECT_EQ(Upgrades().RouletteRunning(), c.green);
        // Waited out in the red rows too, so that a purchase arriving late would show in the
        // balance.
        Game().Wait(3);
        EXPECT_FLOAT_EQ(Game().Coins(), c.green ? c.coins - 10 : c.coins);
    }
}

// The colour follows the price and the wallet: it is worked out again when an unlock
// raises the price and whenever the shop opens (the wallet may have changed meanwhile).
TEST_F(UpgradeShop, TheUnlockButtonsColourFollowsEachNewPriceAndEachOpening) {
    SetCoins(5);
    OpenUpgrades();
    ASSERT_FALSE(Green()) << "5 coins cannot pay 10";
    CloseUpgrades();
    SetCoins(25);  // earned elsewhere, the shop closed
    OpenUpgrades();
    EXPECT_TRUE(Green()) << "25 coins pay 10";
    CloseUpgrades();
    SetCoins(9.5f);
    OpenUpgrades();
    EXPECT_FALSE(Green()) << "9.5 coins count as 9";
    CloseUpgrades();
    SetCoins(25);
    OpenUpgrades();
    ASSERT_TRUE(Green());

    Game().Tap(RandomButton());
    Game().Wait(3);
    ASSERT_FLOAT_EQ(Game().Coins(), 15);
    ASSERT_EQ(PriceLabel(), "20");
    EXPECT_FALSE(Green()) << "15 coins cannot pay the new price 20";
}

// The price is checked twice, at the tap and again at the last flash. Here 35 coins pass the first
// check, and 9.5 fail the second against a price of 10, so neither the flag nor the stored price
// changes.
TEST_F(UpgradeShop, ABalanceThatFallsBelowThePriceDuringTheRouletteBuysNothing) {
    OpenUpgrades();
    Game().Tap(RandomButton());
    Game().Wait(1);
    SetCoins(9.5f);
    Game().Wait(2);
    EXPECT_FALSE(Upgrades().RouletteRunning());
    EXPECT_FALSE(Owned(1));
    EXPECT_FLOAT_EQ(Game().Coins(), 9.5f);
    EXPECT_EQ(Pref(PrefKeys::kBasePriceKey), 10);
}

TEST_F(UpgradeShop, ClosingTheShopDuringTheRouletteLeavesTheButtonWorking) {
    OpenUpgrades();
    Game().Tap(RandomButton());
    Game().Wait(1);
    CloseUpgrades();
    // Longer than the 1.4 seconds the roulette still had to run, so a purchase made behind the
    // closed panel would be seen here.
    Game().Wait(3);
    EXPECT_FALSE(Owned(1)) << "the roulette stopped with the shop";
    EXPECT_FLOAT_EQ(Game().Coins(), 35);
    OpenUpgrades();
    Game().Tap(RandomButton());
    // The interrupted run must not leave the shop believing a roulette is still going, or this tap
    // would be ignored like a second tap during a run.
    EXPECT_TRUE(Upgrades().RouletteRunning());
    Game().Wait(3);
    EXPECT_TRUE(Owned(1));
    EXPECT_FLOAT_EQ(Game().Coins(), 25);
}

// Ownership is set before the shop opens. A tap on the locked item must leave the selection, its
// stored value and the preview alone, while a tap on the owned one changes all three and moves the
// frame.
TEST_F(UpgradeShop, AnOwnedItemIsSelectedByATapAndALockedOneIsNot) {
    Own(4);
    OpenUpgrades();
    Game().Tap(Item(7));
    EXPECT_EQ(Upgrades().selectedBallNo, 0) << "locked";
    EXPECT_EQ(Pref(PrefKeys::kSelectedBallNo), 0);
    EXPECT_EQ(Preview(), "ShopItems/burger-0");
    EXPECT_TRUE(Shows(7, "imgUnlocked"));
    EXPECT_FALSE(Shows(7, "imgSelected"));

    Game().Tap(Item(4));
    EXPECT_EQ(Upgrades().selectedBallNo, 4);
    EXPECT_EQ(Pref(PrefKeys::kSelectedBallNo), 4);
    EXPECT_EQ(Preview(), "ShopItems/burger-4");
    EXPECT_TRUE(Shows(4, "imgSelected"));
    EXPECT_FALSE(Shows(0, "imgSelected"));
    EXPECT_TRUE(Shows(0, "ballImage"));
}

// Choosing an item updates the preview at once, but the start screen's burger changes when the
// upgrade shop closes. After a relaunch it comes from the stored selection, before the shop has
// been opened.
TEST_F(UpgradeShop, TheSelectionSurvivesARelaunchAndIsTheStartScreensBurger) {
    EXPECT_EQ(Hero().sprite.resourcePath, "ShopItems/burger-0");
    Own(4);
    OpenUpgrades();
    Game().Tap(Item(4));
    EXPECT_EQ(Hero().sprite.resourcePath, "ShopItems/burger-0")
        << "under the shop, until it closes";
    CloseUpgrades();
    EXPECT_EQ(Hero().sprite.resourcePath, "ShopItems/burger-4");

    Game().Relaunch();
    EXPECT_EQ(Hero().sprite.resourcePath, "ShopItems/burger-4");
    OpenUpgrades();
    EXPECT_EQ(Upgrades().selectedBallNo, 4);
    EXPECT_TRUE(Shows(4, "imgSelected"));
    EXPECT_FALSE(Shows(0, "imgSelected"));
    EXPECT_EQ(Preview(), "ShopItems/burger-4");
}

TEST_F(UpgradeShop, AStoredSelectionThatNamesNoItemShowsItemZero) {
    // 5 names an item, but one never bought: only a store changed outside the game holds it.
    for (int stored : {9, -1, 1000, 5}) {
        SCOPED_TRACE(stored);
        // Stored before the relaunch, because the start screen picks its burger as it comes up. It
        // must fall back to item 0 by itself, ahead of the shop, which corrects the stored value
        // when it opens.
        progress::PlayerPrefs::SetInt(PrefKeys::kSelectedBallNo, stored);
        Game().Relaunch();
        EXPECT_EQ(Hero().sprite.resourcePath, "ShopItems/burger-0");
        core::LogCapture log;
        OpenUpgrades();
        EXPECT_EQ(CountLines(log, "the stored selection " + std::to_string(stored)), 1);
        EXPECT_EQ(Upgrades().selectedBallNo, 0);
        EXPECT_EQ(Pref(PrefKeys::kSelectedBallNo), 0);
        EXPECT_TRUE(Shows(0, "imgSelected"));
        EXPECT_TRUE(Owned(0)) << "the free first item is given as on a fresh install";
        for (int no = 1; no < 9; ++no) EXPECT_FALSE(Shows(no, "imgSelected")) << no;
        CloseUpgrades();
        Game().Tap(In(ShopPanelNew(), "HideShopPanelNew"));
    }
}

// The price is the store's, and only the shop writes it: 10 at first, 10 more after each
// unlock. A value the shop never writes must neither pay the player for an unlock nor
// wrap round to such a price when it rises.
TEST_F(UpgradeShop, AStoredPriceTheShopNeverWritesIsNoDiscountAndNeverWraps) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        int32_t stored;
        float coins;
        int32_t shown;     // the price when the shop opens
        int32_t raisedTo;  // the price after one unlock
        bool warned;       // the shop says it did not take the stored price
    };
    // The last row starts at 2147483642; adding 10 would pass the largest int, 2147483647, so the
    // price stops there. Zero is replaced by 10 without a warning, unlike the values below zero.
    const std::vector<Case> cases = {
        {"below zero", -10, 100, 10, 20, true},
        {"the lowest int", std::numeric_limits<int32_t>::min(), 100, 10, 20, true},
        {"zero, as on a fresh install", 0, 100, 10, 20, false},
        {"the highest price stays the highest", kMax, 1e12f, kMax, kMax, false},
        {"a rise past the highest stops there", kMax - 5, 1e12f, kMax - 5, kMax, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().Relaunch();
        // Each row sells item 1, so it has to be locked again after the row before sold it.
        for (int no = 1; no < 9; ++no)
            progress::PlayerPrefs::SetInt(PrefKeys::UpgradeItemKey(no), 0);
        progress::PlayerPrefs::SetInt(PrefKeys::kBasePriceKey, c.stored);
        SetCoins(c.coins);
        core::LogCapture log;
        OpenUpgrades();
        EXPECT_EQ(PriceLabel(), std::to_string(c.shown));
        EXPECT_EQ(Pref(PrefKeys::kBasePriceKey), c.shown);
        EXPECT_EQ(CountLines(log, "\"basepricekey\" holds " + std::to_string(c.stored)),
                  c.warned ? 1 : 0);
        Game().Tap(RandomButton());
        Game().Wait(3);
        EXPECT_TRUE(Owned(1));
        // At 1e12 neighbouring floats lie 65536 apart, so this comparison cannot tell the two
        // highest prices from each other. For those rows the label and the stored price carry the
        // exact check.
        EXPECT_FLOAT_EQ(Game().Coins(), c.coins - static_cast<float>(c.shown))
            << "an unlock costs the price shown";
        EXPECT_EQ(Pref(PrefKeys::kBasePriceKey), c.raisedTo);
        EXPECT_EQ(PriceLabel(), std::to_string(c.raisedTo));
        CloseUpgrades();
        Game().Tap(In(ShopPanelNew(), "HideShopPanelNew"));
    }
}

// The shop writes 1 for an owned item and nothing else; any other stored value is one
// item state for every step (locked, as its cover shows), so the roulette that picks it
// also sells it and the shop never runs dry of what it shows as locked.
TEST_F(UpgradeShop, AnUnlockFlagOtherThanOneIsALockedItemThroughout) {
    struct Case {
        int no;
        int32_t stored;
    };
    for (const Case& c : {Case{1, 2}, Case{1, -1}, Case{4, 7}, Case{0, 2}}) {
        SCOPED_TRACE("item " + std::to_string(c.no) + " stored as " + std::to_string(c.stored));
        Game().Relaunch();
        for (int no = 0; no < 9; ++no)
            progress::PlayerPrefs::SetInt(PrefKeys::UpgradeItemKey(no), no == 0 ? 1 : 0);
        progress::PlayerPrefs::SetInt(PrefKeys::kBasePriceKey, 10);
        progress::PlayerPrefs::SetInt(PrefKeys::kSelectedBallNo, 0);
        // Has to follow the loop above, which would otherwise overwrite the odd value with 0 or 1.
        progress::PlayerPrefs::SetInt(PrefKeys::UpgradeItemKey(c.no), c.stored);
        SetCoins(100);
        core::LogCapture log;
        OpenUpgrades();
        // Opening the shop reports the odd flag exactly once, naming its key and the value it
        // held.
        EXPECT_EQ(CountLines(log, "\"" + PrefKeys::UpgradeItemKey(c.no) + "\" holds " +
                                      std::to_string(c.stored)),
                  1);
        if (c.no == 0) {
            // Item 0 is the free one: the shop gives it, as to a fresh install.
            EXPECT_TRUE(Owned(0));
            EXPECT_TRUE(Shows(0, "imgSelected"));
        } else {
            EXPECT_TRUE(Shows(c.no, "imgUnlocked")) << "covered";
            Game().Tap(Item(c.no));
            EXPECT_EQ(Upgrades().selectedBallNo, 0) << "a locked item is not selected";
            EXPECT_FALSE(Shows(c.no, "imgSelected"));
        }
        // Item 1 is the lowest locked item in every case.
        Game().Tap(RandomButton());
        Game().Wait(3);
        EXPECT_TRUE(Owned(1)) << "the roulette sold what it picked";
        // The sale costs the ordinary 10 of the 100 coins, even where item 1 itself held the odd
        // flag.
        EXPECT_FLOAT_EQ(Game().Coins(), 90);
        EXPECT_EQ(Upgrades().selectedBallNo, 1);
        EXPECT_EQ(PriceLabel(), "20");
        CloseUpgrades();
        Game().Tap(In(ShopPanelNew(), "HideShopPanelNew"));
    }
}

TEST_F(UpgradeShop, ItemsSitInAThreeByThreeGridCentredOnTheirPage) {
    OpenUpgrades();
    const float h = Upgrades().ballButton->rectTransform()->Height();
    const float w = Upgrades().OnlyPanel->rectTransform()->Width();
    struct Case {
        int no;
        engine::Vec2 at;
    };
    // Items run left to right and top to bottom, three to a row, with y growing upwards. Item 4 is
    // the centre at (0, 0), and item 8, in the last column and row, lies to the right and below.
    // Both steps are built from the button's height, plus 20 across and 15 down.
    for (const Case& c : {Case{4, {0, 0}}, Case{0, {-(h + 20), h + 15}},
                          Case{8, {h + 20, -(h + 15)}}, Case{2, {h + 20, h + 15}}}) {
        SCOPED_TRACE(c.no);
        const engine::Vec3 p = Item(c.no).LocalPosition();
        EXPECT_FLOAT_EQ(p.x, c.at.x);
        EXPECT_FLOAT_EQ(p.y, c.at.y);
        EXPECT_EQ(Item(c.no).name, std::to_string(c.no));
        EXPECT_EQ(Item(c.no).Parent()->name, "0") << "page 0";
    }
    const engine::Vec2 page = Upgrades().getPanelPosition(0);
    EXPECT_FLOAT_EQ(page.x, -w / 2) << "before the scroll view places it";
    EXPECT_FLOAT_EQ(page.y, 0);
    ASSERT_EQ(Upgrades().PanelHolder->ChildCount(), 1);
    const engine::Vec3 placed = Upgrades().PanelHolder->Child(0)->LocalPosition();
    EXPECT_FLOAT_EQ(placed.x, 0) << "the one page, placed by the scroll view";
    // Key names count pages and items from 1, while the item numbers start at 0: item 0 is
    // "p1item1unlocked" and item 8 is "p1item9unlocked".
    EXPECT_EQ(Upgrades().getKeyName(0), "p1item1unlocked");
    EXPECT_EQ(Upgrades().getKeyName(8), "p1item9unlocked");
}

// A finger on the grid drags the scroll view (the engine's drag events reach the snap),
// and with one page there is nowhere to go but back, however fast the swipe.
TEST_F(UpgradeShop, ADragOnTheOnePageGridSnapsBackToIt) {
    struct Case {
        const char* name;
        float distance;
        double seconds;
    };
    Own(4);  // a tap on it would select it
    OpenUpgrades();
    Game().Wait(0.5);  // the view's start-up glide is over
    auto& snap = *Upgrades().ScrollSnap->GetComponent<shop::ScrollSnapRect>();
    // Reads the position anew at each call, since the content moves between the checks.
    auto content = [&] { return Upgrades().PanelHolder->rectTransform()->AnchoredPosition(); };
    for (const Case& c : {Case{"fast swipe to the next page", 150, 0.2},
                          Case{"fast swipe to the previous page", -150, 0.2},
                          Case{"slow drag past halfway", 400, 0.6}}) {
        SCOPED_TRACE(c.name);
        engine::Rect r;
        ASSERT_TRUE(engine::CanvasRectOf(*Upgrades().ScrollSnap,
                                         engine::CanvasOf(*Upgrades().ScrollSnap), r));
        const engine::Vec2 start = r.Center();  // on item 4's button
        auto& events = Game().World().Events();
        events.PointerDown(start);
        Game().World().Frame(game_test::kFrame);
        const int frames = static_cast<int>(std::lround(c.seconds / game_test::kFrame));
        engine::Vec2 at = start;
        for (int f = 1; f <= frames; ++f) {
            // A positive distance moves the finger left, towards the next page. The position is
            // worked out from the start for each step, so the last one lands on the full distance
            // without summed rounding.
            at = {start.x - c.distance * static_cast<float>(f) / static_cast<float>(frames),
                  start.y};
            events.PointerMove(at);
            Game().World().Frame(game_test::kFrame);
        }
        // The content should sit near minus the distance: for 150, between -163 and -137.
        EXPECT_LT(std::abs(content().x + c.distance), 13) << "the content follows the finger";
        events.PointerUp(at);
        Game().World().Frame(game_test::kFrame);
        // The glide has begun one frame after the release, and the current page is already settled
        // as 0 while the content is still on its way back.
        EXPECT_TRUE(snap.Gliding());
        EXPECT_EQ(shop::ScrollSnapRect::_currentPage, 0);
        Game().Wait(1);
        EXPECT_FLOAT_EQ(content().x, 0);
        EXPECT_FLOAT_EQ(content().y, 0);
        EXPECT_FALSE(snap.Gliding());
        EXPECT_EQ(Upgrades().ShownPage(), 0);
    }
    // Item 4 is owned and lies under the finger, so a drag mistaken for a tap would have made the
    // selection 4.
    EXPECT_EQ(Upgrades().selectedBallNo, 0) << "a drag that started on a button is no tap";
}

// While a finger drags the grid, the cells are drawn only within the view (the tray),
// not under the panel's other controls or past its edge, and a cell dragged out of it can
// be neither seen nor tapped there. With its one page the shop shows no page buttons.
TEST_F(UpgradeShop, TheGridIsCutToItsViewWhileDraggedAndHasNoPageButtons) {
    Own(1);  // a tap on it would select it
    OpenUpgrades();
    Game().Wait(0.5);
    EXPECT_FALSE(In(GetMorePanel(), "PreviousScreen").ActiveSelf());
    EXPECT_FALSE(In(GetMorePanel(), "NextScreen").ActiveSelf());

    Node& view = *Upgrades().ScrollSnap;
    engine::Rect viewRect;
    ASSERT_TRUE(engine::CanvasRectOf(view, engine::CanvasOf(view), viewRect));
    auto& events = Game().World().Events();
    const engine::Vec2 start = viewRect.Center();
    events.PointerDown(start);
    Game().World().Frame(game_test::kFrame);
    for (int f = 1; f <= 20; ++f) {
        events.PointerMove({start.x + 20.0f * static_cast<float>(f), start.y});
        Game().World().Frame(game_test::kFrame);
    }
    // The finger is 400 units to the right: the middle column's cells are partly, the
    // right column's wholly past the view's right edge (it is 660 wide, the cells 190).
    int cut = 0, cells = 0;
    engine::ForEachDrawnNode(
        Game().World(), [&](Node& node, const engine::Canvas* canvas, const engine::Rect* clip) {
            bool underGrid = false;
            for (const Node* n = node.Parent(); n; n = n->Parent())
                underGrid |= n == Upgrades().PanelHolder.Get();
            if (!underGrid) return;
            ++cells;
            if (!clip) {
                ADD_FAILURE() << node.name << " is drawn without the view's clip";
                return;
            }
            EXPECT_EQ(*clip, viewRect) << node.name;
            engine::Rect r;
            if (engine::CanvasRectOf(node, canvas, r) && r.Intersection(*clip).Empty()) ++cut;
        });
    EXPECT_GT(cells, 0);
    EXPECT_GT(cut, 0) << "the right column is out of sight";

    video::SceneDrawer drawer;
    video::NullRenderer renderer;
    drawer.DrawFrame(Game().World(), renderer);
    EXPECT_GT(renderer.CutAwayDraws(), 0);

    // Item 1's button (top middle) now sits across the view's right edge: a press beside
    // the view, on the part of it out of sight, reaches the panel, not the item.
    const engine::Vec2 item = CentreOf(Item(1));
    ASSERT_GT(item.x + 95, viewRect.x + viewRect.width);
    const engine::Vec2 beside{viewRect.x + viewRect.width + 10, item.y};
    Node* hit = Game().World().Events().HitTest(Game().World(), beside);
    ASSERT_TRUE(hit);
    for (const Node* n = hit; n; n = n->Parent())
        EXPECT_NE(n, Upgrades().PanelHolder.Get()) << "hit " << hit->name;

    events.PointerUp({start.x + 400, start.y});
    Game().Wait(1);
    EXPECT_EQ(Upgrades().selectedBallNo, 0);
}

TEST_F(UpgradeShop, ClosingTheShopSavesTheWalletAndShowsTheBalance) {
    OpenUpgrades();
    Game().Tap(RandomButton());
    Game().Wait(3);
    ASSERT_FLOAT_EQ(Game().Coins(), 25);
    EXPECT_EQ(StartLabel(), "25") << "the start screen's label, under the shop, follows the wallet";
    core::LogCapture log;
    CloseUpgrades();
    EXPECT_EQ(CountLines(log, "Save is Complete"), 1);
    EXPECT_EQ(StartLabel(), "25");
    EXPECT_EQ(CardLabel(), "25");
    EXPECT_TRUE(ShopPanelNew().ActiveSelf());
    EXPECT_FALSE(GetMorePanel().ActiveSelf());
}

// The gift is bound to the opening of the upgrade shop: the first one writes it, and
// no later one (nor a relaunch) writes over what the key holds.
TEST_F(UpgradeShop, TheFirstOpeningWritesTheGiftOfTelemetryCoinsOnce) {
    EXPECT_FALSE(progress::PlayerPrefs::HasKey(PrefKeys::kTotalCoinsCount));
    OpenUpgrades();
    EXPECT_EQ(Pref(PrefKeys::kTotalCoinsCount), 10000);
    progress::PlayerPrefs::SetInt(PrefKeys::kTotalCoinsCount, 3);
    CloseUpgrades();
    OpenUpgrades();
    EXPECT_EQ(Pref(PrefKeys::kTotalCoinsCount), 3);
    Game().Relaunch();
    OpenUpgrades();
    EXPECT_EQ(Pref(PrefKeys::kTotalCoinsCount), 3);
    Upgrades().give10BucksForFirstTime();
    EXPECT_EQ(Pref(PrefKeys::kTotalCoinsCount), 3);
    EXPECT_FLOAT_EQ(Game().Coins(), 35) << "the wallet is another matter";
}

}  // namespace
}  // namespace shop_test
