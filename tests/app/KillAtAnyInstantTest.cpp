// The process killed at any instant, the way a phone ends a game in the background: over
// and over on the same data folder, in the middle of orders, purchases and reward boxes,
// every restart must find the progress whole, holding values the game itself wrote.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AppTestSupport.h"

extern char** environ;

namespace {

using app_test::TempDir;
using nlohmann::json;

const char* const kOffers[] = {"drink yellow", "fries",      "bread",          "egg",
                               "donut pink",   "donut dark", "hot dog bottom", "hot dog middle",
                               "hot dog top"};

// One launch's session: three rounds of the start screen's shops (every offer the wallet
// can pay is bought, the roulette unlocks a burger when the price is there), three boxes
// of the reward panel (with no key left, the first tap plays a video that brings three)
// and an order. The coins come from the orders and the boxes only, so the purchases
// spread over many launches. On the launches that ask for a rating, the first order's
// rating window is answered "never".
std::string PlayScript(int launch, bool askedForARating) {
    std::string s = "wait 0.5\n";
    for (int round = 0; round < 3; ++round) {
        s += "tap ShowShopPanelNew\n";
        for (const char* offer : kOffers) s += std::string("tap ") + offer + "/BuyItem\n";
        s += "tap ShowGetMorePanel\nwait 0.5\ntap purchaseItemCallBack\nwait 3\n"
             "tap HideGetMorePanel\ntap HideShopPanelNew\n";
        s += "tap OpenRewardPanel\nwait 1\n";
        for (int box = 0; box < 3; ++box)
            s += "tap RewardPanel/" + std::to_string((launch + round * 3 + box * 4) % 9) +
                 "\nwait 3.5\n";
        s += "tap crossCallBack\nwait 0.5\ntap LevelNextStart\nwait 1\nautoplay\n";
        if (round == 0 && askedForARating) s += "tap RateNever\n";
        // The card, then home through the interstitial, which closes itself headless.
        s += "wait 3\ntap Card/Level0\nwait 4\n";
    }
    return s + "quit\n";
}

// A write the game says it is about to make: to the save file (key "levels.json",
// the balance) or to the preference store (the key, the value as the store will hold it).
struct Write {
    std::string key, value;
};

std::optional<Write> AnnouncedWrite(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    constexpr std::string_view kSave = "[info] SaveJson -> saving ";
    constexpr std::string_view kPref = "[info] PlayerPrefs -> \"";
    if (line.starts_with(kSave)) {
        line.remove_prefix(kSave.size());
        return Write{"levels.json", std::string(line.substr(0, line.find(' ')))};
    }
    if (line.starts_with(kPref)) {
        line.remove_prefix(kPref.size());
        const size_t end = line.find("\" = ");
        if (end == std::string_view::npos) return std::nullopt;
        return Write{std::string(line.substr(0, end)), std::string(line.substr(end + 4))};
    }
    return std::nullopt;
}

// When to kill: once the console has shown `lines` lines, or once the game has announced
// its `writes`-th write (it is then inside that write, or just past it).
struct KillAt {
    int lines = 0;
    int writes = 0;
};

struct Killed {
    bool exitedFirst = false;   // the session ended before the kill point
    std::vector<Write> writes;  // every write announced before the kill, in order
    std::vector<std::string> errors;
    bool killedRightAfterAWrite = false;  // the last line read before the kill announced one
};

// Starts the game and kills it with SIGKILL at `at` (or lets it end first); the kill lands
// wherever the game is by then. What it had said by then is read to the end.
Killed RunAndKill(const std::vector<std::string>& args, KillAt at) {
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
    int lines = 0;
    bool killed = false;
    auto take = [&](std::string_view text) {
        if (text.starts_with("[error]") || !app_test::SanitizerReport(std::string(text)).empty())
            k.errors.emplace_back(text);
        if (std::optional<Write> w = AnnouncedWrite(text)) k.writes.push_back(std::move(*w));
    };
    while (!killed && ::getline(&line, &capacity, in) > 0) {
        take(line);
        ++lines;
        const bool atLine = at.lines > 0 && lines >= at.lines;
        const bool atWrite = at.writes > 0 && static_cast<int>(k.writes.size()) >= at.writes;
        if (atLine || atWrite) {
            k.killedRightAfterAWrite = AnnouncedWrite(line).has_value();
            ::kill(pid, SIGKILL);
            killed = true;
        }
    }
    k.exitedFirst = !killed;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The game may have run ahead of the reader: what it said before it died counts too.
    while (::getline(&line, &capacity, in) > 0) take(line);
    std::free(line);
    std::fclose(in);
    return k;
}

// One value of the folder: the save file's balance, or one key of the preference store,
// written the way the game announces it (an int as digits, a string in quotes); empty
// while the file or key does not exist.
using Value = std::optional<std::string>;

// What a restart must find in the folder: nothing moved aside, the save file whole, the
// preference database sound. Returns the balance and every stored key.
std::map<std::string, Value> ReadFolder(const std::string& data) {
    std::map<std::string, Value> found;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name << " was moved aside";
    }
    const std::string levels = data + "/levels.json";
    found["levels.json"] = std::nullopt;
    if (std::filesystem::exists(levels)) {
        const json record = json::parse(app_test::ReadFile(levels), nullptr, false);
        EXPECT_FALSE(record.is_discarded()) << app_test::ReadFile(levels);
        if (!record.is_discarded() && record.contains("coinNumber"))
            found["levels.json"] = json(record["coinNumber"].get<float>()).dump();
    }
    const std::string prefs = data + "/prefs.sqlite3";
    if (!std::filesystem::exists(prefs)) return found;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::string integrity;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &integrity, nullptr);
    EXPECT_EQ(integrity, "ok");
    sqlite3_exec(
        db, "SELECT key, type, value FROM prefs",
        [](void* out, int, char** values, char**) {
            const std::string type = values[1] ? values[1] : "", value = values[2] ? values[2] : "";
            (*static_cast<std::map<std::string, Value>*>(out))[values[0]] =
                type == "string" ? "\"" + value + "\"" : value;
            return 0;
        },
        &found, nullptr);
    sqlite3_close(db);
    return found;
}

