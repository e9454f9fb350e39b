// The key reward panel on the start screen, on the exact clock: the key bank and its
// one free grant, the deal, the hand-out order, the guard between two taps, an opening's
// timeline with its key flight, coin flight and count-up, the board's end, the rewarded
// video for keys, and what closing the panel in the middle of an opening leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Resources.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/CoinText.h"
#include "rewards/RewardPanelFixture.h"
#include "services/CoinAnimation.h"

namespace rewards_test {
namespace {

using engine::Vec3;
using game_test::kFrame;
using progress::FloatText;

float Wallet() {
    return progress::SaveLevel::Instance->coinNumber;
}

float SavedWallet(const std::string& folder) {
    return nlohmann::json::parse(progress_test::ReadFile(folder + "/levels.json"))["coinNumber"]
        .get<float>();
}

bool KeyShown(RandomRewardPanelManager& panel, int place) {
    return panel.KeyHolder->Find("Keyplace" + std::to_string(place) + "/key")->ActiveSelf();
}

int KeysShown(RandomRewardPanelManager& panel) {
    int shown = 0;
    for (int place = 1; place <= 3; ++place) shown += KeyShown(panel, place) ? 1 : 0;
    return shown;
}

float Distance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(RewardPanelTest, TheFirstOpeningEverGrantsTwoKeysAndOnlyOnce) {
    ASSERT_FALSE(progress::PlayerPrefs::HasKey(progress::PrefKeys::kPuzzleGameUnlockedKeysAmount));
    Open();
    EXPECT_EQ(StoredKeys(), 2);
    EXPECT_EQ(Panel().numberOfUnlockedKeys, 2);
    EXPECT_TRUE(KeyShown(Panel(), 1));
    EXPECT_TRUE(KeyShown(Panel(), 2));
    EXPECT_FALSE(KeyShown(Panel(), 3));

    TapSlot(0);
    game.Wait(1);
    Close();
    Open();
    EXPECT_EQ(StoredKeys(), 1) << "the second opening grants nothing";

    // Nor does a later launch: the entry exists for good.
    game.Relaunch();
    SetUp();
    Open();
    EXPECT_EQ(StoredKeys(), 1);
    EXPECT_EQ(KeysShown(Panel()), 1);
}

TEST_F(RewardPanelTest, TheDealShowsTheStoredKeysAndWhatTheyAllow) {
    struct Case {
        int stored;
        bool videoOffered;  // the ad button instead of the hint and the key row
    };
    // A stored 0 is an entry: it grants nothing.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.stored);
        StoreKeys(c.stored);
        Open();
        EXPECT_EQ(StoredKeys(), c.stored);
        EXPECT_EQ(KeysShown(Panel()), c.stored);
        EXPECT_EQ(Panel().adWatchBtn->ActiveSelf(), c.videoOffered);
        EXPECT_EQ(Panel().tapToOpen->node().ActiveSelf(), !c.videoOffered);
        EXPECT_EQ(Panel().KeyHolder->ActiveSelf(), !c.videoOffered);
        Close();
    }
}

TEST_F(RewardPanelTest, TheKeyBankAddsUpToThreeAndIsFullAtExactlyThree) {
    struct Case {
        int stored, added, expected;
    };
    constexpr int kMost = std::numeric_limits<int32_t>::max();
    constexpr int kLeast = std::numeric_limits<int32_t>::min();
    // A count below none (only an edit from outside the game writes one) adds from none,
    // and no stored count overflows the sum.
    for (const Case c : {Case{2, 3, 3}, Case{0, 2, 2}, Case{3, 1, 3}, Case{1, 1, 2}, Case{-5, 3, 3},
                         Case{-1, 2, 2}, Case{kLeast, 3, 3}, Case{kMost, 3, 3}}) {
        SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.added));
        StoreKeys(c.stored);
        RandomRewardPanelManager::addUnlockedKeysAmount(c.added);
        EXPECT_EQ(RandomRewardPanelManager::getUnlockedKeysAmount(), c.expected);
        EXPECT_EQ(RandomRewardPanelManager::isUnlockedKeysFulled(), c.expected == 3);
    }
    // Setting has no cap; but a count beyond the places (only an edit from outside the
    // game stores one) reads as three, with one warning naming the key.
    core::LogCapture log;
    RandomRewardPanelManager::setUnlockedKeysAmount(5);
    EXPECT_EQ(
        progress::PlayerPrefs::Store()->GetInt(progress::PrefKeys::kPuzzleGameUnlockedKeysAmount),
        5);
    EXPECT_EQ(StoredKeys(), 3);
    EXPECT_TRUE(RandomRewardPanelManager::isUnlockedKeysFulled());
    EXPECT_EQ(log.Count(core::LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning,
                               "\"puzzleGameUnlockedKeysAmount\" holds 5, outside what the game "
                               "stores (0 to 3); it reads as 3"));
}

