// Each purchase of the game against a preference store that refuses to be written (held by
// another program, read-only, on a full disk): a purchase that needs the store is not made
// at all, neither the coins nor the unlock, the price or the key, and the screen goes on
// showing what is stored; one that only needs the save file goes through. A full disk
// refuses the save file too, and then nothing is bought either. Each refusal has its error
// line naming the file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "GameLoop.h"
#include "ScriptRunner.h"
#include "game/GameFixture.h"
#include "platform/core/Log.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"
#include "progress/CoinText.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"
#include "rewards/RandomRewardPanelManager.h"
#include "shop/ShopManager.h"
#include "shop/ShopPanelUpgrade.h"
#include "storage/StorageTestSupport.h"

namespace {

using core::LogCapture;
using core::LogLevel;
using progress::PlayerPrefs;
using progress::PrefKeys;
using progress::SaveLevel;

// Another program holding the database's write lock, as the sqlite3 shell does inside
// BEGIN IMMEDIATE.
class HeldLock {
  public:
    explicit HeldLock(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~HeldLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    sqlite3* db_ = nullptr;
};

enum class Fault { None, Locked, ReadOnly, Full };

// What the player has before the purchase, and what the stored state holds.
struct Stored {
    float coins = 0;
    bool ingredient = false;  // "drink yellow"
    int32_t unlocked = 0;     // item 1 of the upgrade shop
    int32_t price = 0;
    int32_t keys = 0;
    bool pending = false;  // a purchase's record left in the store
};

Stored ReadStored() {
    const auto& bought = SaveLevel::Instance->itemPurchased;
    return {SaveLevel::Instance->coinNumber,
            std::find(bought.begin(), bought.end(), "drink yellow") != bought.end(),
            PlayerPrefs::GetInt(PrefKeys::UpgradeItemKey(1)),
            PlayerPrefs::GetInt(PrefKeys::kBasePriceKey),
            PlayerPrefs::GetInt(PrefKeys::kPuzzleGameUnlockedKeysAmount),
            PlayerPrefs::HasKey(PrefKeys::kPendingPurchaseBalance)};
}

// The real game in a folder of its own, driven by scripts as `orderup --script` is.
class Player {
  public:
    Player() { core::Log::SetConsole(false); }
    ~Player() { core::Log::SetConsole(true); }

