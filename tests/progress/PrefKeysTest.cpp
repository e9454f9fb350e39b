/*
 * Pins down the registry of preference keys from three sides: its full contents in order, the
 * names generated for shop items, and what a key reads back. The first two tests need no storage,
 * as they only compare the registry and the generated names with literals. The last opens a
 * preference store in a temporary folder and reads the same keys before and after writing them
 * through PlayerPrefs.
 */
#include <gtest/gtest.h>

#include "progress/PrefKeys.h"
#include "progress/ProgressFixture.h"

namespace {

using progress::PrefKey;
using progress::PrefKeys;
using progress::PrefType;
using progress_test::ScopedPrefs;
using progress_test::TempFolder;

// The keys are the stored format: a key spelled differently is a player's value lost.
TEST(PrefKeys, RegistryHoldsEveryKeyWithItsTypeAndDefault) {
    // intDefault comes last and has its own initializer, so a row may leave it out and then
    // expects 0; only a row whose default differs has to spell it out.
    struct Expected {
        const char* key;
        PrefType type;
        const char* stringDefault;
        int32_t intDefault = 0;
    };
    const Expected expected[] = {
        {"gameOpenCounter", PrefType::Int, ""},
        {"DomainId", PrefType::Int, ""},
        {"numberOfSessionPlayed", PrefType::Int, ""},
        {"fristTimePlayedDateStr", PrefType::String, "0"},
        {"sessionStartTimeStamp", PrefType::String, "0"},
        {"TotalCoinsCount", PrefType::Int, ""},
        {"TotalGameCount", PrefType::Int, ""},
        {"AdsBlocked", PrefType::Int, ""},
        {"remindRating", PrefType::Int, ""},
        {"isAppRated", PrefType::Int, ""},
        {"TUTORIAL", PrefType::Int, ""},
        {"puzzleGameUnlockedKeysAmount", PrefType::Int, ""},
        {"basepricekey", PrefType::Int, ""},
        {"selectedBallNo", PrefType::Int, ""},
        {"p1item1unlocked", PrefType::Int, ""},
        {"p1item2unlocked", PrefType::Int, ""},
        {"p1item3unlocked", PrefType::Int, ""},
        {"p1item4unlocked", PrefType::Int, ""},
        {"p1item5unlocked", PrefType::Int, ""},
        {"p1item6unlocked", PrefType::Int, ""},
        {"p1item7unlocked", PrefType::Int, ""},
        {"p1item8unlocked", PrefType::Int, ""},
        {"p1item9unlocked", PrefType::Int, ""},
        // The settings' switches are on until the player turns them off.
        {"SoundOn", PrefType::Int, "", 1},
        {"MusicOn", PrefType::Int, "", 1},
        {"VibrationOn", PrefType::Int, "", 1},
        {"ShareUsageData", PrefType::Int, "", 1},
        // A purchase under way: the wallet's balance after it.
        {"pendingPurchaseBalance", PrefType::String, ""},
        {"mistakeRuleExplained", PrefType::Int, "", 0},
        // ... and the save file it was made against.
        {"pendingPurchaseWallet", PrefType::String, ""},
    };
    const auto& all = PrefKeys::All();
    // Fatal on purpose: the loop indexes both lists by one counter, and a longer registry would
    // read past the end of the expected rows.
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(all[i].key, expected[i].key);
        EXPECT_EQ(all[i].type, expected[i].type);
        EXPECT_EQ(all[i].intDefault, expected[i].intDefault);
        EXPECT_EQ(all[i].stringDefault, expected[i].stringDefault);
        // Compares addresses, not contents: Find must hand out the registry's own entry. A key
        // listed twice would fail here too, since one lookup cannot return both entries.
        EXPECT_EQ(PrefKeys::Find(expected[i].key), &all[i]);
    }
    EXPECT_EQ(PrefKeys::Find("UserConsent"), nullptr) << "the ad package's keys are not the game's";
    EXPECT_EQ(PrefKeys::Find("gameopencounter"), nullptr) << "keys are case-sensitive";
}

TEST(PrefKeys, UpgradeItemKeyCountsPagesAndSlotsFromOne) {
    struct Case {
        int no, perCellBallNo;
        const char* key;
    };
    // Page is no / perCellBallNo + 1 and slot is no % perCellBallNo + 1. For 25 with 9 per page,
    // 25 / 9 = 2 gives p3 and 25 % 9 = 7 gives item8.
    const Case cases[] = {
        {0, 9, "p1item1unlocked"},  {8, 9, "p1item9unlocked"},  {9, 9, "p2item1unlocked"},
        {10, 9, "p2item2unlocked"}, {25, 9, "p3item8unlocked"}, {4, 3, "p2item2unlocked"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrefKeys::UpgradeItemKey(c.no, c.perCellBallNo), c.key)
            << c.no << " per " << c.perCellBallNo;
    EXPECT_EQ(PrefKeys::UpgradeItemKey(3), "p1item4unlocked");
}

TEST(PrefKeys, ReadGivesTheStoredValueOrTheDefaultOfItsType) {
    // Declared before the store so that it is destroyed after it.
    TempFolder folder;
    ScopedPrefs prefs(folder.Path());
    const PrefKey& counter = *PrefKeys::Find(PrefKeys::kGameOpenCounter);
    const PrefKey& firstPlayed = *PrefKeys::Find(PrefKeys::kFristTimePlayedDateStr);
    using Value = std::variant<int32_t, std::string>;

    // Variants are equal only if they hold the same alternative, so this checks the type as well
    // as the value: the integer 0 would not match the string "0".
    EXPECT_EQ(counter.Read(), Value(0));
    EXPECT_EQ(firstPlayed.Read(), Value(std::string("0")));

    progress::PlayerPrefs::SetInt(PrefKeys::kGameOpenCounter, 4);
    progress::PlayerPrefs::SetString(PrefKeys::kFristTimePlayedDateStr, "1700000000");
    // The same PrefKey references as before the writes, so Read has to look the value up on each
    // call.
    EXPECT_EQ(counter.Read(), Value(4));
    EXPECT_EQ(firstPlayed.Read(), Value(std::string("1700000000")));
}

}  // namespace