TEST_F(RewardPanelTest, EveryOpeningDealsAFreshBoardOfTheTableRearranged) {
    const std::vector<int> table = {1, 2, 2, 4, 5, 5, 6, 7, 18};
    std::vector<std::vector<int>> deals;
    std::vector<engine::Ref<Node>> previous;
    for (int opening = 0; opening < 5; ++opening) {
        SCOPED_TRACE(opening);
        Open();
        RandomRewardPanelManager& panel = Panel();
        std::vector<int> amounts = DealtAmounts();
        deals.push_back(amounts);
        std::sort(amounts.begin(), amounts.end());
        EXPECT_EQ(amounts, table);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(panel.board.Dealt()[static_cast<size_t>(i)].type, 3);
            EXPECT_FALSE(panel.board.HandedOut(i));
            EXPECT_FALSE(panel.board.IsOpen(i));
        }
        EXPECT_EQ(panel.lblReward->text, "18");
        EXPECT_EQ(Counter(), FloatText(Wallet()));

        ASSERT_EQ(panel.itemBtn.size(), 9u);
        for (int i = 0; i < 9; ++i) {
            Node& slot = Slot(i);
            EXPECT_EQ(slot.name, std::to_string(i));
            EXPECT_EQ(slot.Parent(), &PanelNode());
            EXPECT_TRUE(slot.ActiveInHierarchy());
            EXPECT_TRUE(Shows(slot, "imgLocked"));
            EXPECT_FALSE(Shows(slot, "imgUnlocked"));
            EXPECT_FALSE(Shows(slot, "coinImage"));
            EXPECT_FALSE(Shows(slot, "lblAmount"));
        }
        // The slots of the board before are gone.
        for (const engine::Ref<Node>& old : previous) EXPECT_FALSE(old);
        previous = panel.itemBtn;

        // Opening a box changes nothing of the next deal but the stored keys.
        if (StoredKeys() > 0) {
            const int keys = StoredKeys();
            TapSlot(opening);
            game.Wait(1);
            EXPECT_EQ(StoredKeys(), keys - 1);
        }
        const int keysAtClose = StoredKeys();
        Close();
        game.Wait(kFrame);
        Open();
        EXPECT_EQ(Panel().numberOfUnlockedKeys, keysAtClose);
        for (int i = 0; i < 9; ++i) EXPECT_TRUE(Shows(Slot(i), "imgLocked"));
        Close();
    }
    // A new shuffle every time.
    std::sort(deals.begin(), deals.end());
    EXPECT_GT(std::unique(deals.begin(), deals.end()) - deals.begin(), 1);
}

// A copy of the panel deals and opens its own board: a tap on one of its boxes spends a key
// on the copy, not on the panel it was copied from.
TEST_F(RewardPanelTest, ACopiedPanelOpensItsOwnBoxes) {
    Open();
    RandomRewardPanelManager& original = Panel();
    Node& copyNode = engine::Instantiate(PanelNode(), PanelNode().Parent());
    game.Wait(0.35);
    auto* copy = copyNode.GetComponent<RandomRewardPanelManager>();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->itemBtn.size(), 9u);
    Node& box = *copy->itemBtn[4];
    ASSERT_EQ(box.Parent(), &copyNode) << "the copy deals its own boxes";
    const float before = game.Coins();
    game.Tap(box);
    ASSERT_TRUE(copy->board.IsOpen(4));
    EXPECT_FALSE(original.board.IsOpen(4));
    EXPECT_FLOAT_EQ(game.Coins(), before + static_cast<float>(copy->board.Paid(4)->amount));
    game.Wait(1.2);
    EXPECT_TRUE(Shows(box, "lblAmount")) << "the copy's box shows what it paid";
}

