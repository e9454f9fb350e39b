// The process killed at any instant, the way a phone ends a game in the background: over
// and over on the same data folder, every restart must find the progress whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "AppTestSupport.h"

extern char** environ;

namespace {

using app_test::TempDir;
using nlohmann::json;

// A long session: the first order with its tutorial, then order after order.
std::string PlayScript() {
    std::string s = "wait 0.5\ntap LevelNextStart\nwait 1\nautoplay\nwait 3\n";
    for (int i = 0; i < 12; ++i) s += "tap LevelNext\nwait 4\nautoplay\nwait 3\n";
    return s + "quit\n";
}

struct Killed {
    int linesRead = 0;
    std::vector<std::string> errors;  // [error] lines seen before the kill
    bool exitedFirst = false;
};

// Starts the game and kills it with SIGKILL once it has written `lines` lines to its
// console (or when it ends first); the kill lands wherever the game is by then.
Killed RunAndKill(const std::vector<std::string>& args, int lines) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) ADD_FAILURE() << "pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv{const_cast<char*>(ORDERUP_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, ORDERUP_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    Killed k;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << ORDERUP_BINARY;
        ::close(pipeFds[0]);
        return k;
    }
    FILE* in = ::fdopen(pipeFds[0], "r");
    char* line = nullptr;
    size_t capacity = 0;
    while (k.linesRead<lines&& ::getline(&line, &capacity, in)> 0) {
        ++k.linesRead;
        if (std::string_view(line).starts_with("[error]")) k.errors.emplace_back(line);
    }
    k.exitedFirst = k.linesRead < lines;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::free(line);
    std::fclose(in);
    return k;
}

// What a restart must find in the folder: the save file whole, the preference database
// sound; the balance is returned (35 before the first save).
struct Found {
    double coins = 35;
    int launches = 0;
};

Found CheckFolder(const std::string& data) {
    Found f;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name << " was moved aside";
    }
    const std::string levels = data + "/levels.json";
    if (std::filesystem::exists(levels)) {
        const json record = json::parse(app_test::ReadFile(levels), nullptr, false);
        EXPECT_FALSE(record.is_discarded()) << app_test::ReadFile(levels);
        if (!record.is_discarded() && record.contains("coinNumber"))
            f.coins = record["coinNumber"].get<double>();
    }
    const std::string prefs = data + "/prefs.sqlite3";
    if (std::filesystem::exists(prefs)) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        auto one = [db](const char* sql) {
            std::string value;
            sqlite3_exec(
                db, sql,
                [](void* out, int, char** values, char**) {
                    *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                    return 0;
                },
                &value, nullptr);
            return value;
        };
        EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
        const std::string launches = one("SELECT value FROM prefs WHERE key = 'gameOpenCounter'");
        f.launches = launches.empty() ? 0 : std::stoi(launches);
        sqlite3_close(db);
    }
    return f;
}

TEST(KillAtAnyInstant, EveryRestartFindsTheProgressWholeAndPlaysOn) {
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string script = dir.Write("play.txt", PlayScript());
    std::mt19937 random(20261224);
    // A whole session writes about 185 lines; every kill lands inside one.
    std::uniform_int_distribution<int> lines(1, 170);

    Found before;
    int killed = 0;
    for (int run = 0; run < 120; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Killed k = RunAndKill(
            {"--headless", "--data-dir", data, "--script", script, "--seed", std::to_string(run)},
            lines(random));
        killed += k.exitedFirst ? 0 : 1;
        EXPECT_TRUE(k.errors.empty()) << k.errors.front();
        const Found now = CheckFolder(data);
        // A balance the game wrote: the 35 starting coins and whole rewards of 7.5 or 15,
        // never less than before the kill (nothing lost, nothing torn).
        EXPECT_GE(now.coins, before.coins);
        EXPECT_DOUBLE_EQ(std::fmod(now.coins - 35, 7.5), 0.0) << now.coins;
        EXPECT_GE(now.launches, before.launches);
        before = now;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(killed, 100);

    // The game plays on: one more order, then it ends as usual, with no temporary file left.
    const app_test::RunResult last = app_test::RunOrderup(
        dir, {"--headless", "--data-dir", data, "--script",
              dir.Write("last.txt", "tap LevelNextStart\nwait 1\nautoplay\nwait 3\ndump\nquit\n")});
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.err.find("[error]"), std::string::npos) << last.err;
    EXPECT_GT(CheckFolder(data).coins, before.coins);
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
}

}  // namespace
