#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>

#include "progress/ProgressFixture.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"

namespace {

namespace fs = std::filesystem;
using core::LogCapture;
using core::LogLevel;
using progress::SaveJson;
using progress::SaveLevel;
using progress_test::CountLines;
using progress_test::Launch;
using progress_test::ReadFile;
using progress_test::TempFolder;
using progress_test::WriteFile;

constexpr const char* kFreshFile =
    R"({"nextLevelIndex":-1,"coinNumber":35.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":[],"levelsToLoad":[1]})";

TEST(SaveJsonFormat, WritesTheRecordCompactInDeclarationOrder) {
    TempFolder data;
    Launch launch(data.Path());
    launch.Start();
    SaveLevel& wallet = launch.Wallet();
    wallet.nextLevelIndex = 2;
    wallet.BuyShopItem("drink yellow");
    wallet.BuyShopItem("fries");
    wallet.CoinIncrease(6);
    EXPECT_EQ(
        launch.LevelsFile(),
        R"({"nextLevelIndex":2,"coinNumber":41.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":["drink yellow","fries"],"levelsToLoad":[1,2,3]})");
    EXPECT_EQ(launch.Keeper().filePathLevels, launch.LevelsPath());

    // The shortest text that reads back as the same float, not the digits of its double.
    wallet.coinNumber = 0;
    wallet.CoinIncrease(0.1f);
    EXPECT_NE(launch.LevelsFile().find(R"("coinNumber":0.1,)"), std::string::npos)
        << launch.LevelsFile();
    EXPECT_EQ(wallet.coinNumber, 0.1f);
    wallet.BuyShopItem("caf\xc3\xa9 \"deluxe\"");
    EXPECT_EQ(launch.LevelsFile(), wallet.ToJsonText());
    EXPECT_EQ(wallet.itemPurchased.back(), "caf\xc3\xa9 \"deluxe\"") << "survives the read-back";
}

// Reading overwrites member by member; whatever the text does not mention stays.
TEST(SaveJsonLoad, MembersInTheFileReplaceFieldsAndMissingOnesAreKept) {
    struct Case {
        const char* name;
        const char* text;
        std::function<void(const SaveLevel&)> check;
    };
    const Case cases[] = {
        {"no itemPurchased",
         R"({"nextLevelIndex":1,"coinNumber":80,"coinAdded":true,"levelNumbers":[],"levelsToLoad":[1,4]})",
         [](const SaveLevel& w) {
             EXPECT_EQ(w.coinNumber, 80.0f);
             EXPECT_EQ(w.nextLevelIndex, 1);
             EXPECT_EQ(w.levelsToLoad, (std::vector<int32_t>{1, 4}));
             EXPECT_EQ(w.itemPurchased, std::vector<std::string>{"fries"});
         }},
        {"empty object", "{}",
         [](const SaveLevel& w) {
             EXPECT_EQ(w.coinNumber, 35.0f);
             EXPECT_EQ(w.itemPurchased, std::vector<std::string>{"fries"});
             EXPECT_EQ(w.levelsToLoad, std::vector<int32_t>{1});
         }},
        {"unknown members",
         R"({"coinNumber":12.25,"gems":4,"levelsToLoad":[1,2],"extra":{"a":[1]}})",
         [](const SaveLevel& w) {
             EXPECT_EQ(w.coinNumber, 12.25f);
             EXPECT_EQ(w.levelsToLoad, (std::vector<int32_t>{1, 2}));
         }},
        {"numbers written with fractions",
         R"({"nextLevelIndex":2.0,"coinNumber":5e1,"levelsToLoad":[1.0,3.0]})",
         [](const SaveLevel& w) {
             EXPECT_EQ(w.nextLevelIndex, 2);
             EXPECT_EQ(w.coinNumber, 50.0f);
             EXPECT_EQ(w.levelsToLoad, (std::vector<int32_t>{1, 3}));
         }},
        {"an empty list replaces the list", R"({"itemPurchased":[]})",
         [](const SaveLevel& w) { EXPECT_TRUE(w.itemPurchased.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        Launch launch(data.Path());
        launch.Start();
        launch.Wallet().BuyShopItem("fries");
        const SaveLevel* record = &launch.Wallet();
        WriteFile(launch.LevelsPath(), c.text);

        LogCapture log;
        EXPECT_TRUE(launch.Keeper().LoadLevels());
        EXPECT_EQ(SaveLevel::Instance.Get(), record) << "the record is filled, not replaced";
        c.check(launch.Wallet());
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(data.Names(), std::set<std::string>{"levels.json"});
    }
}

TEST(SaveJsonLoad, EveryKeeperLoadsTheFileIntoTheRegisteredWallet) {
    TempFolder data;
    Launch launch(data.Path());
    launch.Start();
    SaveJson* keeper = SaveJson::Instance.Get();
    WriteFile(launch.LevelsPath(), R"({"coinNumber":99})");

    engine::Node& copy = launch.World().CreateNode("LateKeeper");
    copy.AddComponent<SaveJson>();  // wakes at once

    EXPECT_EQ(SaveJson::Instance.Get(), keeper);
    EXPECT_EQ(launch.Wallet().coinNumber, 99.0f);
    EXPECT_TRUE(copy.IsDestroyed());
}

// A file the wallet cannot take must not be overwritten by the fresh start that follows:
// it is the player's only copy of the progress.
TEST(SaveJsonLoad, AnUnreadableFileIsKeptAsideAndTheGameStartsAfresh) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reasonFragment;
    };
    const Case cases[] = {
        {"cut short", R"({"nextLevelIndex":3,"coinNumber":1250.5,"coinAdded":true,"levelNu)",
         "parse"},
        {"empty", "", "parse"},
        {"binary garbage", std::string("\x00\xff\x10garbage", 10), "parse"},
        {"not an object", "[35, true]", "JSON object"},
        {"a string coin balance", R"({"coinNumber":"lots","coinAdded":true,"levelsToLoad":[1,2]})",
         "coinNumber"},
        // Right members beside a wrong one: none of them may be taken.
        {"a wrong list item", R"({"coinNumber":80,"coinAdded":true,"levelsToLoad":[1,"2"]})",
         "levelsToLoad"},
        {"a fraction for a position", R"({"nextLevelIndex":0.5,"coinNumber":80,"coinAdded":true})",
         "nextLevelIndex"},
        {"null for a flag", R"({"coinNumber":80,"coinAdded":null})", "coinAdded"},
        {"a balance beyond a float", R"({"coinNumber":1e40,"coinAdded":true})", "coinNumber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        WriteFile(data.File("levels.json"), c.bytes);
        LogCapture log;
        Launch launch(data.Path());
        launch.Start();

        std::string moved;
        for (const auto& name : data.Names())
            if (name != "levels.json") moved = name;
        ASSERT_TRUE(std::regex_match(moved, std::regex(R"(levels\.json\.corrupt-[0-9]+)")))
            << moved;
        EXPECT_EQ(data.Names().size(), 2u);
        EXPECT_EQ(ReadFile(data.File(moved)), c.bytes) << "the original bytes are kept";

        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        std::string error;
        for (const auto& line : log.Lines())
            if (line.level == LogLevel::Error) error = line.text;
        EXPECT_NE(error.find(launch.LevelsPath()), std::string::npos) << error;
        EXPECT_NE(error.find(data.File(moved)), std::string::npos) << error;
        EXPECT_NE(error.find(c.reasonFragment), std::string::npos) << error;

        EXPECT_EQ(launch.Wallet().coinNumber, 35.0f);
        EXPECT_EQ(launch.Label(), "35");
        EXPECT_EQ(launch.LevelsFile(), kFreshFile);
    }
}

// Makes writes to regular files past `bytes` fail as on a full disk (root included);
// SIGXFSZ is ignored meanwhile, or it would end the test.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved_;
        capped.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &capped) != 0) ADD_FAILURE() << "cannot cap the file size";
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