// What the original has in the air stays the original's: the copy, dealing its own board
// as it wakes, drops only its own copies of the flying key and coins.
TEST_F(RewardPanelTest, ACopyMadeMidOpeningLeavesTheOriginalsOpeningToEnd) {
    Open();
    TapSlot(4);
    ASSERT_TRUE(Opened(4));
    ASSERT_EQ(LiveCopies("key"), 1) << "the key is on its way";
    engine::Instantiate(PanelNode(), PanelNode().Parent());
    game.Wait(1.2);
    EXPECT_TRUE(Shows(Slot(4), "lblAmount")) << "the original's box opened all the same";
    EXPECT_TRUE(Panel().canItemOpenNow) << "and takes the next tap";
}

// The deal's generator is new every time, seeded from the game's own: a run given a seed
// (tests, --seed) deals the same boards again, launch after launch.
TEST_F(RewardPanelTest, ARunWithTheSameSeedDealsTheSameBoards) {
    std::vector<std::vector<int>> first;
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        if (launch > 0) {
            game.Relaunch();
            SetUp();
        }
        std::vector<std::vector<int>> deals;
        for (int opening = 0; opening < 3; ++opening) {
            Open();
            deals.push_back(DealtAmounts());
            Close();
        }
        if (launch == 0)
            first = deals;
        else
            EXPECT_EQ(deals, first);
    }
}

TEST_F(RewardPanelTest, SlotsArePlacedByTheTemplatesHeight) {
    Open();
    RandomRewardPanelManager& panel = Panel();
    // The scene's slots are 240 high; the grid sits 75 below the panel's centre.
    for (const auto& [slot, at] :
         std::map<int, Vec3>{{0, {-250, 165, 0}}, {4, {0, -75, 0}}, {8, {250, -315, 0}}}) {
        EXPECT_EQ(Slot(slot).LocalPosition(), at) << slot;
        EXPECT_EQ(panel.getItemPosition(slot), at) << slot;
    }
    panel.btnItems->rectTransform()->sizeDelta = {100, 100};
    for (const auto& [slot, at] :
         std::map<int, Vec3>{{0, {-110, 25, 0}}, {4, {0, -75, 0}}, {8, {110, -175, 0}}})
        EXPECT_EQ(panel.getItemPosition(slot), at) << slot;
}

TEST_F(RewardPanelTest, RewardsGoOutInTheOrderOfOpeningNotOfTheSlots) {
    StoreKeys(3);
    Open();
    const std::vector<int> dealt = DealtAmounts();
    float expected = Wallet();
    const std::vector<int> order = {7, 2, 4};
    for (size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(order[k]);
        TapSlot(order[k]);
        expected += static_cast<float>(dealt[k]);
        // Paid and saved at the tap, before anything of the opening is shown.
        EXPECT_EQ(Wallet(), expected);
        EXPECT_EQ(SavedWallet(data.Path()), expected);
        ASSERT_TRUE(Panel().board.Paid(order[k]));
        EXPECT_EQ(Panel().board.Paid(order[k])->amount, dealt[k]);
        EXPECT_TRUE(Panel().board.HandedOut(static_cast<int>(k)));
        game.Wait(0.8);
    }
    game.Wait(1);
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(Slot(order[k]).Find("lblAmount")->GetComponent<engine::Text>()->text,
                  std::to_string(dealt[k]));
}

