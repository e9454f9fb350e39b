// The real `orderup` program, run as a player or a script would run it: its help, its
// start-up failures, scripts that tap through the game, and screenshots under the
// offscreen video driver whose pixels are checked against the scene's own colours.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "GameLoop.h"
#include "NodeLookup.h"
#include "ScriptRunner.h"
#include "game/GameFixture.h"
#include "net/NetTestSupport.h"
#include "platform/engine/EventSystem.h"
#include "platform/storage/FolderLock.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/CanvasMapping.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"
#include "progress/PrefKeys.h"
#include "video/VideoTestSupport.h"

namespace {

using app_test::RunOrderup;
using app_test::RunResult;
using app_test::TempDir;
using nlohmann::json;

std::vector<json> Dumps(const RunResult& r) {
    std::vector<json> dumps;
    for (const std::string& line : r.OutLines())
        if (!line.empty() && line[0] == '{') dumps.push_back(json::parse(line));
    return dumps;
}

// The first node of that name in a dump's tree, depth first.
const json* FindInTree(const json& nodes, const std::string& name) {
    for (const json& n : nodes) {
        if (n["name"] == name) return &n;
        if (const json* found = FindInTree(n["children"], name)) return found;
    }
    return nullptr;
}

class Orderup : public ::testing::Test {
  protected:
    RunResult Headless(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless", "--data-dir", dir.File("data"), "--script",
                                      dir.Write("script.txt", script)};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunOrderup(dir, args);
    }
    TempDir dir;
};

TEST_F(Orderup, HelpListsEveryOptionWithItsDefault) {
    const RunResult r = RunOrderup(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--headless", "--data-dir", "--settings", "--script", "--seed", "--step", "--window",
          "--safe-area", "--ads-interstitial", "--ads-rewarded", "--audio", "--assets", "--verbose",
          "--version", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option << " missing from\n" << r.out;
    for (const char* fact : {"540x960", "1/60", "~/.local/share/orderup", "XDG_DATA_HOME",
                             "autoplay", "screenshot", "message NODE", "key NAME"})
        EXPECT_NE(r.out.find(fact), std::string::npos) << fact << " missing from\n" << r.out;
}

TEST_F(Orderup, ADataFolderThatCannotBeMadeStopsStartUp) {
    const std::string blocker = dir.Write("blocker", "a file, not a folder");
    const std::string data = blocker + "/data";
    const RunResult r = RunOrderup(dir, {"--headless", "--data-dir", data});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("data folder " + data), std::string::npos) << r.err;
}

