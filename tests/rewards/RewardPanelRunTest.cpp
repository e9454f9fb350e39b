// The reward panel in the real program, as a script plays it: the start screen's button
// opens it, a box opens with one of the two free keys, and the reward is in the wallet,
// in the save file and on the start screen once the panel is closed.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "progress/CoinText.h"
#include "progress/PrefKeys.h"
#include "rewards/RandomRewardPanelManager.h"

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
    for (const auto& row : rewards::RandomRewardPanelManager::kItemsTable)
        amounts.push_back(row[1]);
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

    const json saved = json::parse(app_test::ReadFile(dir.File("data/levels.json")));
    EXPECT_EQ(saved["coinNumber"].get<float>(), coins);

    const json& closed = dumps[1];
    EXPECT_EQ((*FindInTree(closed["tree"], "RewardPanel"))["active"], false);
    EXPECT_EQ((*FindInTree(closed["tree"], "CoinMainMenuShop"))["text"], progress::CoinText(coins));
}

}  // namespace