TEST_F(RewardPanelTest, ATapWhileAKeyIsOnItsWayIsIgnoredAndOneAfterItOpens) {
    StoreKeys(3);
    Open();
    const float before = Wallet();
    TapSlot(0);
    const float paid = Wallet();
    ASSERT_GT(paid, before);

    game.Wait(0.3 - kFrame);  // the second tap lands 0.3 s after the first
    TapSlot(1);
    EXPECT_FALSE(Opened(1));
    EXPECT_EQ(StoredKeys(), 2);
    EXPECT_EQ(Wallet(), paid);

    game.Wait(0.5 - kFrame);  // 0.8 s after the first
    TapSlot(1);
    EXPECT_TRUE(Opened(1));
    EXPECT_EQ(StoredKeys(), 1);

    // An open box takes no more taps.
    game.Wait(0.8);
    const float now = Wallet();
    TapSlot(0);
    TapSlot(1);
    EXPECT_EQ(StoredKeys(), 1);
    EXPECT_EQ(Wallet(), now);
}

// From the tap: the key flies 0.5 s from its place to the box, stays 0.2 s, then the lock
// opens with the burst; 0.3 s later the box shows its amount on the opened background.
TEST_F(RewardPanelTest, AnOpeningRunsFromKeyFlightToRevealOnItsTimeline) {
    StoreKeys(1);
    Open();
    Node& slot = Slot(4);
    const Vec3 from = Panel().KeyHolder->Find("Keyplace1/key")->Position();
    TapSlot(4);
    ASSERT_EQ(LiveCopies("key"), 1);
    EXPECT_FALSE(KeyShown(Panel(), 1)) << "the spent key leaves its place at once";
    EXPECT_EQ(Vibrations(), 1u);

    game.Wait(0.5);
    Node* key = PanelNode().Find("key");
    ASSERT_TRUE(key);
    EXPECT_LT(Distance(key->Position(), slot.Position()), 1.0f);
    EXPECT_GT(Distance(from, slot.Position()), 100.0f);
    EXPECT_TRUE(Shows(slot, "imgLocked"));
    EXPECT_FALSE(Panel().canItemOpenNow);

    game.Wait(0.25);  // 0.75 s
    EXPECT_EQ(LiveCopies("key"), 0);
    EXPECT_TRUE(Panel().canItemOpenNow);
    EXPECT_FALSE(Shows(slot, "imgLocked"));
    EXPECT_TRUE(Shows(slot, "imgUnlocked"));
    Node* burst = slot.Find("Burst");
    ASSERT_TRUE(burst);
    EXPECT_TRUE(burst->ActiveSelf());
    EXPECT_EQ(burst->GetComponent<engine::Image>()->sprite.resourcePath, "RewardPanel/star-blust");
    EXPECT_FALSE(Shows(slot, "coinImage"));

    game.Wait(0.3);  // 1.05 s
    EXPECT_FALSE(burst->ActiveSelf()) << "hidden once grown";
    EXPECT_EQ(burst->LocalScale(), (Vec3{3, 3, 1}));
    EXPECT_FLOAT_EQ(burst->GetComponent<engine::Image>()->color.a, 0.7f);
    EXPECT_FALSE(Shows(slot, "imgUnlocked"));
    EXPECT_TRUE(Shows(slot, "coinImage"));
    EXPECT_TRUE(Shows(slot, "lblAmount"));
    EXPECT_EQ(slot.GetComponent<engine::Image>()->sprite.resourcePath,
              "RewardPanel/puzzle-game-slot");
    EXPECT_EQ(LiveCopies("CoinFly"), 1) << "the coin flight has begun";
}

TEST_F(RewardPanelTest, KeysFlyFromTheLastFilledPlaceFirst) {
    StoreKeys(3);
    Open();
    std::vector<Vec3> places;
    for (int place = 1; place <= 3; ++place)
        places.push_back(
            Panel().KeyHolder->Find("Keyplace" + std::to_string(place) + "/key")->Position());
    for (int expected : {3, 2, 1}) {
        SCOPED_TRACE(expected);
        TapSlot(expected);
        Node* key = PanelNode().Find("key");
        ASSERT_TRUE(key);
        int nearest = 0;
        for (int place = 1; place < 3; ++place)
            if (Distance(key->Position(), places[place]) <
                Distance(key->Position(), places[nearest]))
                nearest = place;
        EXPECT_EQ(nearest + 1, expected);
        for (int place = 1; place <= 3; ++place)
            EXPECT_EQ(KeyShown(Panel(), place), place < expected);
        game.Wait(0.8);
    }
}

