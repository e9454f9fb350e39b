#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>

#include "game/GameFixture.h"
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

// Something put where the save file goes, and the check that it is still that thing
// wherever it ends up.
struct Placed {
    std::function<void(const std::string& path)> make;
    std::function<void(const std::string& path)> expectKept;
};

Placed Bytes(std::string bytes) {
    return {[bytes](const std::string& path) { WriteFile(path, bytes); },
            [bytes](const std::string& path) {
                EXPECT_TRUE(fs::is_regular_file(path)) << path;
                EXPECT_EQ(ReadFile(path), bytes) << "the original bytes are kept";
            }};
}

// open() fails on a folder and on a socket, whoever asks.
Placed AFolder() {
    return {[](const std::string& path) {
                fs::create_directory(path);
                WriteFile(path + "/note.txt", "kept");
            },
            [](const std::string& path) {
                EXPECT_TRUE(fs::is_directory(path)) << path;
                EXPECT_EQ(ReadFile(path + "/note.txt"), "kept");
            }};
}

// Reading a FIFO that nobody writes to would block start-up for good.
Placed AFifo() {
    return {[](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; },
            [](const std::string& path) { EXPECT_TRUE(fs::is_fifo(path)) << path; }};
}

Placed ASocket() {
    return {
        [](const std::string& path) {
            // A socket's address is short; bind by a name relative to its folder.
            const fs::path where(path);
            const fs::path previous = fs::current_path();
            fs::current_path(where.parent_path());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = where.filename().string();
            std::copy(name.begin(), name.end(), address.sun_path);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ADD_FAILURE() << "cannot make a socket at " << path;
            if (fd >= 0) ::close(fd);
            fs::current_path(previous);
        },
        [](const std::string& path) { EXPECT_TRUE(fs::is_socket(path)) << path; }};
}

// A folder so deep that "levels.json" in it, and a temporary file beside it, still fit in
// a path, but the name the file would be moved aside to does not: moving it fails for root
// as well, while a save could still replace it.
std::string FolderTooDeepToMoveAside(const std::string& base) {
    constexpr size_t kFileLength =
        PATH_MAX - 16;  // ".tmp-XXXXXX" fits, ".corrupt-<seconds>" does not
    const size_t folderLength = kFileLength - std::string("/levels.json").size();
    std::string folder = base;
    while (folder.size() < folderLength) {
        const size_t left = folderLength - folder.size();  // with the separator
        const size_t part = left > 250 ? std::min<size_t>(200, left - 2) : left - 1;
        folder += "/" + std::string(part, 'd');
    }
    fs::create_directories(folder);
    return folder;
}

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
        {"a byte-order mark before the record", "\xEF\xBB\xBF{\"coinNumber\":61.5}",
         [](const SaveLevel& w) { EXPECT_EQ(w.coinNumber, 61.5f); }},
        // As every JSON reader does; the game itself never writes a member twice.
        {"a member given twice", R"({"coinNumber":1,"coinNumber":70})",
         [](const SaveLevel& w) { EXPECT_EQ(w.coinNumber, 70.0f); }},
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
        // None of these is a record as the game writes it: each is kept as found beside it.
        const std::set<std::string> names = data.Names();
        ASSERT_EQ(names.size(), 2u);
        const std::string copy = *std::next(names.begin());
        EXPECT_EQ(copy.rfind("levels.json.mended-", 0), 0u) << copy;
        EXPECT_EQ(ReadFile(data.File(copy)), c.text);
        EXPECT_TRUE(
            log.ContainsAt(LogLevel::Warning, "the file as found is kept as " + data.File(copy)));
    }
}