// The balance as the log says it and the file stores it, compared as the float it is.
bool SameValue(const std::string& key, const Value& a, const Value& b) {
    if (key != "levels.json" || !a || !b) return a == b;
    return std::stof(*a) == std::stof(*b);
}

// Every value the folder held after the last restart, checked against what the game
// announced since: a value is the one before the launch, or one the launch announced,
// and no older than the launch's last two announcements (the last write may have been
// cut short; one before it was complete, so its value cannot be gone).
class Ledger {
  public:
    void Check(const std::map<std::string, Value>& found, const std::vector<Write>& writes) {
        std::map<std::string, std::vector<std::string>> said;
        for (const Write& w : writes) said[w.key].push_back(w.value);
        std::map<std::string, Value> keys = known_;
        for (const auto& [key, value] : found) keys.emplace(key, std::nullopt);
        for (const auto& [key, values] : said) keys.emplace(key, std::nullopt);
        for (const auto& [key, before] : keys) {
            const auto f = found.find(key);
            const Value now = f == found.end() ? std::nullopt : f->second;
            std::vector<Value> allowed;
            const std::vector<std::string>& announced = said[key];
            if (announced.size() < 2) allowed.push_back(before);
            for (size_t i = announced.size() >= 2 ? announced.size() - 2 : 0; i < announced.size();
                 ++i)
                allowed.push_back(announced[i]);
            bool ok = false;
            for (const Value& a : allowed) ok = ok || SameValue(key, now, a);
            std::string shown;
            for (const Value& a : allowed) shown += " " + a.value_or("(none)");
            EXPECT_TRUE(ok) << key << " holds " << now.value_or("(none)")
                            << ", which the game had not written last; it could hold:" << shown;
            known_[key] = now;
        }
    }
    const Value& Known(const std::string& key) { return known_[key]; }