    int Run(const std::string& text) {
        app::Script script;
        std::string error;
        if (!app::ScriptRunner::Parse(text, "purchase.txt", script, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        std::ostringstream out;
        app::ScriptRunner runner(std::move(script), game.World(), window, renderer, nullptr, out);
        app::LoopOptions options;
        options.headless = true;
        app::GameLoop loop(game.World(), window, renderer, options, &runner);
        const int status = loop.Run();
        EXPECT_EQ(loop.ScriptError(), "");
        return status;
    }

    // 100 coins, both shops and the reward panel opened once (the free item, the first
    // price and the first two keys are stored).
    void SetUp() {
        ASSERT_EQ(Run("tap ShowShopPanelNew\ntap ShowGetMorePanel\nwait 0.5\ntap HideGetMorePanel\n"
                      "tap HideShopPanelNew\ntap OpenRewardPanel\nwait 1\ntap crossCallBack\n"),
                  0);
        SaveLevel::Instance->coinNumber = 100;
        ASSERT_TRUE(progress::SaveJson::Instance->SaveLevels());
    }

    // Runs `script` with the fault on; the fault ends when it returns.
    void RunWith(Fault fault, const std::string& script) {
        const std::string db = data.Path() + "/prefs.sqlite3";
        std::unique_ptr<HeldLock> lock;
        std::unique_ptr<storage_test::ImmutableFile> readOnly;
        std::unique_ptr<storage::SqlitePreferenceStore> readOnlyStore;
        std::unique_ptr<storage_test::FileSizeLimit> full;
        storage::PreferenceStore* own = game.World().Services().prefs;
        if (fault == Fault::Locked) lock = std::make_unique<HeldLock>(db);
        if (fault == Fault::ReadOnly) {
            // A store opened on a file it cannot write, as after a chmod, takes over.
            readOnly = std::make_unique<storage_test::ImmutableFile>(db);
            ASSERT_TRUE(readOnly->Set()) << "the file system keeps no immutable flag";
            std::string error;
            readOnlyStore = storage::SqlitePreferenceStore::Open(data.Path(), &error);
            ASSERT_TRUE(readOnlyStore) << error;
            game.World().Services().prefs = readOnlyStore.get();
        }
        if (fault == Fault::Full) full = std::make_unique<storage_test::FileSizeLimit>(0);
        EXPECT_EQ(Run(script), 0);
        // The video ends watched to the end.
        if (game.ads.ShowingRewarded()) {
            game.ads.FinishRewarded(true);
            game.Wait(1);
        }
        game.World().Services().prefs = own;
    }

    progress_test::TempFolder data;
    game_test::GameRun game{data.Path()};
    video::NullWindow window;
    video::NullRenderer renderer;
};

TEST(PurchaseFault, APurchaseThatCannotBeStoredIsNotMadeAndTheScreenShowsWhatIsStored) {
    struct Path {
        const char* name;
        const char* before;  // the script that leads up to it
        const char* script;
        bool needsTheStore;  // changes the preference store, not only the save file
        std::function<void(Stored&)> made;
        // What the screen shows of it: true when it shows it made.
        std::function<bool(Player&)> shown;
    };
    const Path paths[] = {
        {"ingredient shop", "", "tap ShowShopPanelNew\ntap drink yellow/BuyItem\n", false,
         [](Stored& s) {
             s.coins -= 35;
             s.ingredient = true;
         },
         [](Player& p) {
             engine::Node& items = *p.game.Find<shop::ShopManager>()->node().Child(0);
             return !items.Find("drink yellow")->Child(1)->ActiveSelf();
         }},
        {"upgrade shop", "",
         "tap ShowShopPanelNew\ntap ShowGetMorePanel\nwait 0.5\ntap purchaseItemCallBack\nwait 3\n",
         true,
         [](Stored& s) {
             s.coins -= 10;
             s.unlocked = 1;
             s.price = 20;
         },
         [](Player&) {
             auto& shop = *shop::ShopPanelUpgrade::Instance;
             return !shop.allBallItem[1]->Find("imgUnlocked")->ActiveSelf() ||
                    shop.selectedBallNo == 1;
         }},
        {"reward box", "", "tap OpenRewardPanel\nwait 1\ntap RewardPanel/4\nwait 3.5\n", true,
         [](Stored& s) {
             s.keys -= 1;
             s.coins = std::nanf("");  // what the board pays: more than before
         },
         [](Player&) {
             auto& panel = *rewards::RandomRewardPanelManager::Instance;
             return panel.numberOfUnlockedKeys != 2 ||
                    !panel.itemBtn[4]->Find("imgLocked")->ActiveSelf();
         }},
        {"rewarded video on a level", "tap LevelNextStart\nwait 1\nautoplay\nwait 3\n",
         "tap Card/ShowVideoAd\nwait 0.5\n", false, [](Stored& s) { s.coins += 15; },
         [](Player&) { return false; }},
    };
    const std::pair<Fault, const char*> faults[] = {
        {Fault::None, "as it should be"},
        {Fault::Locked, "held by another program"},
        {Fault::ReadOnly, "read-only"},
        {Fault::Full, "on a full disk"},
    };
    for (const Path& path : paths) {
        for (const auto& [fault, faultName] : faults) {
            SCOPED_TRACE(std::string(path.name) + ", the store " + faultName);
            Player player;
            player.SetUp();
            if (*path.before) {
                ASSERT_EQ(player.Run(path.before), 0);
            }
            const Stored before = ReadStored();
            Stored made = before;
            path.made(made);

            LogCapture log;
            player.RunWith(fault, path.script);
            const bool refused =
                fault != Fault::None && (path.needsTheStore || fault == Fault::Full);
            const Stored now = ReadStored();
            const Stored& expected = refused ? before : made;
            auto expectStored = [&](const Stored& found) {
                if (std::isnan(expected.coins))
                    EXPECT_GT(found.coins, before.coins);
                else
                    EXPECT_FLOAT_EQ(found.coins, expected.coins);
                EXPECT_EQ(found.ingredient, expected.ingredient);
                EXPECT_EQ(found.unlocked, expected.unlocked);
                EXPECT_EQ(found.price, expected.price);
                EXPECT_EQ(found.keys, expected.keys);
                EXPECT_FALSE(found.pending);
            };
            expectStored(now);
            if (refused) {
                EXPECT_FALSE(path.shown(player)) << "the screen shows a purchase not made";
                EXPECT_TRUE(log.ContainsAt(LogLevel::Error, path.needsTheStore
                                                                ? "prefs.sqlite3"
                                                                : progress::SaveJson::kFileName));
            } else if (fault == Fault::None && path.needsTheStore) {
                EXPECT_TRUE(path.shown(player)) << "the screen does not show the purchase";
                EXPECT_EQ(log.Count(LogLevel::Error), 0);
            }

            // The next launch, once the fault is gone, finds what the screen showed.
            player.game.Relaunch();
            expectStored(ReadStored());
        }
    }
}

}  // namespace

// A purchase the last run did not live to finish (killed after the store took the
// purchase, before the save file did) is finished as the game starts, before the start
// screen shows the coins; a record that holds no balance is dropped with a warning.
TEST(PurchaseFault, APurchaseLeftHalfDoneIsFinishedBeforeTheCoinsAreShown) {
    struct Case {
        const char* name;
        const char* record;
        float coins;  // what the next start shows
        bool warned;
    };
    const Case cases[] = {
        {"a balance", "90", 90, false},
        {"a fraction below zero", "-2.5", -2.5f, false},
        {"no number", "lots", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player;
        player.SetUp();
        ASSERT_TRUE(PlayerPrefs::Commit({{PrefKeys::UpgradeItemKey(1), 1},
                                         {PrefKeys::kBasePriceKey, 20},
                                         {PrefKeys::kPendingPurchaseBalance, c.record}}));
        LogCapture log;
        player.game.Relaunch();
        EXPECT_FLOAT_EQ(player.game.Coins(), c.coins);
        EXPECT_EQ(player.game.Ui().coinMainMenuShop->text, progress::CoinText(c.coins));
        EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::kPendingPurchaseBalance));
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warned ? 1 : 0);
        EXPECT_EQ(log.ContainsAt(LogLevel::Warning, "pendingPurchaseBalance"), c.warned);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        player.game.Relaunch();
        EXPECT_FLOAT_EQ(player.game.Coins(), c.coins) << "the save file holds it";
    }
}

// The store takes an unlock but the save file cannot be written: the unlock is made (the
// record holds its coins), the screen shows it, one error names the save file, and the
// next start puts the coins into the file.
TEST(PurchaseFault, AnUnlockWhoseSaveFileCannotBeWrittenIsFinishedAtTheNextStart) {
    Player player;
    player.SetUp();
    {
        storage_test::ImmutableFile wallet(player.data.Path() + "/levels.json");
        ASSERT_TRUE(wallet.Set()) << "the file system keeps no immutable flag";
        LogCapture log;
        ASSERT_EQ(player.Run("tap ShowShopPanelNew\ntap ShowGetMorePanel\nwait 0.5\n"
                             "tap purchaseItemCallBack\nwait 3\n"),
                  0);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::UpgradeItemKey(1)), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::kBasePriceKey), 20);
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::kPendingPurchaseBalance), "90");
        EXPECT_FLOAT_EQ(player.game.Coins(), 90);
        EXPECT_EQ(shop::ShopPanelUpgrade::Instance->selectedBallNo, 1);
        ASSERT_GE(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "levels.json"));
    }
    player.game.Relaunch();
    EXPECT_FLOAT_EQ(player.game.Coins(), 90);
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::kPendingPurchaseBalance));
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::UpgradeItemKey(1)), 1);
}