TEST_F(Orderup, ASecondCopyOnTheSameDataFolderStopsBeforeTouchingIt) {
    // Two copies used to each keep the wallet in memory and write it over the other's.
    std::filesystem::create_directories(dir.File("data"));
    std::string error;
    const auto firstCopy = storage::FolderLock::Acquire(dir.File("data"), error);
    ASSERT_TRUE(firstCopy) << error;
    const RunResult r = Headless("quit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("another copy of the game"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir.File("data")), std::string::npos) << r.err;
    for (const char* untouched : {"levels.json", "prefs.sqlite3", "orderup.log"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(std::string("data/") + untouched)))
            << untouched;
}

TEST_F(Orderup, StartUpRemovesTheTemporaryFilesOfAKilledCopy) {
    std::filesystem::create_directories(dir.File("data"));
    dir.Write("data/levels.json.tmp-Kx81Qa", R"({"coinNumber":)");
    dir.Write("data/levels.json.tmp-7hGm2P", "");
    const RunResult r = Headless("quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/levels.json.tmp-Kx81Qa")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/levels.json.tmp-7hGm2P")));
    const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
    EXPECT_NE(log.find("removed 2 unfinished temporary files"), std::string::npos) << log;
}

TEST_F(Orderup, AWalletTheGameMayNotReadIsNamedAndNeverWrittenOver) {
    // Permissions bind only a user without the right to pass them by: the game runs as
    // "nobody" on a folder of its own, and the save file is the player's other account's.
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run the game as another user";
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string data = dir.File("data");
    std::filesystem::create_directories(data);
    ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
    const std::string saved =
        R"({"nextLevelIndex":-1,"coinNumber":500.0,"coinAdded":true,"levelNumbers":[],)"
        R"("itemPurchased":[],"levelsToLoad":[1]})";
    const std::string wallet = dir.Write("data/levels.json", saved);
    ASSERT_EQ(::chmod(wallet.c_str(), 0), 0);
    auto asNobody = [&](const std::string& script) {
        return RunOrderup(
            dir, {"--headless", "--data-dir", data, "--script", dir.Write("s.txt", script)},
            "setpriv --reuid=65534 --regid=65534 --clear-groups");
    };
    // The player tries to buy with the coins in play (the 35 starting ones, from memory).
    const RunResult r = asNobody(
        "tap ShowShopPanelNew\ntap ShowGetMorePanel\nwait 0.5\ntap purchaseItemCallBack\nwait 3\n"
        "tap HideGetMorePanel\ntap HideShopPanelNew\ntap OpenRewardPanel\nwait 1\n"
        "tap RewardPanel/4\nwait 3.5\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // It used to be taken for a broken wallet, moved aside, and the player began at 35.
    EXPECT_NE(r.err.find(wallet + " cannot be read (Permission denied); nothing is written over "
                                  "it for the rest of the run"),
              std::string::npos)
        << r.err;
    // Neither purchase is made: the balance after it, stored for the next start to finish,
    // used to replace the 500 coins by 25 once the file could be read again.
    for (const char* purchase : {"upgrade item", "reward box"})
        EXPECT_NE(r.err.find(std::string("Purchase -> ") + purchase), std::string::npos)
            << purchase << ": " << r.err;
    EXPECT_NE(r.err.find(wallet + " is kept as it was found, so no purchase can be saved in it"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(app_test::ReadFile(wallet), saved);
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find("levels.json."), std::string::npos)
            << entry.path();

    // Given the right to read it again, the player finds the wallet as it was.
    ASSERT_EQ(::chmod(wallet.c_str(), 0644), 0);
    const RunResult again = asNobody("dump\nquit\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find(R"("coins":500,)"), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("pendingPurchaseBalance"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find(R"("puzzleGameUnlockedKeysAmount":2,)"), std::string::npos)
        << again.out;
    size_t unlocked = 0;
    for (size_t at = again.out.find("unlocked\":1"); at != std::string::npos;
         at = again.out.find("unlocked\":1", at + 1))
        ++unlocked;
    EXPECT_EQ(unlocked, 1u) << "only the free item: " << again.out;
}

TEST_F(Orderup, NoFileTheGameOpensCanHoldIt) {
    // Each of these used to hang for good, through SIGTERM, SIGINT and SIGHUP; the time-out
    // kills the game so that a hang fails the case instead of the whole run.
    struct Case {
        const char* name;
        const char* fifo;  // made as a FIFO without a writer or reader
        bool scriptIsTheFifo;
        int status;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"the events file", "data/analytics.jsonl", false, 0,
         "analytics.jsonl: it is a FIFO, not a regular file"},
        {"the script", "script.fifo", true, 1, "script.fifo: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir run;
        std::filesystem::create_directories(run.File("data"));
        ASSERT_EQ(::mkfifo(run.File(c.fifo).c_str(), 0644), 0);
        const std::string script = c.scriptIsTheFifo
                                       ? run.File(c.fifo)
                                       : run.Write("script.txt", "tap LevelNextStart\nwait 1\n");
        const RunResult r =
            RunOrderup(run, {"--headless", "--data-dir", run.File("data"), "--script", script},
                       "timeout -s KILL 60");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        struct stat info {};
        EXPECT_EQ(::stat(run.File(c.fifo).c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";
    }
}

TEST_F(Orderup, AFolderWhereTheLogFileGoesIsNamedAndTheGamePlaysOnWithoutIt) {
    std::filesystem::create_directories(dir.File("data/orderup.log"));
    const RunResult r = Headless("dump\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[warning] log file " + dir.File("data/orderup.log") +
                         ": not a regular file; the log goes to standard error only"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Dumps(r).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.File("data/levels.json")));
}

TEST_F(Orderup, AnUnknownCommandStopsTheScriptNamingTheLine) {
    const RunResult r = Headless("wait 0.1\n# fine so far\nfly away\nquit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("script.txt:3: unknown command \"fly\""), std::string::npos) << r.err;
}

TEST_F(Orderup, AFailingLineStopsTheRunWithStatusOne) {
    const RunResult r = Headless("dump\ntap NoSuchButton\ndump\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("script.txt:2: tap NoSuchButton: no node \"NoSuchButton\""),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Dumps(r).size(), 1u) << "nothing after the failing line runs";
}

TEST_F(Orderup, VersionPrintsTheVersion) {
    const RunResult r = RunOrderup(dir, {"--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "orderup 1.0\n");
}

// The terminal is the player's: the game's diagnostic lines go to orderup.log in the data
// folder, and the terminal shows what went wrong unless more is asked for. A script's dump
// and its errors are the automation's output and come through whatever the setting.
TEST_F(Orderup, TheTerminalShowsWarningsAndErrorsOnlyUnlessAskedForMore) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* settings;  // nullptr: none
        bool info, warning;    // on the terminal
    };
    const std::vector<Case> cases = {
        {"by default", {}, R"({"colour": "red"})", false, true},
        {"--verbose", {"--verbose"}, R"({"colour": "red"})", true, true},
        {"log.console info", {}, R"({"colour": "red", "log": {"console": "info"}})", true, true},
        {"log.console warning",
         {},
         R"({"colour": "red", "log": {"console": "warning"}})",
         false,
         true},
        {"log.console error",
         {},
         R"({"colour": "red", "log": {"console": "error"}})",
         false,
         false},
        {"--verbose over log.console error",
         {"--verbose"},
         R"({"colour": "red", "log": {"console": "error"}})",
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir run;
        std::vector<std::string> args{"--headless",
                                      "--data-dir",
                                      run.File("data"),
                                      "--script",
                                      run.Write("script.txt", "dump\ntap NoSuchButton\n"),
                                      "--settings",
                                      run.Write("device.json", c.settings)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunOrderup(run, args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.find("[info] Order Up starting") != std::string::npos, c.info) << r.err;
        EXPECT_EQ(r.err.find("[warning]") != std::string::npos, c.warning) << r.err;
        EXPECT_NE(r.err.find("script.txt:2: tap NoSuchButton"), std::string::npos) << r.err;
        EXPECT_EQ(Dumps(r).size(), 1u) << r.out;
        const std::string log = app_test::ReadFile(run.File("data/orderup.log"));
        for (const char* line : {"Order Up starting", "\"colour\"", "tap NoSuchButton"})
            EXPECT_NE(log.find(line), std::string::npos) << line << " not in the log file:\n"
                                                         << log;
    }
    const RunResult bad = Headless(
        "quit\n", {"--settings", dir.Write("loud.json", R"({"log": {"console": "loud"}})")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("\"log.console\" should be \"info\", \"warning\" or \"error\""),
              std::string::npos)
        << bad.err;
}

TEST_F(Orderup, BadSettingsStopStartUpNamingFileAndKey) {
    const std::string settings = dir.Write("device.json", R"({"screen": {"width": "wide"}})");
    const RunResult r = Headless("quit\n", {"--settings", settings});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(settings), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"screen.width\""), std::string::npos) << r.err;
}

TEST_F(Orderup, UnknownSettingsAreWarnedAndTheApiKeyIsNeverLogged) {
    const std::string key = "QWERTYUIOPASDFGHJKLZXCVBNM123456";
    const std::string settings =
        dir.Write("device.json",
                  R"({"deviceModel": "Pixel 7", "colour": "red", "attribution": {"apiKey": ")" +
                      key + R"("}})");
    const RunResult r = Headless("dump\nquit\n", {"--settings", settings});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\"colour\""), std::string::npos) << r.err;
    const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
    EXPECT_NE(log.find("\"colour\""), std::string::npos) << "the log file gets the warning too:\n"
                                                         << log;
    EXPECT_EQ(r.err.find(key), std::string::npos);
    EXPECT_EQ(r.out.find(key), std::string::npos);
    EXPECT_EQ(log.find(key), std::string::npos);
}

