#pragma once
// The key reward panel in the real game: a fresh install on the start screen, the ad
// package up (a second after launch) and recording, the phone's vibrator modelled, and
// a finger that opens the panel and taps its boxes through the same input as a player.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameFixture.h"
#include "platform/engine/Widgets.h"
#include "platform/sdk/LocalAndroidRuntime.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/SaveLevel.h"
#include "rewards/RandomRewardPanelManager.h"

namespace rewards_test {

using engine::Node;
using rewards::RandomRewardPanelManager;

class RewardPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game.World().Services().android = &android;
        game.Wait(1.1);  // the ad package starts a second after launch
    }

    // What the key bank holds before the panel first opens; absent on a fresh install.
    static void StoreKeys(int keys) {
        progress::PlayerPrefs::SetInt(progress::PrefKeys::kPuzzleGameUnlockedKeysAmount, keys);
    }
    static int StoredKeys() {
        return progress::PlayerPrefs::GetInt(progress::PrefKeys::kPuzzleGameUnlockedKeysAmount, 0);
    }

    Node& Button(const std::string& name) {
        Node* node = game.World().Find(name);
        if (!node) ADD_FAILURE() << "no active node " << name;
        return *node;
    }
    // Taps the start screen's button, then waits out the panel's guard against a finger
    // that was still on its way.
    void Open() {
        game.Tap(Button("OpenRewardPanel"));
        game.Wait(0.35);
    }
    void Close() { game.Tap(Button("crossCallBack")); }

    RandomRewardPanelManager& Panel() { return *game.Find<RandomRewardPanelManager>(); }
    Node& PanelNode() { return Panel().node(); }
    Node& Slot(int i) { return *Panel().itemBtn.at(static_cast<size_t>(i)); }
    void TapSlot(int i) { game.Tap(Slot(i)); }
    bool Shows(Node& slot, const char* child) { return slot.Find(child)->ActiveSelf(); }
    bool Opened(int i) { return Panel().board.IsOpen(i); }

    // The amounts of the dealt rows, in hand-out order.
    std::vector<int> DealtAmounts() {
        std::vector<int> amounts;
        for (const auto& reward : Panel().board.Dealt()) amounts.push_back(reward.amount);
        return amounts;
    }
    // Makes `amount` the reward the next opening hands out (the first row still to go),
    // keeping the board a rearrangement of the table.
    void HandOutNext(int amount) {
        rewards::RewardBoard& board = Panel().board;
        const int next = Panel().currentCollectableItemsIndex();
        for (int i = next; i < rewards::RewardBoard::kSlots; ++i)
            if (board.Dealt()[static_cast<size_t>(i)].amount == amount) {
                board.Swap(i, next);
                return;
            }
        ADD_FAILURE() << "no row still to go pays " << amount;
    }

    std::string Counter() { return Panel().coinCounterText->text; }
    size_t Vibrations() const { return android.CallsOf("vibrate").size(); }
    // Copies the panel made of a node of that name and still shows (key copies, coin
    // flights); the templates they come from are hidden.
    int LiveCopies(const std::string& name) {
        int n = 0;
        for (int i = 0; i < PanelNode().ChildCount(); ++i) {
            Node* child = PanelNode().Child(i);
            if (child->name == name && child->ActiveSelf() && !child->IsDestroyed()) ++n;
        }
        return n;
    }
    Node& CoinLayer() { return *PanelNode().Parent()->Find("RewardCoins"); }
    int FlyingCoins() {
        int n = 0;
        for (int i = 0; i < CoinLayer().ChildCount(); ++i)
            if (!CoinLayer().Child(i)->IsDestroyed()) ++n;
        return n;
    }

    sdk::LocalAndroidRuntime android;  // outlives the game, which calls it
    progress_test::TempFolder data;
    game_test::GameRun game{data.Path()};
};

}  // namespace rewards_test
