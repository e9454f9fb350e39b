/*
 * Exercises the saved coin wallet and its level rotation through whole simulated launches, each on
 * a temporary folder that holds levels.json. A test may plant a file first, then starts the
 * launch, acts on the wallet, and compares three views of the result: the fields in memory, the
 * exact text on disk, and the captured log. Start-up loads the record, grants starting coins if
 * the record says they were not granted, makes sure of the first level, and steps the rotation
 * position without saving that step. Where a log capture opens matters, because only what is
 * logged from then on is counted.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "progress/ProgressFixture.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"

namespace {

using core::LogCapture;
using progress::SaveLevel;
using progress_test::CountLines;
using progress_test::Launch;
using progress_test::TempFolder;
using progress_test::WriteFile;

// Compared character for character, so key order, the lack of spaces and the ".0" on whole floats
// are all part of the expected format. Position -1 stands before the first entry, so the first
// step lands on index 0.
constexpr const char* kFreshFile =
    R"({"nextLevelIndex":-1,"coinNumber":35.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":[],"levelsToLoad":[1]})";
// Counting this line in a capture is how the tests count writes; the line below does the same for
// read-backs.
constexpr const char* kSaved = "Save is Complete - Levels";
constexpr const char* kLoaded = "Load is Complete - Levels";

TEST(SaveLevelStartUp, FreshInstallWritesTheFirstFileAndShowsTheStartingCoins) {
    TempFolder data;
    LogCapture log;
    Launch launch(data.Path());
    launch.Start();

    // The choice of a level at start-up moves the position in memory only, after the last
    // write, so the file still says -1.
    EXPECT_EQ(launch.LevelsFile(), kFreshFile);
    EXPECT_EQ(launch.Wallet().nextLevelIndex, 0);
    EXPECT_EQ(launch.Wallet().coinNumber, 35.0f);
    EXPECT_EQ(launch.Wallet().levelsToLoad, std::vector<int32_t>{1});
    EXPECT_EQ(launch.Label(), "35");
    EXPECT_EQ(launch.Labels().showCoinLevel0Calls, 1);
    EXPECT_EQ(launch.Labels().showCoinCalls, 0);
    EXPECT_EQ(data.Names(), std::set<std::string>{"levels.json"})
        << "no temporary file is left behind";

    // The grant and the first level are one write and read-back each.
    EXPECT_EQ(CountLines(log, kSaved), 2);
    EXPECT_EQ(CountLines(log, kLoaded), 2);
    const std::string loadedFrom =
        "................................................................... Loaded from..... ";
    // Checks the literal itself: 67 dots must stand before the space. A miscounted string stops
    // the test here instead of showing up as a missing log line.
    ASSERT_EQ(loadedFrom.find(" Loaded"), 67u);
    EXPECT_TRUE(log.Contains(loadedFrom + launch.LevelsPath()));
    bool folderLine = false;
    // Compares whole lines, so a line that merely has the folder inside a longer path does not
    // count.
    for (const auto& line : log.Lines()) folderLine = folderLine || line.text == data.Path();
    EXPECT_TRUE(folderLine) << "SaveJson logs the data folder as a line of its own when it starts";
    EXPECT_EQ(log.Count(core::LogLevel::Error), 0);
}

TEST(SaveLevelStartUp, LaterLaunchesGrantNothingButStillWriteTheFile) {
    TempFolder data;
    {
        // The inner scope ends the first launch before the second begins, while the folder,
        // declared outside it, carries the file from one to the other.
        Launch first(data.Path());
        first.Start();
        // Brings the balance to 35 + 15 = 50. This write also carries the position 0 that start-up
        // had left in memory only, which is why the file checked at the end says 0 and not -1.
        first.Wallet().CoinIncrease(15);
    }
    LogCapture log;
    Launch second(data.Path());
    second.Start();

    EXPECT_EQ(second.Wallet().coinNumber, 50.0f);
    EXPECT_EQ(second.Labels().showCoinLevel0Calls, 0) << "only the first grant refreshes a label";
    EXPECT_EQ(second.Label(), "");
    EXPECT_EQ(CountLines(log, kSaved), 1) << "AddFirstLevel writes at every start-up";
    EXPECT_EQ(
        second.LevelsFile(),
        R"({"nextLevelIndex":0,"coinNumber":50.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":[],"levelsToLoad":[1]})");
}

// The coinAdded flag alone decides the grant, and the grant sets the balance rather than adding to
// it: 500 becomes 35, not 535. The purchases in the file survive.
TEST(SaveLevelStartUp, StartingCoinsReplaceTheBalanceWhenTheFileSaysTheyWereNeverGranted) {
    TempFolder data;
    WriteFile(
        data.File("levels.json"),
        R"({"nextLevelIndex":0,"coinNumber":500.0,"coinAdded":false,"levelNumbers":[],"itemPurchased":["fries"],"levelsToLoad":[1]})");
    Launch launch(data.Path());
    launch.Start();

    EXPECT_EQ(launch.Wallet().coinNumber, 35.0f);
    EXPECT_TRUE(launch.Wallet().coinAdded);
    EXPECT_EQ(launch.Wallet().itemPurchased, std::vector<std::string>{"fries"});
    EXPECT_EQ(launch.Label(), "35");
}

TEST(SaveLevelStartUp, LaunchStepsTheStoredRotationPositionOnce) {
    TempFolder data;
    WriteFile(
        data.File("levels.json"),
        R"({"nextLevelIndex":1,"coinNumber":60.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":["drink yellow"],"levelsToLoad":[1,2]})");
    Launch launch(data.Path());
    launch.Start();

    SaveLevel& wallet = launch.Wallet();
    // The stored position 1 is the last of two entries, so the step at start-up goes to 2, past
    // the end, and wraps to 0.
    EXPECT_EQ(wallet.nextLevelIndex, 0);
    EXPECT_NE(launch.LevelsFile().find(R"("nextLevelIndex":1,)"), std::string::npos)
        << "the step is not written: " << launch.LevelsFile();
    // One more step moves from 0 to 1, and entry 1 of {1, 2} is level 2. NextLevel returns an
    // index into levelsToLoad, not a level number.
    EXPECT_EQ(wallet.levelsToLoad[wallet.NextLevel()], 2);
}

// The first 1 and the first 5 stay where they are and the later repeats drop out, so {1,5,5,3,1}
// becomes {1,5,3} without being sorted.
TEST(SaveLevelStartUp, ADuplicateRotationInTheFileIsCleanedUpKeepingFirstPlaces) {
    TempFolder data;
    WriteFile(
        data.File("levels.json"),
        R"({"nextLevelIndex":-1,"coinNumber":60.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":[],"levelsToLoad":[1,5,5,3,1]})");
    Launch launch(data.Path());
    launch.Start();
    EXPECT_EQ(launch.Wallet().levelsToLoad, (std::vector<int32_t>{1, 5, 3}));
}

TEST(SaveLevelSingleton, CopiesInALaterSceneRemoveThemselvesAndTheWalletCarriesOn) {
    TempFolder data;
    Launch launch(data.Path());
    // Scene 1 brings its own set of the singletons, so loading it puts second copies beside the
    // ones that persist from the first scene.
    launch.World().RegisterScene(1, [](engine::Engine& e) {
        Launch::AddUiNode(e);
        Launch::AddSingletons(e);
    });
    launch.Start();
    SaveLevel* first = SaveLevel::Instance.Get();
    progress::SaveJson* keeper = progress::SaveJson::Instance.Get();
    first->CoinIncrease(10);

    // Opened after the coin increase, whose own write would otherwise be counted below.
    LogCapture log;
    engine::LoadScene(1);
    launch.World().Frame(1.0 / 60);  // the load
    launch.World().Frame(1.0 / 60);  // the copies' destroy

    EXPECT_EQ(launch.World().ActiveSceneIndex(), 1);
    EXPECT_EQ(SaveLevel::Instance.Get(), first);
    EXPECT_EQ(progress::SaveJson::Instance.Get(), keeper);
    EXPECT_EQ(first->coinNumber, 45.0f);
    EXPECT_EQ(CountLines(log, kSaved), 0) << "a copy does not run the start-up";
    // Copies that stayed would either raise this count or be found by name among the scene's
    // roots, so both places are checked.
    EXPECT_EQ(launch.World().PersistentRoots().size(), 2u);
    for (const auto& root : launch.World().SceneRoots()) {
        EXPECT_NE(root->name, "SaveLevel");
        EXPECT_NE(root->name, "SaveJson");
    }
}

TEST(SaveLevelWallet, EveryChangeIsWrittenAndReadBackWithoutTouchingTheLabels) {
    struct Case {
        const char* name;
        std::function<void(SaveLevel&)> change;
        float balance;
    };
    // Each case begins from the 35 coins of a fresh start. A video multiplies the whole balance
    // (35 x 1.5 = 52.5), and a purchase has no floor at zero (35 - 40 = -5).
    const Case cases[] = {
        {"level reward", [](SaveLevel& w) { w.CoinIncrease(15); }, 50},
        {"first level reward", [](SaveLevel& w) { w.CoinIncrease(7.5f); }, 42.5f},
        {"purchase", [](SaveLevel& w) { w.CoinDecrease(20); }, 15},
        {"purchase beyond the balance", [](SaveLevel& w) { w.CoinDecrease(40); }, -5},
        {"video doubles the whole balance", [](SaveLevel& w) { w.CoinIncreaseVideoWatch(2); }, 70},
        {"video with a fraction", [](SaveLevel& w) { w.CoinIncreaseVideoWatch(1.5f); }, 52.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        Launch launch(data.Path());
        launch.Start();
        // Opened after start-up, so the two writes of a fresh install stay out of the counts.
        LogCapture log;
        c.change(launch.Wallet());

        EXPECT_EQ(launch.Wallet().coinNumber, c.balance);
        EXPECT_EQ(launch.LevelsFile(), launch.Wallet().ToJsonText());
        EXPECT_NE(launch.LevelsFile().find("\"coinNumber\":" + progress::FloatText(c.balance)),
                  std::string::npos)
            << launch.LevelsFile();
        ASSERT_EQ(CountLines(log, kSaved), 1);
        ASSERT_EQ(CountLines(log, kLoaded), 1);
        const auto lines = log.Lines();
        // A failed assertion ends the whole test, the remaining cases included, before the
        // indexing below can run past the end.
        ASSERT_GE(lines.size(), 2u);
        // The balance is said before the write: a run killed inside it leaves the file
        // with this balance or the one said before.
        EXPECT_EQ(lines[0].text,
                  fmt::format("SaveJson -> saving {} coins to {}", c.balance, launch.LevelsPath()));
        EXPECT_EQ(lines[1].text, kSaved) << "the write comes first, then the read-back";
        EXPECT_EQ(lines.back().text, kLoaded);
        EXPECT_EQ(launch.Labels().showCoinCalls + launch.Labels().showCoinLevel0Calls, 1)
            << "only the grant";
    }
}

TEST(SaveLevelRotation, NextLevelWalksTheRotationAndWrapsInMemoryOnly) {
    struct Case {
        std::vector<int32_t> rotation;
        int32_t position;
        std::vector<int32_t> returns;
    };
    // The step comes before the bounds check: {1, 2, 3} from -1 gives 0, 1, 2, then 3 is past the
    // end and gives 0 again.
    const Case cases[] = {
        {{1}, -1, {0, 0, 0}},
        {{1, 2, 3}, -1, {0, 1, 2, 0, 1}},
        {{1, 2}, 1, {0, 1, 0}},
        {{1, 7, 2}, 5, {0, 1}},  // a position beyond the end starts over
    };
    TempFolder data;
    Launch launch(data.Path());
    launch.Start();
    const std::string file = launch.LevelsFile();
    LogCapture log;
    SaveLevel& wallet = launch.Wallet();
    for (const Case& c : cases) {
        // Setting the fields directly writes nothing, so one launch can serve all the cases and
        // the file must still match the text taken before them.
        wallet.levelsToLoad = c.rotation;
        wallet.nextLevelIndex = c.position;
        std::vector<int32_t> returns;
        for (size_t i = 0; i < c.returns.size(); ++i) {
            returns.push_back(wallet.NextLevel());
            EXPECT_EQ(wallet.nextLevelIndex, returns.back());
        }
        EXPECT_EQ(returns, c.returns) << "from position " << c.position;
    }
    EXPECT_EQ(CountLines(log, kSaved), 0);
    EXPECT_EQ(launch.LevelsFile(), file);
}

TEST(SaveLevelRotation, PurchasesOpenLevelScreensByTheFixedRules) {
    struct Case {
        std::vector<std::string> purchases;
        std::vector<int32_t> rotation;
    };
    // A screen joins at the purchase that completes its set, so the order of buying shows in the
    // rotation: the second donut opens 7 before the drink opens 2. Fries, bread and egg open
    // nothing until "drink yellow" is owned; when the drink comes last, its screens join together
    // in ascending order. Without fries, 3 and 6 stay closed. Screen 7 needs both donuts and 8 all
    // three hot dog parts.
    const Case cases[] = {
        {{"donut pink", "donut dark", "drink yellow"}, {1, 7, 2}},
        {{"drink yellow", "fries", "bread", "egg"}, {1, 2, 3, 4, 5, 6}},
        {{"egg", "bread", "fries", "drink yellow"}, {1, 2, 3, 4, 5, 6}},
        {{"bread", "egg", "drink yellow"}, {1, 2, 4, 5}},
        {{"drink yellow"}, {1, 2}},
        {{"fries"}, {1}},
        {{"bread", "egg"}, {1}},
        {{"donut dark"}, {1}},
        {{"hot dog bottom", "hot dog top"}, {1}},
        {{"hot dog top", "donut dark", "hot dog bottom", "donut pink", "hot dog middle"},
         {1, 7, 8}},
        {{"cheese", "tomato", "patty"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.purchases));
        TempFolder data;
        Launch launch(data.Path());
        launch.Start();
        for (const auto& name : c.purchases) launch.Wallet().BuyShopItem(name);

        EXPECT_EQ(launch.Wallet().levelsToLoad, c.rotation);
        EXPECT_EQ(launch.Wallet().itemPurchased, c.purchases);
        EXPECT_EQ(launch.LevelsFile(), launch.Wallet().ToJsonText()) << "each purchase is saved";
    }
}

TEST(SaveLevelRotation, ScreensAlreadyInTheRotationKeepTheirPlaces) {
    TempFolder data;
    WriteFile(
        data.File("levels.json"),
        R"({"nextLevelIndex":0,"coinNumber":90.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":[],"levelsToLoad":[1,5,3]})");
    Launch launch(data.Path());
    launch.Start();
    launch.Wallet().BuyShopItem("drink yellow");
    // New screens go to the end and the rotation is not sorted, so 2 follows 3.
    EXPECT_EQ(launch.Wallet().levelsToLoad, (std::vector<int32_t>{1, 5, 3, 2}));
    launch.Wallet().BuyShopItem("fries");
    // Fries with the drink call for screen 3, which is already there, so nothing is added or
    // moved.
    EXPECT_EQ(launch.Wallet().levelsToLoad, (std::vector<int32_t>{1, 5, 3, 2}));
}

TEST(SaveLevelRotation, BuyingAnIngredientTwiceChangesAndWritesNothing) {
    TempFolder data;
    Launch launch(data.Path());
    launch.Start();
    launch.Wallet().BuyShopItem("drink yellow");
    // Any write would replace this text with the record's own.
    const std::string marker =
        R"({ "nextLevelIndex": 0, "coinNumber": 35, "coinAdded": true, "itemPurchased": ["drink yellow"] })";
    // Replaces the file behind the running wallet. The marker has spaces and leaves out two keys,
    // so it differs from anything the wallet would write, and even a save of unchanged values
    // would show.
    WriteFile(launch.LevelsPath(), marker);

    LogCapture log;
    launch.Wallet().BuyShopItem("drink yellow");

    EXPECT_EQ(launch.Wallet().itemPurchased, std::vector<std::string>{"drink yellow"});
    EXPECT_EQ(launch.Wallet().levelsToLoad, (std::vector<int32_t>{1, 2}));
    // An empty log rules out a read-back as well as a write, since each logs a line.
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(progress_test::ReadFile(launch.LevelsPath()), marker);
}

}  // namespace