TEST_F(RewardPanelTest, UpToFifteenCoinsFlyAndCountThenTheCounterShowsTheWallet) {
    struct Case {
        int amount, coins;
    };
    StoreKeys(3);
    Open();
    int slot = 0;
    for (const Case c : {Case{18, 15}, Case{1, 1}, Case{7, 7}}) {
        SCOPED_TRACE(c.amount);
        HandOutNext(c.amount);
        const float before = Wallet();
        const size_t buzzes = Vibrations();
        TapSlot(slot++);
        EXPECT_EQ(Wallet(), before + static_cast<float>(c.amount)) << "paid at the tap";

        // Frame by frame until the count-up is over: the counter's texts in order, when
        // it first changed, and the most coins in the air at once, with their names.
        std::vector<std::string> texts{Counter()};
        double firstStep = -1;
        int mostCoins = 0;
        std::vector<std::string> names;
        for (double t = kFrame; t < 3.6; t += kFrame) {  // seconds after the tap's frame
            game.Wait(kFrame);
            if (Counter() != texts.back()) {
                if (firstStep < 0) firstStep = t;
                texts.push_back(Counter());
            }
            if (FlyingCoins() > mostCoins) {
                mostCoins = FlyingCoins();
                names.clear();
                for (int i = 0; i < CoinLayer().ChildCount(); ++i)
                    names.push_back(CoinLayer().Child(i)->name);
            }
        }

        std::vector<std::string> expected;
        for (int step = 0; step <= c.coins; ++step)
            expected.push_back(FloatText(before + static_cast<float>(step)));
        if (c.amount > c.coins) expected.push_back(FloatText(Wallet()));
        EXPECT_EQ(texts, expected);
        // The first coin lands, and the counter steps, 2.5 s after the tap; each of the
        // chained tweens before it may start moving in the frame it is made.
        EXPECT_NEAR(firstStep, 2.5, 3 * kFrame);
        EXPECT_EQ(mostCoins, c.coins);
        std::vector<std::string> expectedNames;
        for (int i = 0; i < c.coins; ++i) expectedNames.push_back(std::to_string(i));
        EXPECT_EQ(names, expectedNames);
        EXPECT_EQ(Vibrations() - buzzes, static_cast<size_t>(1 + c.coins))
            << "one at the tap and one at every step";
        EXPECT_EQ(FlyingCoins(), 0);
        EXPECT_EQ(LiveCopies("CoinFly"), 0);
    }
}

