// The process killed at any instant, the way a phone ends a game in the background: over
// and over on the same data folder, in the middle of orders, purchases and reward boxes,
// every restart must find the progress whole, holding values the game itself wrote.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AppTestSupport.h"

namespace {

using app_test::TempDir;
using nlohmann::json;

const char* const kOffers[] = {"drink yellow", "fries",      "bread",          "egg",
                               "donut pink",   "donut dark", "hot dog bottom", "hot dog middle",
                               "hot dog top"};

// One launch's session: three rounds of the start screen's shops (every offer the wallet
// can pay is bought, the roulette unlocks a burger when the price is there), three boxes
// of the reward panel (with no key left, the first tap plays a video that brings three)
// and an order; the first round's order is followed by a rewarded video and one more. The coins
// come from the orders and the boxes only, so the purchases spread over many launches. On the
// launches that ask for a rating, the first order's rating window is answered "never".
// `ingredients` and `upgrades` off leave that shop's purchases out (the coins are kept for
// the other).
std::string PlayScript(int launch, bool askedForARating, bool ingredients = true,
                       bool upgrades = true) {
    std::string s = "wait 0.5\n";
    for (int round = 0; round < 3; ++round) {
        s += "tap ShowShopPanelNew\n";
        if (ingredients)
            for (const char* offer : kOffers) s += std::string("tap ") + offer + "/BuyItem\n";
        s += "tap ShowGetMorePanel\nwait 0.5\n";
        if (upgrades) s += "tap purchaseItemCallBack\nwait 3\n";
        s += "tap HideGetMorePanel\ntap HideShopPanelNew\n";
        s += "tap OpenRewardPanel\nwait 1\n";
        for (int box = 0; box < 3; ++box)
            s += "tap RewardPanel/" + std::to_string((launch + round * 3 + box * 4) % 9) +
                 "\nwait 3.5\n";
        s += "tap crossCallBack\nwait 0.5\ntap LevelNextStart\nwait 1\nautoplay\n";
        if (round == 0 && askedForARating) s += "tap RateNever\n";
        // The first round's card plays a rewarded video (it closes itself headless, watched
        // to the end), which pays on the way to the next order.
        if (round == 0) s += "wait 3\ntap Card/ShowVideoAd\nwait 4\nautoplay\n";
        // The card, then home through the interstitial, which closes itself headless.
        s += "wait 3\ntap Card/Level0\nwait 4\n";
    }
    return s + "quit\n";
}

// One value of the folder: the save file's balance, or one key of the preference store,
// written the way the game announces it (an int as digits, a string in quotes); empty
// while the file or key does not exist.
using Value = std::optional<std::string>;

// A write the game says it is about to make: to the save file (key "levels.json",
// the balance) or to the preference store (the key, the value as the store will hold it,
// none for a key removed).
struct Write {
    std::string key;
    Value value;
};

// `"key" = value` or `"key" removed`, one after another, parted by ", ".
std::vector<Write> KeyValues(std::string_view text) {
    std::vector<Write> found;
    while (text.starts_with("\"")) {
        const size_t close = text.find('"', 1);
        if (close == std::string_view::npos) break;
        Write w{std::string(text.substr(1, close - 1)), std::nullopt};
        text.remove_prefix(close + 1);
        if (text.starts_with(" = ")) {
            text.remove_prefix(3);
            // A value is digits or a quoted text without quotes of its own.
            const size_t end = text.starts_with("\"") ? text.find('"', 1) + 1 : text.find(", ");
            w.value = std::string(text.substr(0, end));
            text.remove_prefix(std::min(end, text.size()));
        } else if (text.starts_with(" removed")) {
            text.remove_prefix(8);
        }
        found.push_back(std::move(w));
        if (text.starts_with(", ")) text.remove_prefix(2);
    }
    return found;
}

std::string_view Line(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    return line;
}

// The writes one line announces: one to the save file, or a batch to the store.
std::vector<Write> AnnouncedWrites(std::string_view line) {
    line = Line(line);
    constexpr std::string_view kSave = "[info] SaveJson -> saving ";
    constexpr std::string_view kPref = "[info] PlayerPrefs -> ";
    if (line.starts_with(kSave)) {
        line.remove_prefix(kSave.size());
        return {Write{"levels.json", std::string(line.substr(0, line.find(' ')))}};
    }
    if (line.starts_with(kPref)) return KeyValues(line.substr(kPref.size()));
    return {};
}

// A purchase as the game announces it before its first write: what it is, the balance
// before and after, and everything else it changes.
struct PurchaseSeen {
    std::string what;
    float before = 0, after = 0;
    std::string ingredient;     // empty when none
    std::vector<Write> stored;  // preferences stored with it
    size_t writesBefore = 0;    // writes the launch had announced before it
    bool ended = false;         // it said it was done (stored, or not made)
    int linesSince = 0;         // lines of writes announced since it started