TEST(SaveJsonLoad, ARecordWithMissingOrMisspeltMembersIsMendedWithAWarningAndKeptAside) {
    const std::string whole =
        R"({"nextLevelIndex":2,"coinNumber":500.0,"coinAdded":true,"levelNumbers":[],)"
        R"("itemPurchased":["fries"],"levelsToLoad":[1,2,3]})";
    auto without = [&](const std::string& member, const std::string& instead) {
        std::string text = whole;
        const size_t at = text.find("\"" + member + "\"");
        return text.replace(at, member.size() + 2, instead);
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> said;  // warnings, after the file's path
    };
    const std::vector<Case> cases = {
        // 500 coins used to become the 35 starting coins, in silence and without a copy.
        {"no coinAdded",
         R"({"nextLevelIndex":2,"coinNumber":500.0,"levelNumbers":[],)"
         R"("itemPurchased":["fries"],"levelsToLoad":[1,2,3]})",
         {"member \"coinAdded\" is missing; read as true, as the file holds a balance"}},
        {"a bit flipped in coinAdded",
         without("coinAdded", "\"coinAddee\""),
         {"member \"coinAddee\" read as \"coinAdded\" (one letter off)"}},
        // The ingredient used to be dropped.
        {"a bit flipped in itemPurchased",
         without("itemPurchased", "\"itemPurchasel\""),
         {"member \"itemPurchasel\" read as \"itemPurchased\" (one letter off)"}},
        {"an unknown member",
         whole.substr(0, whole.size() - 1) + R"(,"gems":4})",
         {"unknown member \"gems\" (ignored)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        WriteFile(data.File("levels.json"), c.text);
        LogCapture log;
        Launch launch(data.Path());
        launch.Start();
        EXPECT_EQ(launch.Wallet().coinNumber, 500.0f);
        EXPECT_TRUE(launch.Wallet().coinAdded);
        EXPECT_EQ(launch.Wallet().itemPurchased, std::vector<std::string>{"fries"});
        EXPECT_EQ(launch.Wallet().levelsToLoad, (std::vector<int32_t>{1, 2, 3}));
        for (const std::string& said : c.said)
            EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, data.File("levels.json") + ": " + said))
                << said;
        const std::set<std::string> names = data.Names();
        ASSERT_EQ(names.size(), 2u);
        const std::string copy = *std::next(names.begin());
        EXPECT_EQ(ReadFile(data.File(copy)), c.text) << "the file as found, byte for byte";
        // What the start-up saved is the mended record, whole.
        const nlohmann::json saved = nlohmann::json::parse(launch.LevelsFile());
        EXPECT_EQ(saved["coinNumber"], 500.0);
        EXPECT_EQ(saved["coinAdded"], true);
        EXPECT_EQ(saved["itemPurchased"], nlohmann::json::array({"fries"}));
        EXPECT_FALSE(saved.contains("gems"));
    }

    // A record as the game writes it is read in silence and keeps no copy.
    TempFolder data;
    WriteFile(data.File("levels.json"), whole);
    LogCapture log;
    Launch launch(data.Path());
    launch.Start();
    EXPECT_EQ(launch.Wallet().coinNumber, 500.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(data.Names(), std::set<std::string>{"levels.json"});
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

// The real start screen, met again after a level: its keeper copy reads the file into the
// wallet before it goes, so what is on disk wins over what was only ever in memory.
TEST(SaveJsonLoad, BackOnTheStartScreenTheFileIsReadAgain) {
    TempFolder data;
    game_test::GameRun game(data.Path());
    SaveLevel* wallet = SaveLevel::Instance.Get();
    SaveJson* keeper = SaveJson::Instance.Get();
    wallet->CoinIncrease(10);  // the file: 45 coins, position 0
    wallet->coinNumber = 1;
    wallet->nextLevelIndex = 3;

    LogCapture log;
    game.Load(0);
    game.World().Frame(game_test::kFrame);  // the copies' destroy

    EXPECT_EQ(SaveLevel::Instance.Get(), wallet);
    EXPECT_EQ(SaveJson::Instance.Get(), keeper);
    EXPECT_EQ(wallet->coinNumber, 45.0f);
    EXPECT_EQ(wallet->nextLevelIndex, 0);
    EXPECT_EQ(game.Ui().coinMainMenuShop->text, "45");
    EXPECT_EQ(CountLines(log, "Load is Complete - Levels"), 1);
    EXPECT_EQ(CountLines(log, "Save is Complete - Levels"), 0) << "a copy runs no start-up";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Values a file can hold but the game cannot play with are mended on load, one warning
// naming the file for each member mended; then the launch steps the position as ever and
// every choice of PLAY names a level screen.
TEST(SaveJsonLoad, RotationValuesNoLevelCanBePlayedWithAreMendedWithAWarning) {
    struct Case {
        const char* name;
        int32_t position;
        const char* rotation;
        int warnings;
        std::vector<int32_t> rotationAfterStartUp;
        int32_t positionAfterStartUp;
        std::vector<int32_t> screensChosen;  // by the next presses of PLAY
    };
    const Case cases[] = {
        {"a position far below the list", -100000000, "[1,2]", 1, {1, 2}, 0, {2, 1}},
        {"a position a little below", -5, "[1,2,3]", 1, {1, 2, 3}, 0, {2, 3, 1}},
        {"the lowest bad position", -2, "[1,2]", 1, {1, 2}, 0, {2, 1}},
        {"before the first choice", -1, "[1,2]", 0, {1, 2}, 0, {2, 1}},
        {"a position past the list wraps", 7, "[1,2]", 0, {1, 2}, 0, {2, 1}},
        {"the largest position wraps too",
         std::numeric_limits<int32_t>::max(),
         "[1,2]",
         0,
         {1, 2},
         0,
         {2, 1}},
        {"entries that are no level screen", 0, "[1,0,9,-3,2,100,8]", 1, {1, 2, 8}, 1, {8, 1}},
        {"only the start screen", -1, "[0]", 1, {1}, 0, {1, 1}},
        {"both at once", -7, "[0,3]", 2, {3, 1}, 0, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        WriteFile(data.File("levels.json"),
                  R"({"nextLevelIndex":)" + std::to_string(c.position) +
                      R"(,"coinNumber":60.0,"coinAdded":true,"levelNumbers":[],)"
                      R"("itemPurchased":[],"levelsToLoad":)" +
                      c.rotation + "}");
        LogCapture log;
        Launch launch(data.Path());
        launch.Start();

        SaveLevel& wallet = launch.Wallet();
        EXPECT_EQ(wallet.levelsToLoad, c.rotationAfterStartUp);
        EXPECT_EQ(wallet.nextLevelIndex, c.positionAfterStartUp);
        EXPECT_EQ(wallet.coinNumber, 60.0f) << "the rest of the file is taken";
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        for (const auto& line : log.Lines()) {
            if (line.level == LogLevel::Warning) {
                EXPECT_NE(line.text.find(launch.LevelsPath()), std::string::npos) << line.text;
            }
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        std::vector<int32_t> chosen;
        for (size_t i = 0; i < c.screensChosen.size(); ++i)
            chosen.push_back(wallet.levelsToLoad.at(wallet.NextLevel()));
        EXPECT_EQ(chosen, c.screensChosen);
    }
}

// A file the wallet cannot take must not be overwritten by the fresh start that follows:
// it is the player's only copy of the progress.
TEST(SaveJsonLoad, AnUnreadableFileIsKeptAsideAndTheGameStartsAfresh) {
    struct Case {
        const char* name;
        Placed placed;
        const char* reasonFragment;
    };
    const Case cases[] = {
        {"cut short", Bytes(R"({"nextLevelIndex":3,"coinNumber":1250.5,"coinAdded":true,"levelNu)"),
         "parse"},
        {"empty", Bytes(""), "parse"},
        {"binary garbage", Bytes(std::string("\x00\xff\x10garbage", 10)), "NUL byte"},
        // A whole record before the NUL used to be taken for the whole file, without a word.
        {"a NUL byte after a whole record",
         Bytes(std::string(R"({"coinNumber":80.0,"coinAdded":true})") + '\0' + "junk"),
         "NUL byte at offset 36"},
        {"not an object", Bytes("[35, true]"), "JSON object"},
        {"a string coin balance",
         Bytes(R"({"coinNumber":"lots","coinAdded":true,"levelsToLoad":[1,2]})"), "coinNumber"},
        // Right members beside a wrong one: none of them may be taken.
        {"a wrong list item", Bytes(R"({"coinNumber":80,"coinAdded":true,"levelsToLoad":[1,"2"]})"),
         "levelsToLoad"},
        {"a fraction for a position",
         Bytes(R"({"nextLevelIndex":0.5,"coinNumber":80,"coinAdded":true})"), "nextLevelIndex"},
        {"null for a flag", Bytes(R"({"coinNumber":80,"coinAdded":null})"), "coinAdded"},
        {"a balance beyond a float", Bytes(R"({"coinNumber":1e40,"coinAdded":true})"),
         "coinNumber"},
        {"a balance beyond a double", Bytes(R"({"coinNumber":1e999,"coinAdded":true})"),
         "at coinNumber"},
        {"a level beyond 32 bits", Bytes(R"({"coinNumber":80,"levelsToLoad":[1,4294967297]})"),
         "levelsToLoad"},
        {"nested too deep", Bytes(R"({"coinNumber":80,"levelNumbers":)" + std::string(5000, '[')),
         "nested deeper than 100 levels"},
        {"larger than a save file can be", Bytes(std::string(17u << 20, ' ') + "{}"),
         "larger than 16777216 bytes"},
        // Reads that fail, for root as well.
        {"a folder in its place", AFolder(), "not a regular file"},
        {"a socket in its place", ASocket(), "No such device or address"},
        {"a FIFO in its place", AFifo(), "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        c.placed.make(data.File("levels.json"));
        LogCapture log;
        Launch launch(data.Path());
        launch.Start();

        std::string moved;
        for (const auto& name : data.Names())
            if (name != "levels.json") moved = name;
        ASSERT_TRUE(std::regex_match(moved, std::regex(R"(levels\.json\.corrupt-[0-9]+)")))
            << moved;
        EXPECT_EQ(data.Names().size(), 2u);
        c.placed.expectKept(data.File(moved));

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

// A file that can be neither taken nor moved aside stays exactly as found for the rest of
// the run: the game plays on from memory and says once why nothing is saved.
TEST(SaveJsonLoad, AFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    struct Case {
        const char* name;
        Placed placed;
    };
    const Case cases[] = {
        {"not JSON", Bytes(R"({"nextLevelIndex":3,"coinNumber":1250.5,"coinAdded":tr)")},
        {"a socket in its place", ASocket()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        const std::string folder = FolderTooDeepToMoveAside(base.Path());
        c.placed.make(folder + "/levels.json");
        LogCapture log;
        Launch launch(folder);
        launch.Start();
        launch.Wallet().CoinIncrease(15);
        launch.Wallet().BuyShopItem("drink yellow");

        c.placed.expectKept(launch.LevelsPath());
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{"levels.json"})
            << "nothing moved, no temporary file left";

        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        std::string error;
        for (const auto& line : log.Lines())
            if (line.level == LogLevel::Error) error = line.text;
        EXPECT_NE(error.find(launch.LevelsPath()), std::string::npos) << error;
        EXPECT_NE(error.find("nothing is written"), std::string::npos) << error;
        EXPECT_EQ(CountLines(log, "Save is Complete - Levels"), 0);

        // The game goes on in memory.
        EXPECT_EQ(launch.Wallet().coinNumber, 50.0f);
        EXPECT_EQ(launch.Wallet().levelsToLoad, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(launch.Label(), "35");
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