// Two launches against a telemetry server and a remote-settings file of the test's own:
// each launch is counted, stored and reported in the order of a launch (the save file
// is read before the bootstrap reports), the package starts, and the dump shows every
// key the launch stored.
TEST_F(Orderup, LaunchesAreCountedReportedAndDumpedWithEveryStoredKey) {
    net_test::LoopbackServer server;
    const std::string remote = dir.Write("remote.json", R"({"GameplayTime": 45})");
    const std::string settings =
        dir.Write("device.json",
                  R"({"deviceId": "0123abcd", "telemetry": {"rootUrl": ")" + server.Root() +
                      R"(", "folder": "name"}, "remoteConfig": {"source": ")" + remote + R"("}})");
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        // The remote values are read on a thread of their own: fine steps give it the real
        // time a player's frames would.
        const RunResult r =
            Headless("wait 20\ndump\nquit\n", {"--settings", settings, "--step", "0.0001"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<json> dumps = Dumps(r);
        ASSERT_EQ(dumps.size(), 1u) << r.out;
        const json& prefs = dumps[0]["prefs"];
        EXPECT_EQ(prefs[progress::PrefKeys::kGameOpenCounter], launch);
        EXPECT_EQ(prefs[progress::PrefKeys::kNumberOfSessionPlayed], launch);
        EXPECT_GE(prefs[progress::PrefKeys::kDomainId].get<int>(), 1);
        EXPECT_LE(prefs[progress::PrefKeys::kDomainId].get<int>(), 4);
        EXPECT_TRUE(prefs[progress::PrefKeys::kFristTimePlayedDateStr].is_string());
        EXPECT_TRUE(prefs[progress::PrefKeys::kSessionStartTimeStamp].is_string());

        const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
        EXPECT_NE(log.find("CloudcoreManager -> Fetch completed successfully!"), std::string::npos)
            << log;
        if (launch == 2) {
            const size_t started = log.rfind("Order Up starting");
            const size_t loaded = log.find("Loaded from", started);
            const size_t reported = log.find("data send ------------------------->>>>>", started);
            ASSERT_NE(loaded, std::string::npos) << log;
            EXPECT_LT(loaded, reported) << log;
        }
    }
    const std::vector<std::string> targets = server.Targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(
        targets[0].rfind(
            "/name/send_unpaid_user_session_activity?udid=0123abcd&numberOfSessionPlayed=1&", 0),
        0u)
        << targets[0];
    EXPECT_NE(targets[0].find("-itiw-WelcomeOkTap-lanternix-1-"), std::string::npos) << targets[0];
    EXPECT_NE(targets[1].find("-itiw-GameStart-lanternix-1-"), std::string::npos) << targets[1];
    const std::string events = app_test::ReadFile(dir.File("data/analytics.jsonl"));
    EXPECT_EQ(events.rfind("{\"name\":\"app_open\",\"parameters\":{},\"time\":", 0), 0u) << events;
}