namespace {

// The game's own store that refuses, as a locked or full one would, every batch that
// removes a purchase's record: the record of a purchase outlives the save that holds it.
class KeepsEveryRecord final : public storage::PreferenceStore {
  public:
    explicit KeepsEveryRecord(storage::PreferenceStore& store) : store_(store) {}
    bool SetInt(const std::string& key, int32_t value) override {
        return store_.SetInt(key, value);
    }
    bool SetString(const std::string& key, const std::string& value) override {
        return store_.SetString(key, value);
    }
    bool Commit(const std::vector<storage::PreferenceChange>& changes) override {
        for (const storage::PreferenceChange& change : changes)
            if (change.key == PrefKeys::kPendingPurchaseBalance && !change.value) {
                core::Log::Error("Preferences: could not save keys: database is locked");
                return false;
            }
        return store_.Commit(changes);
    }
    int32_t GetInt(const std::string& key, int32_t def) const override {
        return store_.GetInt(key, def);
    }
    std::string GetString(const std::string& key, const std::string& def) const override {
        return store_.GetString(key, def);
    }
    bool HasKey(const std::string& key) const override { return store_.HasKey(key); }
    std::vector<storage::PreferenceEntry> Entries() const override { return store_.Entries(); }

  private:
    storage::PreferenceStore& store_;
};

}  // namespace

// The store takes an unlock and the save file its coins, but the record cannot be removed;
// the next level's coins are saved too. The record is then older than the file: the next
// start keeps the file's balance (it holds the unlock's coins and the level's) and drops
// the record instead of taking the player back to the balance right after the unlock.
TEST(PurchaseFault, ARecordTheSaveFileHasOutgrownIsDroppedAtTheNextStart) {
    Player player;
    player.SetUp();
    storage::PreferenceStore* own = player.game.World().Services().prefs;
    KeepsEveryRecord keeping(*own);
    player.game.World().Services().prefs = &keeping;
    ASSERT_EQ(player.Run("tap ShowShopPanelNew\ntap ShowGetMorePanel\nwait 0.5\n"
                         "tap purchaseItemCallBack\nwait 3\ntap HideGetMorePanel\n"
                         "tap HideShopPanelNew\ntap LevelNextStart\nwait 1\nautoplay\nwait 3\n"),
              0);
    player.game.World().Services().prefs = own;
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::kPendingPurchaseBalance), "90");
    const float won = player.game.Coins();
    EXPECT_GT(won, 90) << "the level paid nothing";

    LogCapture log;
    player.game.Relaunch();
    EXPECT_FLOAT_EQ(player.game.Coins(), won);
    EXPECT_EQ(player.game.Ui().coinMainMenuShop->text, progress::CoinText(won));
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::kPendingPurchaseBalance));
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::UpgradeItemKey(1)), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::kBasePriceKey), 20);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    player.game.Relaunch();
    EXPECT_FLOAT_EQ(player.game.Coins(), won) << "the save file holds it";
}