TEST_F(RewardPanelTest, ACountUpFromAFractionalCounterEndsOnTheWalletsAmount) {
    struct Case {
        float add;  // to the wallet before the panel opens
        int amount;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {7.5f, 5, {"42.5", "43.5", "44.5", "45.5", "46.5", "47.5"}},
        {0,
         18,
         {"47.5", "48.5", "49.5", "50.5", "51.5", "52.5", "53.5", "54.5", "55.5", "56.5", "57.5",
          "58.5", "59.5", "60.5", "61.5", "62.5", "65.5"}},
        // A fraction that a float does not hold exactly counts on without noise.
        {0.1f, 2, {"65.6", "66.6", "67.6"}},
    };
    StoreKeys(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        if (c.add != 0) progress::SaveLevel::Instance->CoinIncrease(c.add);
        Open();
        HandOutNext(c.amount);
        std::vector<std::string> texts{Counter()};
        TapSlot(0);
        for (int f = 0; f < static_cast<int>(3.6 / kFrame); ++f) {
            game.Wait(kFrame);
            if (Counter() != texts.back()) texts.push_back(Counter());
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(Counter(), FloatText(Wallet()));
        Close();
    }
}

// Openings tapped one after the other overlap: the coins of the first are still on their
// way when the next is paid. The counter counts every opening's coins on from where the
// one before left it, never shows more than the wallet holds, and never goes down.
TEST_F(RewardPanelTest, OverlappingOpeningsCountUpOneAfterTheOtherToTheWallet) {
    struct Case {
        const char* name;
        std::vector<int> amounts;  // in the order the boxes are tapped
        double gap;                // seconds between two taps
        float wallet;              // before the panel opens; 0 leaves it as it is
    };
    const std::vector<Case> cases = {
        {"one after the other", {18, 7, 5}, 0.8, 0},
        // The next count-up starts just before the one before it ends.
        {"as soon as taps are taken", {18, 6, 2}, 0.7 + kFrame, 0},
        {"small rewards", {1, 2, 4}, 0.8, 0},
        {"from a fraction", {18, 5}, 0.8, 42.5f},
        // The first count-up ends below 64 with the wallet above it, where a float's
        // steps halve.
        {"from a fraction a float does not hold", {18, 5}, 0.8, 42.2f},
    };
    // The decimals of a counter's text: the count goes in whole coins.
    auto decimals = [](const std::string& text) {
        const size_t point = text.find('.');
        return point == std::string::npos ? std::string() : text.substr(point);
    };
    StoreKeys(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Straight into the record: the first payment saves it.
        if (c.wallet != 0) progress::SaveLevel::Instance->coinNumber = c.wallet;
        StoreKeys(3);
        Open();
        const float before = Wallet();
        std::vector<std::string> texts{Counter()};
        auto watch = [&](double seconds) {
            for (int f = 0; f < static_cast<int>(std::lround(seconds / kFrame)); ++f) {
                game.Wait(kFrame);
                if (Counter() != texts.back()) texts.push_back(Counter());
                ASSERT_LE(std::stof(Counter()), Wallet()) << "more than the wallet holds";
            }
        };
        for (size_t k = 0; k < c.amounts.size(); ++k) {
            HandOutNext(c.amounts[k]);
            TapSlot(static_cast<int>(k));
            ASSERT_TRUE(Opened(static_cast<int>(k)));
            watch(k + 1 < c.amounts.size() ? c.gap - kFrame : 0);
        }
        watch(4);

        float paid = 0;
        for (int amount : c.amounts) paid += static_cast<float>(amount);
        EXPECT_EQ(Wallet(), before + paid);
        EXPECT_EQ(Counter(), FloatText(Wallet()));
        for (size_t i = 1; i < texts.size(); ++i) {
            EXPECT_GT(std::stof(texts[i]), std::stof(texts[i - 1]))
                << texts[i - 1] << " then " << texts[i];
            EXPECT_EQ(decimals(texts[i]), decimals(texts[0])) << texts[i];
        }
        Close();
    }
}

TEST_F(RewardPanelTest, TheNinthOpeningShowsTheNewBoardButtonAndEndsTheBoard) {
    Open();
    const float before = Wallet();
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Panel().unlockDragonBtn->ActiveSelf());
        if (StoredKeys() == 0) {
            // Out of keys: the box offers the video, which refills the bank.
            TapSlot(i);
            ASSERT_TRUE(game.ads.ShowingRewarded());
            EXPECT_FALSE(Opened(i));
            game.ads.FinishRewarded(true);
            EXPECT_EQ(StoredKeys(), 3);
        }
        TapSlot(i);
        EXPECT_TRUE(Opened(i));
        game.Wait(0.8);
    }
    EXPECT_EQ(Wallet(), before + 50) << "a full board pays 50";
    EXPECT_TRUE(Panel().isCollectCompleted());
    EXPECT_TRUE(Panel().unlockDragonBtn->ActiveSelf());
    EXPECT_FALSE(Panel().KeyHolder->ActiveSelf());
    EXPECT_FALSE(Panel().tapToOpen->node().ActiveSelf());
    EXPECT_FALSE(Panel().adWatchBtn->ActiveSelf());

    // Nothing more on this board, not even a video offer.
    game.Wait(3);
    const int shown = game.ads.rewardedShown;
    const int keys = StoredKeys();
    for (int i = 0; i < 9; ++i) TapSlot(i);
    EXPECT_EQ(Wallet(), before + 50);
    EXPECT_EQ(StoredKeys(), keys);
    EXPECT_EQ(game.ads.rewardedShown, shown);

    game.Tap(Button("InititalizeAgain"));
    EXPECT_FALSE(Panel().unlockDragonBtn->ActiveSelf());
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(Shows(Slot(i), "imgLocked"));
    EXPECT_FALSE(Panel().isCollectCompleted());
}