TEST_F(Orderup, BrokenContentStopsStartUpWithTheContentsMessage) {
    const std::string assets = dir.File("assets");
    std::filesystem::create_directories(assets);
    dir.Write("assets/content.json", "{ not json");
    const RunResult r = Headless("quit\n", {"--assets", assets});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("content.json"), std::string::npos) << r.err;
}

TEST_F(Orderup, WithoutADisplayTheWindowedGameSaysWhatToDo) {
    const RunResult r =
        RunOrderup(dir, {"--data-dir", dir.File("data"), "--script", dir.Write("s.txt", "quit\n")},
                   "SDL_VIDEODRIVER=no-such-driver");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("offscreen"), std::string::npos) << r.err;
}

// Libraries a run does not use are never mapped: the window and its sound come from a
// module of their own, libcurl (and the TLS stack under it) with the first request.
TEST_F(Orderup, AHeadlessRunThatSendsNothingMapsNoWindowNetworkOrCryptoLibrary) {
    // The dynamic loader names every library it maps.
    const RunResult r = RunOrderup(dir,
                                   {"--headless", "--data-dir", dir.File("data"), "--script",
                                    dir.Write("s.txt", "tap LevelNextStart\nautoplay\nquit\n")},
                                   "LD_DEBUG=files");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* library : {"liborderup_window", "libSDL2", "libcurl", "libcrypto"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library << " in\n" << r.err;
}

TEST_F(Orderup, TheWindowModuleLogsToTheProgramsOwnLog) {
    const RunResult r =
        RunOrderup(dir, {"--data-dir", dir.File("data"), "--script", dir.Write("s.txt", "quit\n")},
                   "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
    // Said by the window itself, inside the module.
    EXPECT_NE(log.find(" renderer, window 540x960 pixels"), std::string::npos) << log;
}

TEST_F(Orderup, WithoutItsWindowModuleTheGameSaysSoAndStillRunsHeadless) {
    // A copy of the program in a folder of its own, where no module sits beside it.
    const std::string copy = dir.File("orderup");
    std::filesystem::copy_file(ORDERUP_BINARY, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string script = dir.Write("s.txt", "quit\n");
    const RunResult windowed =
        app_test::RunProgram(copy, dir, {"--data-dir", dir.File("data"), "--script", script},
                             "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(windowed.status, 1);
    EXPECT_NE(windowed.err.find(dir.File("liborderup_window.so")), std::string::npos)
        << windowed.err;
    EXPECT_NE(windowed.err.find("--headless"), std::string::npos) << windowed.err;

    const RunResult headless = app_test::RunProgram(
        copy, dir, {"--headless", "--data-dir", dir.File("data"), "--script", script});
    EXPECT_EQ(headless.status, 0) << headless.err;
}

// A module beside the program that is not the one built with it is named, and the game
// stops, instead of crashing: a copy or an install that stopped half-way (its headers say
// it is longer; the first touch past its end would kill the game with SIGBUS, unsaid), a
// module of another build (its calls may no longer match), among them one of the builds
// from before the hash, and a library that is none.
TEST_F(Orderup, AWindowModuleThatIsNotTheOneBuiltWithTheProgramIsNamed) {
    const std::string module =
        (std::filesystem::path(ORDERUP_BINARY).parent_path() / "liborderup_window.so").string();
    const std::string whole = app_test::ReadFile(module);
    ASSERT_GT(whole.size(), 20000u);
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        std::string said;
    };
    const Case cases[] = {
        {"cut short", [&] { return whole.substr(0, 20000); }, ": it is cut short: 20000 bytes"},
        {"of another build",
         [&] {
             // The interface hash both were built with, given other digits in the module.
             const std::string header =
                 app_test::ReadFile((std::filesystem::path(ORDERUP_BINARY).parent_path() /
                                     "generated" / "WindowInterface.h")
                                        .string());
             std::smatch m;
             EXPECT_TRUE(std::regex_search(header, m, std::regex("\"([0-9a-f]{16})\""))) << header;
             std::string other = whole;
             const size_t at = m.empty() ? std::string::npos : other.find(m[1].str());
             EXPECT_NE(at, std::string::npos);
             if (at != std::string::npos) other.replace(at, 16, std::string(16, '0'));
             return other;
         },
         " belongs to another build of orderup"},
        // Its entry point's first member was a version number, not the hash.
        {"of a build from before the hash",
         [] { return app_test::ReadFile(ORDERUP_EARLIER_WINDOW_MODULE); },
         " belongs to another build of orderup"},
        {"another library", [] { return app_test::ReadFile("/lib/x86_64-linux-gnu/libz.so.1"); },
         " is not orderup's window backend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        const std::string copy = here.File("orderup");
        std::filesystem::copy_file(ORDERUP_BINARY, copy);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        const std::string bytes = c.bytes();
        ASSERT_FALSE(bytes.empty());
        here.Write("liborderup_window.so", bytes);
        const RunResult r = app_test::RunProgram(
            copy, here,
            {"--data-dir", here.File("data"), "--script", here.Write("s.txt", "quit\n")},
            "SDL_VIDEODRIVER=offscreen");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(here.File("liborderup_window.so")), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }

    // A FIFO in its place held start-up in its first read for good.
    TempDir here;
    const std::string copy = here.File("orderup");
    std::filesystem::copy_file(ORDERUP_BINARY, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    ASSERT_EQ(::mkfifo(here.File("liborderup_window.so").c_str(), 0644), 0);
    const RunResult r = app_test::RunProgram(
        copy, here, {"--data-dir", here.File("data"), "--script", here.Write("s.txt", "quit\n")},
        "SDL_VIDEODRIVER=offscreen timeout -s KILL 60");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(here.File("liborderup_window.so") + ": it is a FIFO, not a file"),
              std::string::npos)
        << r.err;
}

TEST_F(Orderup, TappingPlayOpensTheFirstLevel) {
    const RunResult r = Headless("dump\ntap LevelNextStart\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 2u) << r.out;
    EXPECT_EQ(dumps[0]["scene"], 0);
    EXPECT_EQ(dumps[1]["scene"], 1);
    EXPECT_EQ(dumps[0]["coins"], 35);
    EXPECT_EQ(dumps[0]["save"]["coinNumber"], 35.0);
    EXPECT_EQ(dumps[1]["levelOver"], false);
}

// A safe area that reaches past the screen (a typing slip, or a page's ?safe-area=) would
// carry the bars it holds out of sight; only its part on the screen counts, and a safe
// area wholly off it counts as the whole screen. Either is said once, naming the option.
TEST_F(Orderup, ASafeAreaPastTheScreenKeepsTheTopBarOnIt) {
    for (const char* area : {"0,0,99999,99999", "-500,-500,100,100", "2000,2000,10,10"}) {
        const RunResult r = Headless("tap ShowSettingsPanel\nwait 1\ntap HideSettingsPanel\n",
                                     {"--window", "540x960", "--safe-area", area});
        EXPECT_EQ(r.status, 0) << area << "\n" << r.err;
        EXPECT_NE(r.err.find("--safe-area " + std::string(area)), std::string::npos) << area << "\n"
                                                                                     << r.err;
        EXPECT_NE(r.err.find("reaches past the screen of 540 x 960"), std::string::npos)
            << area << "\n"
            << r.err;
    }
    const RunResult inside = Headless("tap ShowSettingsPanel\n", {"--safe-area", "0,30,540,900"});
    EXPECT_EQ(inside.status, 0) << inside.err;
    EXPECT_EQ(inside.err.find("reaches past the screen"), std::string::npos) << inside.err;
}

TEST_F(Orderup, AFinishedOrderPaysAndTheResultCardLeadsBackToTheMenu) {
    const RunResult r =
        Headless("tap LevelNextStart\nautoplay\nwait 4\ndump\ntap Card/Level0\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 2u) << r.out;
    EXPECT_EQ(dumps[0]["levelOver"], true);
    EXPECT_EQ(dumps[0]["prefs"][progress::PrefKeys::kTutorial], 1);
    const json* panel = FindInTree(dumps[0]["tree"], "LevelCompletePanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ((*panel)["active"], true);
    EXPECT_EQ(dumps[0]["coins"], 42.5) << "35 to start, 7.5 for the first level";
    EXPECT_EQ(dumps[1]["scene"], 0);
    EXPECT_EQ(dumps[1]["coins"], 42.5);
    EXPECT_EQ(dumps[1]["save"]["coinNumber"], 42.5);
}

// The way a player opens the second screen: a won first level, back to the menu, the
// shop, and "drink yellow" bought with the coins; the next PLAY goes to screen 2.
TEST_F(Orderup, BuyingDrinkYellowInTheShopMakesTheNextPlayTheSecondScreen) {
    const RunResult r = Headless(
        "tap LevelNextStart\nautoplay\nwait 4\ntap Card/Level0\n"
        // The interstitial on the way home covers the screen until it has run.
        "wait 4\ntap ShowShopPanelNew\ntap drink yellow/BuyItem\ndump\n"
        "tap HideShopPanelNew\ntap LevelNextStart\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 2u) << r.out;

    EXPECT_EQ(dumps[0]["scene"], 0);
    EXPECT_EQ(dumps[0]["coins"], 7.5) << "35 and 7.5 for the first level, less 35";
    EXPECT_EQ(dumps[0]["save"]["itemPurchased"], json::array({"drink yellow"}));
    EXPECT_EQ(dumps[0]["save"]["levelsToLoad"], json::array({1, 2}));
    const json* offer = FindInTree(dumps[0]["tree"], "drink yellow");
    ASSERT_TRUE(offer);
    EXPECT_EQ((*offer)["children"][1]["active"], false) << "its locks are off";
    EXPECT_EQ((*offer)["children"][2]["active"], false);
    const json* fries = FindInTree(dumps[0]["tree"], "fries");
    ASSERT_TRUE(fries);
    EXPECT_EQ((*fries)["children"][1]["active"], true);

    EXPECT_EQ(dumps[1]["scene"], 2);
    EXPECT_EQ(dumps[1]["levelOver"], false);
    EXPECT_EQ(dumps[1]["coins"], 7.5);
}

// A lost level, then the menu: the start screen reads the save file again, so PLAY goes
// on from the rotation position on disk, not from the one stepped in memory since.
TEST_F(Orderup, BackOnTheMenuPlayGoesOnFromTheStoredRotationPosition) {
    std::filesystem::create_directories(dir.File("data"));
    dir.Write("data/levels.json",
              R"({"nextLevelIndex":0,"coinNumber":100.0,"coinAdded":true,"levelNumbers":[],)"
              R"("itemPurchased":["drink yellow","fries"],"levelsToLoad":[1,2,3]})");
    const RunResult r = Headless(
        "tap LevelNextStart\nwait 31\ndump\ntap Card/Level0\ndump\n"
        // The interstitial on the way home covers the play button until it has run.
        "wait 4\ntap LevelNextStart\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 3u) << r.out;

    // The launch steps 0 to 1, PLAY to 2: build index 3, and its timer runs out.
    EXPECT_EQ(dumps[0]["scene"], 3);
    EXPECT_EQ(dumps[0]["levelOver"], true);
    EXPECT_EQ(dumps[0]["save"]["nextLevelIndex"], 2);
    const json* failed = FindInTree(dumps[0]["tree"], "LevelFailedPanel");
    ASSERT_TRUE(failed);
    EXPECT_EQ((*failed)["active"], true);

    EXPECT_EQ(dumps[1]["scene"], 0);
    EXPECT_EQ(dumps[1]["save"]["nextLevelIndex"], 0) << "the file's position is back";
    EXPECT_EQ(dumps[1]["coins"], 100);

    EXPECT_EQ(dumps[2]["scene"], 2) << "position 1 again, as after the launch";
    EXPECT_EQ(dumps[2]["save"]["nextLevelIndex"], 1);
    EXPECT_EQ(dumps[2]["coins"], 100);
}

// A save file may say anything; a position far below the list used to take PLAY outside it.
TEST_F(Orderup, ARotationPositionFarBelowTheListIsMendedAndPlayOpensTheFirstLevel) {
    std::filesystem::create_directories(dir.File("data"));
    const std::string file = dir.Write(
        "data/levels.json",
        R"({"nextLevelIndex":-100000000,"coinNumber":60.0,"coinAdded":true,"levelNumbers":[],)"
        R"("itemPurchased":[],"levelsToLoad":[1]})");
    const RunResult r = Headless("tap LevelNextStart\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 1u) << r.out;
    EXPECT_EQ(dumps[0]["scene"], 1);
    EXPECT_EQ(dumps[0]["save"]["nextLevelIndex"], 0);
    EXPECT_EQ(dumps[0]["coins"], 60);
    EXPECT_NE(r.err.find(file), std::string::npos) << "the warning names the file:\n" << r.err;
    EXPECT_NE(r.err.find("-100000000"), std::string::npos) << r.err;
}

// --- screenshots -------------------------------------------------------------------

struct PngSize {
    uint32_t width = 0, height = 0;
};

PngSize ReadPngSize(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || !std::equal(signature, signature + 8, header) ||
        std::string(header + 12, header + 16) != "IHDR")
        return {};
    auto be32 = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 |
               uint32_t(header[at + 2]) << 8 | uint32_t(header[at + 3]);
    };
    return {be32(16), be32(20)};
}

// What the screen should show at a canvas point: the images under it blended in
// drawing order, their sprites taken as white there (so pick points where they are).
video::test::Pixel Expected(const engine::Engine& world, engine::Vec2 p) {
    float r = 0, g = 0, b = 0;
    engine::ForEachDrawnNode(world, [&](engine::Node& node, const engine::Canvas* canvas) {
        const engine::Image* image = node.GetComponent<engine::Image>();
        engine::Rect rect;
        if (!image || !image->enabled() || !engine::CanvasRectOf(node, canvas, rect) ||
            !rect.Contains(p))
            return;
        if (image->fillMethod == engine::FillMethod::Horizontal &&
            p.x > rect.x + rect.width * image->FillAmount())
            return;
        engine::Color c = image->color;
        const engine::Button* button = node.GetComponent<engine::Button>();
        if (button && button->enabled() && !button->interactable) {
            c = {c.r * button->disabledTint.r, c.g * button->disabledTint.g,
                 c.b * button->disabledTint.b, c.a * button->disabledTint.a};
        }
        r = c.r * c.a + r * (1 - c.a);
        g = c.g * c.a + g * (1 - c.a);
        b = c.b * c.a + b * (1 - c.a);
    });
    return video::test::ToPixel({r, g, b, 1});
}

struct Sample {
    std::string what;
    engine::Vec2 canvasPoint;
    video::test::Pixel colour;
};

void ExpectPixels(const std::string& file, int width, int height,
                  const std::vector<Sample>& samples) {
    const PngSize size = ReadPngSize(file);
    EXPECT_EQ(size.width, static_cast<uint32_t>(width)) << file;
    EXPECT_EQ(size.height, static_cast<uint32_t>(height)) << file;
    video::test::Image png(file);
    ASSERT_TRUE(png.Loaded()) << file;
    // The mapping the game draws with: the canvas grown to the window's shape.
    const video::CanvasMapping mapping = video::CanvasMapping::ForScreen(width, height);
    for (const Sample& s : samples) {
        const video::PointF at = mapping.ToWindow(s.canvasPoint.x, s.canvasPoint.y);
        const video::test::Pixel got = png.At(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_TRUE(video::test::Near(got, s.colour, 12))
            << s.what << " at window pixel " << at.x << "," << at.y << " of " << file << ": got "
            << got << ", the scene says " << s.colour;
    }
}

// The colour of the window around a canvas that does not fill it, and behind it.
const video::test::Pixel kLetterbox{26, 20, 18};

// No pixel along the picture's four edges shows the letterbox colour: the scene
// reaches every edge of the window.
void ExpectNoBars(const std::string& file) {
    video::test::Image png(file);
    ASSERT_TRUE(png.Loaded()) << file;
    int bars = 0;
    std::string first;
    auto check = [&](int x, int y) {
        if (!video::test::Near(png.At(x, y), kLetterbox, 6)) return;
        if (bars++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    };
    for (int x = 0; x < png.Width(); ++x) {
        check(x, 0);
        check(x, png.Height() - 1);
    }
    for (int y = 0; y < png.Height(); ++y) {
        check(0, y);
        check(png.Width() - 1, y);
    }
    EXPECT_EQ(bars, 0) << file << ": letterbox-coloured pixels on the edges, the first at "
                       << first;
}

// The same launch in this process, to read where things are and what colour they have.
class SameGame {
  public:
    SameGame(int width, int height) : game_(data_.Path(), {width, height, {0, 0, 0, 0}}) {
        core::Log::SetConsole(false);
    }
    ~SameGame() { core::Log::SetConsole(true); }
    void Play(const std::string& text) {
        app::Script script;
        std::string error;
        ASSERT_TRUE(app::ScriptRunner::Parse(text, "same.txt", script, error)) << error;
        video::NullWindow window;
        video::NullRenderer renderer;
        std::ostringstream out;
        app::ScriptRunner runner(std::move(script), game_.World(), window, renderer, nullptr, out);
        app::LoopOptions options;
        options.headless = true;
        app::GameLoop loop(game_.World(), window, renderer, options, &runner);
        ASSERT_EQ(loop.Run(), 0) << loop.ScriptError();
    }
    engine::Rect RectOf(const std::string& path) {
        engine::Rect rect;
        std::string why;
        EXPECT_TRUE(app::NodeLookup::FindOnScreen(game_.World(), path, rect, why)) << why;
        return rect;
    }
    // A point at (u, v) of the node's rect, 0..1 from its lower-left corner, and the
    // colour the scene gives it there.
    Sample At(const std::string& what, const std::string& path, float u, float v) {
        const engine::Rect r = RectOf(path);
        const engine::Vec2 p{r.x + r.width * u, r.y + r.height * v};
        return {what, p, Expected(game_.World(), p)};
    }
    game_test::GameRun& Game() { return game_; }

  private:
    app_test::TempDir data_;
    game_test::GameRun game_;
};

struct WindowShape {
    const char* name;
    int width, height;
};

class OrderupScreenshots : public ::testing::TestWithParam<WindowShape> {
  protected:
    TempDir dir;
};

// The start screen, a level in play and the completion card, shot by the real binary
// under the offscreen driver at each window shape: the picture fills the window, and
// the top bar, the ingredient panel and the card's buttons show their nodes' colours
// where the game lays them out.
TEST_P(OrderupScreenshots, ShowTheScenesColoursWhereTheirNodesAreAndFillTheWindow) {
    video::test::UseOffscreenDriver();
    const WindowShape shape = GetParam();
    // The guided first level is done on this device: the level opens straight into play.
    {
        auto prefs = storage::SqlitePreferenceStore::Open(dir.File("data"));
        ASSERT_TRUE(prefs);
        prefs->SetInt(progress::PrefKeys::kTutorial, 1);
    }
    const RunResult r = RunOrderup(
        dir,
        {"--data-dir", dir.File("data"), "--window",
         std::to_string(shape.width) + "x" + std::to_string(shape.height), "--script",
         dir.Write("shots.txt",
                   "screenshot start.png\ntap LevelNextStart\nautoplay 2\nscreenshot level.png\n"
                   "autoplay\nwait 4\nscreenshot win.png\nquit\n")},
        // The software GL driver behind the offscreen window leaves allocations in
        // libraries it unloads before exit; a sanitizer build would count them as ours.
        "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* shot : {"start.png", "level.png", "win.png"}) ExpectNoBars(dir.File(shot));

    SameGame same(shape.width, shape.height);
    progress::PlayerPrefs::SetInt(progress::PrefKeys::kTutorial, 1);
    // Upper parts of buttons, clear of their labels and icons.
    ExpectPixels(dir.File("start.png"), shape.width, shape.height,
                 {same.At("the play button", "LevelNextStart", 0.5f, 0.85f)});

    same.Play("tap LevelNextStart\nautoplay 2\n");
    const Sample timer = same.At("the timer", "Timer/TimerFill", 0.5f, 0.5f);
    ExpectPixels(dir.File("level.png"), shape.width, shape.height,
                 {timer, same.At("the restart button", "RestartPanel/LevelRestart", 0.5f, 0.85f),
                  same.At("the ingredient panel", "Ingredients", 0.06f, 0.92f),
                  same.At("an ingredient button", "Ingredients/patty", 0.5f, 0.93f)});
    // The timer has a colour of its own: a shot of nothing would not pass for it.
    EXPECT_FALSE(video::test::Near(timer.colour, kLetterbox, 12));

    same.Play("autoplay\nwait 4\n");
    ExpectPixels(dir.File("win.png"), shape.width, shape.height,
                 {same.At("the next order button", "Card/LevelNext", 0.5f, 0.9f),
                  same.At("the play again button", "Card/LevelRestart", 0.5f, 0.9f),
                  same.At("the menu button", "Card/Level0", 0.5f, 0.9f),
                  same.At("the card", "LevelCompletePanel/Card", 0.08f, 0.5f)});
}

INSTANTIATE_TEST_SUITE_P(Windows, OrderupScreenshots,
                         ::testing::Values(WindowShape{"Phone540x960", 540, 960},
                                           WindowShape{"Phone1080x2340", 1080, 2340},
                                           WindowShape{"Landscape1280x720", 1280, 720}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