  private:
    std::map<std::string, Value> known_;
};

// What a write is for, in the tally of where the kills landed.
std::string WriteKind(const std::string& key) {
    if (key == "levels.json") return "wallet";
    if (key == "basepricekey" || key == "selectedBallNo" || key.starts_with("p1item"))
        return "upgrade shop";
    if (key == "puzzleGameUnlockedKeysAmount") return "reward keys";
    return "other preferences";
}

int IntOr(const Value& v, int otherwise) {
    return v ? std::stoi(*v) : otherwise;
}

TEST(KillAtAnyInstant, EveryRestartFindsTheProgressWholeAndPlaysOn) {
    TempDir dir;
    const std::string data = dir.File("data");
    std::mt19937 random(20261224);
    // A whole session says about 240 lines and announces about 35 writes at first (the
    // shops' stock runs out, and with it their writes); every kill point lies inside one.
    std::uniform_int_distribution<int> lines(1, 220), writes(1, 24), kind(0, 1);

    Ledger ledger;
    int killed = 0;
    // Kills as the game started a write, by the write's kind: how many in all, and how many
    // of them found the write not done (the kill landed before the value was on disk).
    std::map<std::string, std::pair<int, int>> atWrites;
    for (int run = 0; run < 120; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The launch about to start, and whether its first order brings up the rating window.
        const int launch = IntOr(ledger.Known("gameOpenCounter"), 0) + 1;
        const bool askedForARating =
            (launch == 2 || launch == 4) && IntOr(ledger.Known("isAppRated"), 0) != 1;
        const std::string script = dir.Write("play.txt", PlayScript(launch, askedForARating));
        // Half the kills at any line, half as the game starts a write.
        const KillAt at = kind(random) ? KillAt{lines(random), 0} : KillAt{0, writes(random)};
        // --verbose: the game announces each write on the terminal as it makes it.
        const Killed k = RunAndKill({"--headless", "--verbose", "--data-dir", data, "--script",
                                     script, "--seed", std::to_string(run)},
                                    at);
        killed += k.exitedFirst ? 0 : 1;
        EXPECT_TRUE(k.errors.empty()) << k.errors.front();
        const std::map<std::string, Value> found = ReadFolder(data);
        ledger.Check(found, k.writes);
        if (k.killedRightAfterAWrite) {
            const Write& last = k.writes.back();
            auto& [all, cut] = atWrites[WriteKind(last.key)];
            ++all;
            const auto f = found.find(last.key);
            if (f == found.end() || !SameValue(last.key, f->second, last.value)) ++cut;
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(killed, 100);
    std::cout << "killed " << killed << " times; as the game started a write (all, not yet done):";
    for (const auto& [what, counts] : atWrites)
        std::cout << " " << what << " " << counts.first << ", " << counts.second << ";";
    std::cout << "\n";

    // The session did what it set out to do: it bought in both shops and opened boxes.
    const json wallet = json::parse(app_test::ReadFile(data + "/levels.json"));
    EXPECT_GE(wallet["itemPurchased"].size(), 3u) << wallet;
    EXPECT_GE(IntOr(ledger.Known("basepricekey"), 0), 40);
    EXPECT_TRUE(ledger.Known("puzzleGameUnlockedKeysAmount").has_value());

    // The game plays on: one more order, then it ends as usual, with no temporary file left.
    const float coins = std::stof(*ledger.Known("levels.json"));
    const app_test::RunResult last = app_test::RunOrderup(
        dir, {"--headless", "--data-dir", data, "--script",
              dir.Write("last.txt", "tap LevelNextStart\nwait 1\nautoplay\nwait 3\ndump\nquit\n")});
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.err.find("[error]"), std::string::npos) << last.err;
    const std::map<std::string, Value> after = ReadFolder(data);
    EXPECT_GT(std::stof(*after.at("levels.json")), coins);
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
}

}  // namespace