TEST_F(RewardPanelTest, WithoutKeysOrAVideoTheNoticeShowsForHalfASecond) {
    StoreKeys(0);
    game.ads.rewardedLoaded = false;
    Open();
    const float before = Wallet();
    engine::Node& notice = Panel().lblNoAd->node();
    for (const char* way : {"box", "video button"}) {
        SCOPED_TRACE(way);
        if (std::string(way) == "box")
            TapSlot(4);
        else
            game.Tap(Button("watchAds"));
        EXPECT_TRUE(notice.ActiveSelf());
        game.Wait(0.45);
        EXPECT_TRUE(notice.ActiveSelf());
        game.Wait(0.1);
        EXPECT_FALSE(notice.ActiveSelf());
        EXPECT_EQ(StoredKeys(), 0);
        EXPECT_EQ(Wallet(), before);
        EXPECT_FALSE(Opened(4));
        EXPECT_EQ(game.ads.rewardedShown, 0);
    }
    // Closed while it shows, the notice does not come back with the next board.
    TapSlot(4);
    Close();
    game.Wait(1);
    Open();
    EXPECT_FALSE(notice.ActiveSelf());
}

TEST_F(RewardPanelTest, AVideoWatchedToTheEndFillsTheBankToThreeKeys) {
    struct Case {
        int stored;
        bool completed;
        int expected;
    };
    // A count below none, written from outside the game, shows no keys and offers the
    // video like none; watched to the end, the video fills the bank all the same.
    for (const Case c : {Case{0, true, 3}, Case{1, true, 3}, Case{2, true, 3}, Case{0, false, 0},
                         Case{1, false, 1}, Case{-5, true, 3}, Case{-1, true, 3}}) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.completed ? " watched" : " closed early"));
        StoreKeys(c.stored);
        Open();
        // Without keys the player reaches the video through a box; with keys the scene
        // can still ask for one.
        if (c.stored <= 0)
            TapSlot(0);
        else
            Panel().watchAds();
        ASSERT_TRUE(game.ads.ShowingRewarded());
        game.ads.FinishRewarded(c.completed);
        EXPECT_EQ(StoredKeys(), c.expected);
        EXPECT_EQ(Panel().numberOfUnlockedKeys, c.expected);
        EXPECT_EQ(KeysShown(Panel()), c.expected);
        EXPECT_EQ(Panel().adWatchBtn->ActiveSelf(), c.expected == 0);
        EXPECT_EQ(Panel().tapToOpen->node().ActiveSelf(), c.expected > 0);
        EXPECT_FALSE(Opened(0));
        Close();
    }
}