    std::string Kind() const { return what.substr(0, what.find(' ')); }
};

std::optional<PurchaseSeen> AnnouncedPurchase(std::string_view line) {
    line = Line(line);
    constexpr std::string_view kPurchase = "[info] Purchase -> ";
    if (!line.starts_with(kPurchase)) return std::nullopt;
    line.remove_prefix(kPurchase.size());
    const size_t colon = line.find(": ");
    const size_t arrow = line.find(" -> ", colon);
    const size_t coins = line.find(" coins", arrow);
    if (colon == std::string_view::npos || arrow == std::string_view::npos ||
        coins == std::string_view::npos)
        return std::nullopt;
    PurchaseSeen p;
    p.what = std::string(line.substr(0, colon));
    p.before = std::stof(std::string(line.substr(colon + 2, arrow - colon - 2)));
    p.after = std::stof(std::string(line.substr(arrow + 4, coins - arrow - 4)));
    std::string_view rest = line.substr(coins + 6);
    constexpr std::string_view kIngredient = ", ingredient \"";
    if (rest.starts_with(kIngredient)) {
        rest.remove_prefix(kIngredient.size());
        p.ingredient = std::string(rest.substr(0, rest.find('"')));
        rest.remove_prefix(p.ingredient.size() + 1);
    }
    if (rest.starts_with(", ")) p.stored = KeyValues(rest.substr(2));
    return p;
}

bool EndsPurchase(std::string_view line) {
    line = Line(line);
    return line.starts_with("[info] Purchase -> ") &&
           (line.ends_with(": stored") || line.find(": not made") != std::string_view::npos ||
            line.find(": made;") != std::string_view::npos);
}

// When to kill: once the console has shown `lines` lines, once the game has announced
// its `writes`-th write (it is then inside that write, or just past it), or once the
// launch's first purchase of the kind `purchase` has announced `purchaseWrites` lines of
// writes (0: as it starts, before its first).
struct KillAt {
    int lines = 0;
    int writes = 0;
    std::string purchase;
    int purchaseWrites = 0;
};

struct Killed {
    bool exitedFirst = false;             // the session ended before the kill point
    std::vector<Write> writes;            // every write announced before the kill, in order
    std::vector<PurchaseSeen> purchases;  // every purchase started before the kill, in order
    std::vector<std::string> errors;
    bool killedRightAfterAWrite = false;  // the last line read before the kill announced one
    bool killedInThePurchase = false;     // the kill came at the purchase it waited for
};

// Starts the game and kills it with SIGKILL at `at` (or lets it end first); the kill lands
// wherever the game is by then. What it had said by then is read to the end.
Killed RunAndKill(const std::vector<std::string>& args, const KillAt& at) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) ADD_FAILURE() << "pipe";
    const pid_t pid =
        app_test::SpawnOrderup(args, {{{pipeFds[1], STDERR_FILENO}}, {pipeFds[0]}, {}});
    ::close(pipeFds[1]);
    Killed k;
    if (pid < 0) {
        ::close(pipeFds[0]);
        return k;
    }
    FILE* in = ::fdopen(pipeFds[0], "r");
    char* line = nullptr;
    size_t capacity = 0;
    int lines = 0;
    bool killed = false;
    std::optional<size_t> target;  // the purchase the kill waits for
    bool targetSeen = false;
    auto take = [&](std::string_view text) {
        if (text.starts_with("[error]") || !app_test::SanitizerReport(std::string(text)).empty())
            k.errors.emplace_back(text);
        std::vector<Write> writes = AnnouncedWrites(text);
        if (!writes.empty() && !k.purchases.empty()) ++k.purchases.back().linesSince;
        for (Write& w : writes) k.writes.push_back(std::move(w));
        if (std::optional<PurchaseSeen> p = AnnouncedPurchase(text)) {
            p->writesBefore = k.writes.size();
            k.purchases.push_back(std::move(*p));
            if (!targetSeen && k.purchases.back().Kind() == at.purchase) {
                target = k.purchases.size() - 1;
                targetSeen = true;
            }
        }
        if (EndsPurchase(text) && !k.purchases.empty()) k.purchases.back().ended = true;
    };
    while (!killed && ::getline(&line, &capacity, in) > 0) {
        take(line);
        ++lines;
        const bool atLine = at.lines > 0 && lines >= at.lines;
        const bool atWrite = at.writes > 0 && static_cast<int>(k.writes.size()) >= at.writes;
        const bool atPurchase = target && *target == k.purchases.size() - 1 &&
                                k.purchases[*target].linesSince >= at.purchaseWrites;
        if (atLine || atWrite || atPurchase) {
            k.killedRightAfterAWrite = !AnnouncedWrites(line).empty();
            k.killedInThePurchase = atPurchase;
            ::kill(pid, SIGKILL);
            killed = true;
        }
        // The purchase's writes are behind: a later one is no kill point of it.
        if (target && *target != k.purchases.size() - 1) target.reset();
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
        std::map<std::string, std::vector<Value>> said;
        for (const Write& w : writes) said[w.key].push_back(w.value);
        std::map<std::string, Value> keys = known_;
        for (const auto& [key, value] : found) keys.emplace(key, std::nullopt);
        for (const auto& [key, values] : said) keys.emplace(key, std::nullopt);
        for (const auto& [key, before] : keys) {
            const auto f = found.find(key);
            const Value now = f == found.end() ? std::nullopt : f->second;
            std::vector<Value> allowed;
            const std::vector<Value>& announced = said[key];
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
    if (key == "pendingPurchaseBalance" || key == "pendingPurchaseWallet") return "purchase record";
    return "other preferences";
}

// The ingredients the save file holds.
std::vector<std::string> Ingredients(const std::string& data) {
    const json record = json::parse(app_test::ReadFile(data + "/levels.json"), nullptr, false);
    if (record.is_discarded() || !record.contains("itemPurchased")) return {};
    return record["itemPurchased"].get<std::vector<std::string>>();
}

// The balance the next start shows: a purchase's record when there is one (the start
// finishes it), else the save file's.
float Coins(const std::map<std::string, Value>& found) {
    const auto record = found.find("pendingPurchaseBalance");
    if (record != found.end() && record->second) {
        const std::string& text = *record->second;
        return std::stof(text.substr(1, text.size() - 2));
    }
    const auto wallet = found.find("levels.json");
    return wallet != found.end() && wallet->second ? std::stof(*wallet->second) : 0;
}

// A purchase whose end the kill came before: the folder holds all of it or none of it,
// the coins, the ingredient and every preference it changes alike. `known` gives the
// values from before the launch; the launch's writes before the purchase came after.
// True when it holds none of it.
bool CheckWholePurchase(const PurchaseSeen& p, const std::vector<Write>& writes, Ledger& known,
                        const std::map<std::string, Value>& found,
                        const std::vector<std::string>& ingredients) {
    auto now = [&](const std::string& key) {
        const auto f = found.find(key);
        return f == found.end() ? Value() : f->second;
    };
    auto before = [&](const std::string& key) {
        for (size_t i = p.writesBefore; i-- > 0;)
            if (writes[i].key == key) return writes[i].value;
        return known.Known(key);
    };
    const float coins = Coins(found);
    const bool owned = !p.ingredient.empty() && std::find(ingredients.begin(), ingredients.end(),
                                                          p.ingredient) != ingredients.end();
    bool none = coins == p.before && !owned,
         all = coins == p.after && (p.ingredient.empty() || owned);
    std::string shown = "coins " + std::to_string(coins) + " (" + std::to_string(p.before) +
                        " before, " + std::to_string(p.after) + " after)";
    if (!p.ingredient.empty())
        shown += std::string(", ingredient ") + (owned ? "owned" : "not owned");
    for (const Write& w : p.stored) {
        const Value was = before(w.key), is = now(w.key);
        none = none && is == was;
        all = all && is == w.value;
        shown += ", " + w.key + " " + is.value_or("(none)") + " (" + was.value_or("(none)") +
                 " before, " + w.value.value_or("(none)") + " after)";
    }
    EXPECT_TRUE(none || all) << "the kill split the purchase " << p.what << ": " << shown;
    return none;
}

int IntOr(const Value& v, int otherwise) {
    return v ? std::stoi(*v) : otherwise;
}

TEST(KillAtAnyInstant, EveryRestartFindsTheProgressWholeAndPlaysOn) {
    TempDir dir;
    const std::string data = dir.File("data");
    std::mt19937 random(20261224);
    // A whole session says about 300 lines and announces about 40 writes at first (the
    // shops' stock runs out, and with it their writes); every kill point lies inside one.
    std::uniform_int_distribution<int> lines(1, 260), writes(1, 28);
    // The purchases of a launch, each killed in turn as it starts and after each of the
    // lines of writes it announces: the first of its kind in a launch.
    const char* const purchases[] = {"ingredient", "upgrade", "reward", "rewarded"};
    constexpr int kPurchaseWrites = 4;  // 0 to 3 lines

    Ledger ledger;
    int killed = 0;
    // Kills as the game started a write, by the write's kind: how many in all, and how many
    // of them found the write not done (the kill landed before the value was on disk).
    std::map<std::string, std::pair<int, int>> atWrites;
    // Kills placed in a purchase, by its kind and the lines of writes it had announced: how
    // many in all, and how many found none of it stored (the game may have run past the
    // kill point, so those placed late find it whole).
    std::map<std::pair<std::string, int>, std::pair<int, int>> inPurchases;
    for (int run = 0; run < 360; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The launch about to start, and whether its first order brings up the rating window.
        const int launch = IntOr(ledger.Known("gameOpenCounter"), 0) + 1;
        const bool askedForARating =
            (launch == 2 || launch == 4) && IntOr(ledger.Known("isAppRated"), 0) != 1;
        // First each kind of purchase, killed as it starts and after each of its lines of
        // writes, a few times over (early, while the shops still have stock, and with the
        // coins kept for a shop's purchase); then half the kills at any line, half as the
        // game starts a write.
        KillAt at;
        constexpr int kPlaced = 8 * static_cast<int>(std::size(purchases)) * kPurchaseWrites;
        if (run < kPlaced) {
            const int turn = run % (static_cast<int>(std::size(purchases)) * kPurchaseWrites);
            at.purchase = purchases[turn % std::size(purchases)];
            at.purchaseWrites = turn / static_cast<int>(std::size(purchases));
        } else if (run % 2) {
            at.lines = lines(random);
        } else {
            at.writes = writes(random);
        }
        const bool placed = !at.purchase.empty();
        const std::string script = dir.Write(
            "play.txt", PlayScript(launch, askedForARating, !placed || at.purchase == "ingredient",
                                   !placed || at.purchase == "upgrade"));
        // --verbose: the game announces each write on the terminal as it makes it.
        const Killed k = RunAndKill({"--headless", "--verbose", "--data-dir", data, "--script",
                                     script, "--seed", std::to_string(run)},
                                    at);
        killed += k.exitedFirst ? 0 : 1;
        EXPECT_TRUE(k.errors.empty()) << k.errors.front();
        const std::map<std::string, Value> found = ReadFolder(data);
        // The last purchase started is the only one the kill can have cut.
        bool none = false;
        if (!k.purchases.empty() && !k.purchases.back().ended)
            none =
                CheckWholePurchase(k.purchases.back(), k.writes, ledger, found, Ingredients(data));
        if (k.killedInThePurchase) {
            auto& [all, stored] = inPurchases[{at.purchase, at.purchaseWrites}];
            ++all;
            stored += none ? 1 : 0;
        }
        ledger.Check(found, k.writes);
        if (k.killedRightAfterAWrite) {
            const Write& last = k.writes.back();
            auto& [all, cut] = atWrites[WriteKind(last.key)];
            ++all;
            const auto f = found.find(last.key);
            const Value now = f == found.end() ? Value() : f->second;
            if (!SameValue(last.key, now, last.value)) ++cut;
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(killed, 270);
    std::cout << "killed " << killed << " times; as the game started a write (all, not yet done):";
    for (const auto& [what, counts] : atWrites)
        std::cout << " " << what << " " << counts.first << ", " << counts.second << ";";
    std::cout << "\ninside a purchase, by the lines of writes it had announced (all, none of it "
                 "stored):";
    for (const auto& [where, counts] : inPurchases)
        std::cout << " " << where.first << " after " << where.second << ": " << counts.first << ", "
                  << counts.second << ";";
    std::cout << "\n";
    // Every purchase was killed before its first write and after it; those of two files
    // after each of their three writes too.
    for (const char* kind : purchases) {
        const int writesOfIt =
            std::string(kind) == "upgrade" || std::string(kind) == "reward" ? 3 : 1;
        for (int j = 0; j <= writesOfIt; ++j)
            EXPECT_GE((inPurchases[{kind, j}].first), 1) << kind << " after " << j << " writes";
    }

    // The session did what it set out to do: it bought in both shops and opened boxes.
    const json wallet = json::parse(app_test::ReadFile(data + "/levels.json"));
    EXPECT_GE(wallet["itemPurchased"].size(), 3u) << wallet;
    EXPECT_GE(IntOr(ledger.Known("basepricekey"), 0), 40);
    EXPECT_TRUE(ledger.Known("puzzleGameUnlockedKeysAmount").has_value());

    // The game plays on: one more order, then it ends as usual, with no temporary file left
    // and no purchase left half done.
    const float coins = Coins(ReadFolder(data));
    const app_test::RunResult last = app_test::RunOrderup(
        dir, {"--headless", "--data-dir", data, "--script",
              dir.Write("last.txt", "tap LevelNextStart\nwait 1\nautoplay\nwait 3\ndump\nquit\n")});
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.err.find("[error]"), std::string::npos) << last.err;
    const std::map<std::string, Value> after = ReadFolder(data);
    EXPECT_GT(std::stof(*after.at("levels.json")), coins);
    EXPECT_FALSE(after.contains("pendingPurchaseBalance"));
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
}

}  // namespace