// Tests run as root, who ignores permission bits, so every way of failing here stops
// root too.
TEST(SaveJsonSave, AFailedWriteKeepsTheChangeInMemoryAndSkipsTheReadBack) {
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> breakStorage;
        std::function<void(const TempFolder&)> mend;
        bool diskFull = false;
    };
    const Case cases[] = {
        {"levels.json is a folder",
         [](const TempFolder& d) {
             fs::remove(d.File("levels.json"));
             fs::create_directory(d.File("levels.json"));
         },
         [](const TempFolder& d) { fs::remove(d.File("levels.json")); }},
        {"the data folder is a regular file",
         [](const TempFolder& d) {
             fs::remove_all(d.Path());
             WriteFile(d.Path(), "not a folder");
         },
         [](const TempFolder& d) {
             fs::remove(d.Path());
             fs::create_directory(d.Path());
         }},
        {"the disk is full", [](const TempFolder&) {}, [](const TempFolder&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        Launch launch(data.Path());
        launch.Start();
        SaveLevel& wallet = launch.Wallet();
        c.breakStorage(data);
        {
            std::optional<FileSizeLimit> full;
            if (c.diskFull) full.emplace(16);
            LogCapture log;
            EXPECT_NO_THROW(wallet.CoinIncrease(15));
            EXPECT_NO_THROW(wallet.BuyShopItem("drink yellow"));

            EXPECT_EQ(wallet.coinNumber, 50.0f);
            EXPECT_EQ(wallet.itemPurchased, std::vector<std::string>{"drink yellow"});
            EXPECT_EQ(wallet.levelsToLoad, (std::vector<int32_t>{1, 2}));
            EXPECT_EQ(log.Count(LogLevel::Error), 2)
                << "one per failed write, none from a read-back";
            for (const auto& line : log.Lines())
                EXPECT_NE(line.text.find(launch.LevelsPath()), std::string::npos) << line.text;
            EXPECT_EQ(CountLines(log, "Save is Complete - Levels"), 0);
            EXPECT_EQ(CountLines(log, "Load is Complete - Levels"), 0);
        }
        if (c.diskFull) {
            EXPECT_EQ(launch.LevelsFile(), kFreshFile) << "a failed write leaves the old content";
        }

        // Once the storage works again, the next save carries every change made meanwhile.
        c.mend(data);
        wallet.CoinIncrease(1);
        EXPECT_EQ(
            launch.LevelsFile(),
            R"({"nextLevelIndex":0,"coinNumber":51.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":["drink yellow"],"levelsToLoad":[1,2]})");
    }
}

TEST(SaveJsonSave, ABalanceWithoutAJsonFormKeepsTheLastGoodFile) {
    TempFolder data;
    Launch launch(data.Path());
    launch.Start();
    LogCapture log;
    launch.Wallet().CoinIncreaseVideoWatch(std::numeric_limits<float>::infinity());
    EXPECT_EQ(launch.LevelsFile(), kFreshFile);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, launch.LevelsPath()));
    EXPECT_EQ(CountLines(log, "Load is Complete - Levels"), 0);
}

}  // namespace