// The payment is booked at the tap; whenever the panel closes (or a new board is dealt)
// after it, the opening's key copy and coins go, its count-up never runs on the next
// board, and nothing is paid again.
TEST_F(RewardPanelTest, EndingABoardMidOpeningLeavesNothingBehindAndPaysOnce) {
    struct Case {
        double after;  // seconds after the tap
        const char* moment;
        bool newBoard;  // dealt again while open, rather than closed and opened
    };
    const std::vector<Case> cases = {
        {0.3, "key in flight", false},   {0.85, "burst", false},
        {1.5, "coins in flight", false}, {2.7, "counting up", false},
        {0.3, "key in flight", true},    {1.5, "coins in flight", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moment) + (c.newBoard ? ", new board" : ", closed"));
        StoreKeys(1);
        Open();
        const float before = Wallet();
        HandOutNext(18);
        TapSlot(4);
        game.Wait(c.after - kFrame);
        if (c.newBoard) {
            Panel().InititalizeAgain();
        } else {
            Close();
            game.Wait(4);
            EXPECT_EQ(LiveCopies("key"), 0);
            EXPECT_EQ(FlyingCoins(), 0);
            Open();
        }
        game.Wait(kFrame);
        EXPECT_EQ(LiveCopies("key"), 0);
        EXPECT_EQ(LiveCopies("CoinFly"), 0);
        EXPECT_EQ(FlyingCoins(), 0);
        EXPECT_EQ(Wallet(), before + 18);
        EXPECT_EQ(SavedWallet(data.Path()), before + 18);
        EXPECT_EQ(StoredKeys(), 0);
        EXPECT_EQ(Counter(), FloatText(Wallet()));

        // What the old opening had still to come shows on no box of the new board, and
        // its count-up never runs on the new board's counter.
        const std::string shown = Counter();
        for (int f = 0; f < static_cast<int>(4 / kFrame); ++f) {
            game.Wait(kFrame);
            if (Counter() != shown) {
                ADD_FAILURE() << "the counter moved to " << Counter();
                break;
            }
        }
        for (int i = 0; i < 9; ++i) {
            EXPECT_TRUE(Shows(Slot(i), "imgLocked")) << i;
            EXPECT_FALSE(Shows(Slot(i), "coinImage")) << i;
        }
        EXPECT_EQ(Counter(), FloatText(Wallet()));
        EXPECT_EQ(Wallet(), before + 18);
        EXPECT_TRUE(Panel().canItemOpenNow);
        Close();
    }
}

TEST_F(RewardPanelTest, ABankHoldingMoreKeysThanPlacesStillOpensTheBox) {
    // It holds the most keys there are places for, and each box takes one of them.
    StoreKeys(5);
    Open();
    TapSlot(2);
    EXPECT_EQ(StoredKeys(), 2);
    game.Wait(1.1);
    EXPECT_TRUE(Shows(Slot(2), "coinImage"));
    EXPECT_EQ(LiveCopies("key"), 0);
    EXPECT_TRUE(Panel().canItemOpenNow);
}

TEST_F(RewardPanelTest, ClosingThePanelShowsItsWinningsOnTheStartScreen) {
    Open();
    TapSlot(0);
    game.Wait(3.5);
    Close();
    EXPECT_FALSE(PanelNode().ActiveSelf());
    EXPECT_EQ(game.Ui().coinMainMenuShop->text, progress::CoinText(Wallet()));
}

}  // namespace
}  // namespace rewards_test

namespace rewards_test {
namespace {

// An opening sounds as it goes: the tap, the key landing, the lock springing open, then
// one tick per coin counted; a video's keys land with the key sound too.
TEST_F(RewardPanelTest, AnOpeningSoundsItsTapKeyRevealAndEveryCoinCounted) {
    StoreKeys(1);
    Open();
    HandOutNext(7);
    const size_t from = game.Audio().effects.size();
    TapSlot(4);
    game.Wait(4);
    std::vector<std::string> heard(game.Audio().effects.begin() + static_cast<long>(from),
                                   game.Audio().effects.end());
    std::vector<std::string> expected{"tapReward", "keyArrival", "unlockRandom"};
    expected.insert(expected.end(), 7, "coinTick");
    EXPECT_EQ(heard, expected);

    // No keys left: a box asks for a video, whose keys arrive with their sound.
    game.ads.rewardedLoaded = true;
    TapSlot(0);
    ASSERT_TRUE(game.ads.ShowingRewarded());
    const size_t beforeVideo = game.Audio().effects.size();
    game.ads.FinishRewarded(true);
    ASSERT_EQ(game.Audio().effects.size(), beforeVideo + 1);
    EXPECT_EQ(game.Audio().effects.back(), "keyArrival");
}

}  // namespace
}  // namespace rewards_test
