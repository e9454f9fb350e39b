// The reward panel in the real program, as a script plays it: the start screen's button
// opens it, a box opens with one of the two free keys, and the reward is in the wallet,
// in the save file and on the start screen once the panel is closed; and a key bank that
// something outside the game wrote oddly into the preference database.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "progress/CoinText.h"
#include "progress/PrefKeys.h"
#include "rewards/RewardBoard.h"

namespace {

using app_test::RunOrderup;
using app_test::TempDir;
using nlohmann::json;

const json* FindInTree(const json& nodes, const std::string& name) {
    for (const json& n : nodes) {
        if (n["name"] == name) return &n;
        if (const json* found = FindInTree(n["children"], name)) return found;
    }
    return nullptr;
}

TEST(RewardPanelRun, ABoxOpenedThroughTheStartScreenPaysIntoTheWalletAndTheSaveFile) {
    TempDir dir;
    const std::string script =
        "tap OpenRewardPanel\n"
        "wait 0.5\n"
        "tap RewardPanel/4\n"
        "wait 3.5\n"
        "dump\n"
        "tap crossCallBack\n"
        "dump\n"
        "quit\n";
    const app_test::RunResult r = RunOrderup(dir, {"--headless", "--data-dir", dir.File("data"),
                                                   "--script", dir.Write("script.txt", script)});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> dumps;
    for (const std::string& line : r.OutLines())
        if (!line.empty() && line[0] == '{') dumps.push_back(json::parse(line));
    ASSERT_EQ(dumps.size(), 2u) << r.out;

    const json& open = dumps[0];
    const float coins = open["coins"].get<float>();
    const int paid = static_cast<int>(coins) - 35;
    std::vector<int> amounts;
    for (const auto& reward : rewards::RewardBoard::kTable) amounts.push_back(reward.amount);
    EXPECT_NE(std::find(amounts.begin(), amounts.end(), paid), amounts.end())
        << coins << " is not 35 and one box's reward";
    EXPECT_EQ(open["save"]["coinNumber"].get<float>(), coins);
    EXPECT_EQ(open["prefs"][progress::PrefKeys::kPuzzleGameUnlockedKeysAmount], 1)
        << "two free keys, one spent";

    const json* panel = FindInTree(open["tree"], "RewardPanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ((*panel)["active"], true);
    const json* box = FindInTree((*panel)["children"], "4");
    ASSERT_TRUE(box);
    const json* amount = FindInTree((*box)["children"], "lblAmount");
    ASSERT_TRUE(amount);
    EXPECT_EQ((*amount)["active"], true);
    EXPECT_EQ((*amount)["text"], std::to_string(paid));
    EXPECT_EQ((*FindInTree((*panel)["children"], "coinCounterText"))["text"],
              progress::FloatText(coins));
    EXPECT_EQ((*FindInTree(open["tree"], "CoinMainMenuShop"))["text"], progress::CoinText(coins))
        << "the start screen's label, under the open panel, shows what the box paid";

    const json saved = json::parse(app_test::ReadFile(dir.File("data/levels.json")));
    EXPECT_EQ(saved["coinNumber"].get<float>(), coins);

    const json& closed = dumps[1];
    EXPECT_EQ((*FindInTree(closed["tree"], "RewardPanel"))["active"], false);
    EXPECT_EQ((*FindInTree(closed["tree"], "CoinMainMenuShop"))["text"], progress::CoinText(coins));
}

// The key bank as an edit from outside the game may leave it in the preference database:
// below no keys, beyond an int, the wrong type. The player taps a box, watches the video
// it offers when there are no keys, and taps a second box. Every box that opens pays its
// amount once; a video watched to the end leaves keys to open the second box with.
TEST(RewardPanelRun, AnOddlyStoredKeyBankStillOpensBoxesAndPaysEachOnce) {
    struct Case {
        const char* name;
        const char* type;   // the row's type column
        const char* value;  // SQL literal of its value
        int keysAfter;      // the bank once the second box is open
        bool outOfRange;    // a count the game never stores: read as the nearest, said once
    };
    const std::vector<Case> cases = {
        {"below no keys", "int", "-5", 2, true},
        {"far below no keys", "int", "-2147483648", 2, true},
        {"a string", "string", "'three'", 2, false},
        // Rows the store cannot read are skipped: the bank is new, with its two free keys.
        {"a fraction", "int", "2.5", 0, false},
        {"beyond a 32-bit int", "int", "99999999999", 0, false},
        // More keys than places: the bank holds three, and each box takes one of them.
        {"more keys than places", "int", "50", 1, true},
        {"more than an int can add to", "int", "2147483647", 1, true},
    };
    const std::string script =
        "wait 1.2\n"  // the ad package is up
        "tap OpenRewardPanel\n"
        "wait 0.5\n"
        "tap RewardPanel/4\n"
        "wait 4\n"  // its opening, or the video it offered
        "tap RewardPanel/5\n"
        "wait 4\n"
        "dump\n"
        "quit\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directories(dir.File("data"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.File("data/prefs.sqlite3").c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type "
            "IN ('int', 'string')), value NOT NULL) WITHOUT ROWID;"
            "INSERT INTO prefs VALUES ('" +
            std::string(progress::PrefKeys::kPuzzleGameUnlockedKeysAmount) + "', '" + c.type +
            "', " + c.value + ");";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        const app_test::RunResult r =
            RunOrderup(dir, {"--headless", "--data-dir", dir.File("data"), "--script",
                             dir.Write("script.txt", script)});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<json> dumps;
        for (const std::string& line : r.OutLines())
            if (!line.empty() && line[0] == '{') dumps.push_back(json::parse(line));
        ASSERT_EQ(dumps.size(), 1u) << r.out;
        const json& dump = dumps[0];
        EXPECT_EQ(dump["prefs"][progress::PrefKeys::kPuzzleGameUnlockedKeysAmount], c.keysAfter);
        const std::string warning = std::string("\"") +
                                    progress::PrefKeys::kPuzzleGameUnlockedKeysAmount +
                                    "\" holds " + c.value + ", outside what the game stores";
        size_t warnings = 0;
        for (size_t at = r.err.find(warning); at != std::string::npos;
             at = r.err.find(warning, at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.outOfRange ? 1u : 0u) << r.err;

        const json* panel = FindInTree(dump["tree"], "RewardPanel");
        ASSERT_TRUE(panel);
        // What a box shows it paid; nothing while it is locked.
        auto paidBy = [&](const char* box) {
            const json* amount =
                FindInTree((*FindInTree((*panel)["children"], box))["children"], "lblAmount");
            return (*amount)["active"] == true ? std::stof((*amount)["text"].get<std::string>())
                                               : 0.0f;
        };
        EXPECT_GT(paidBy("5"), 0) << "the second box is open";
        const float paid = paidBy("4") + paidBy("5");
        EXPECT_EQ(dump["coins"].get<float>(), 35 + paid);
        const json saved = json::parse(app_test::ReadFile(dir.File("data/levels.json")));
        EXPECT_EQ(saved["coinNumber"].get<float>(), 35 + paid);
    }
}

}  // namespace
