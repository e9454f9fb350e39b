// What a wallet change costs the button handler that makes it: CoinIncrease changes the
// balance, replaces "levels.json" (temporary file, fsync, rename, folder sync) and reads
// it back. The baseline is the least any durable replacement of the same bytes costs:
// write, fsync and rename, nothing else. The gap between the two is what the wallet adds
// (serialising, the folder sync, the read-back, parsing and the log lines); it should
// stay within 1.5 times the baseline. The storage layer's own replacement of the same
// bytes is timed too, to tell the file layer's share of the gap from the wallet's.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "progress/Purchase.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"

namespace {

// The first scene's wallet over a fresh data folder, started as at launch.
class WalletWorld {
  public:
    explicit WalletWorld(const std::string& folder, storage::PreferenceStore* prefs = nullptr)
        : world_(Config(folder, prefs)) {
        world_.RegisterScene(0, [](engine::Engine& e) {
            engine::Node& node = e.CreateNode("SaveManager");
            node.AddComponent<progress::SaveLevel>();
            node.AddComponent<progress::SaveJson>();
        });
        world_.LoadSceneNow(0);
    }

  private:
    static engine::EngineConfig Config(const std::string& folder, storage::PreferenceStore* prefs) {
        engine::EngineConfig config;
        config.services.prefs = prefs;
        config.platform.application.persistentDataPath = folder;
        config.seed = 1;
        return config;
    }
    engine::Engine world_;
};

// The wallet's lines would otherwise flood the console and time the terminal.
class QuietConsole {
  public:
    QuietConsole() { core::Log::SetConsole(false); }
    ~QuietConsole() { core::Log::SetConsole(true); }
};

void BM_CoinIncrease(benchmark::State& state) {
    QuietConsole quiet;
    bench::BenchFolder folder("progress-bench");
    if (folder.Path().empty()) return state.SkipWithError("cannot create a temporary folder");
    WalletWorld world(folder.Path());
    progress::SaveLevel& wallet = *progress::SaveLevel::Instance;
    for (auto _ : state) wallet.CoinIncrease(1);
    // The balance stays in the range where every step is exact, so each write has the
    // same length as the baseline's.
    state.counters["bytes"] = static_cast<double>(wallet.ToJsonText().size());
}
BENCHMARK(BM_CoinIncrease)->Unit(benchmark::kMicrosecond);

// The text CoinIncrease writes once the balance has passed a thousand.
std::string WalletText(const std::string& folder) {
    WalletWorld world(folder);
    progress::SaveLevel::Instance->coinNumber = 1035;
    return progress::SaveLevel::Instance->ToJsonText();
}

// The least a durable replacement of `text` at `target` costs; false when it fails.
bool BareWriteFsyncRename(const std::string& text, const std::string& target) {
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                    ::fsync(fd) == 0;
    ::close(fd);
    return ok && ::rename(temp.c_str(), target.c_str()) == 0;
}

void BM_BareWriteFsyncRename(benchmark::State& state) {
    QuietConsole quiet;
    bench::BenchFolder folder("progress-bench");
    if (folder.Path().empty()) return state.SkipWithError("cannot create a temporary folder");
    const std::string text = WalletText(folder.Path());
    const std::string target = folder.Path() + "/levels.json";
    for (auto _ : state)
        if (!BareWriteFsyncRename(text, target)) return state.SkipWithError("the write failed");
    state.counters["bytes"] = static_cast<double>(text.size());
}

// The wallet's save and read-back and the bare replacement taken in turns, so that a
// disk that is busy for a while (other programs' writes) weighs on both alike. The
// counters are the medians of each, in microseconds, and their ratio.
void BM_WalletSaveBesideBareWrite(benchmark::State& state) {
    QuietConsole quiet;
    bench::BenchFolder folder("progress-bench");
    if (folder.Path().empty()) return state.SkipWithError("cannot create a temporary folder");
    const std::string text = WalletText(folder.Path());
    const std::string bareTarget = folder.Path() + "/bare.json";
    WalletWorld world(folder.Path());
    progress::SaveLevel& wallet = *progress::SaveLevel::Instance;
    std::vector<double> saves, bares;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        wallet.CoinIncrease(1);
        const auto saved = Clock::now();
        if (!BareWriteFsyncRename(text, bareTarget)) return state.SkipWithError("the write failed");
        const auto end = Clock::now();
        saves.push_back(std::chrono::duration<double, std::micro>(saved - start).count());
        bares.push_back(std::chrono::duration<double, std::micro>(end - saved).count());
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    const double save = median(saves), bare = median(bares);
    state.counters["wallet_us"] = save;
    state.counters["bare_us"] = bare;
    state.counters["ratio"] = bare > 0 ? save / bare : 0;
}
BENCHMARK(BM_WalletSaveBesideBareWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWriteFsyncRename)->Unit(benchmark::kMicrosecond);

void BM_WalletTextWriteTextAtomic(benchmark::State& state) {
    QuietConsole quiet;
    bench::BenchFolder folder("progress-bench");
    if (folder.Path().empty()) return state.SkipWithError("cannot create a temporary folder");
    const std::string text = WalletText(folder.Path());
    const std::string target = folder.Path() + "/levels.json";
    std::string error;
    for (auto _ : state)
        if (!storage::Files::WriteTextAtomic(target, text, error))
            return state.SkipWithError(error.c_str());
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_WalletTextWriteTextAtomic)->Unit(benchmark::kMicrosecond);

// An unlock's write path, as the upgrade shop makes it (progress::Purchase): the store's
// transaction with the purchase's record, the save file replaced and read back, the record
// cleared in a second transaction. Beside it, in turns, its parts alone: one transaction
// of the same keys in the same SQLite store, and the save file's replacement. The counters
// are the medians, in microseconds.
void BM_PurchaseBesideItsWrites(benchmark::State& state) {
    QuietConsole quiet;
    bench::BenchFolder folder("progress-bench");
    if (folder.Path().empty()) return state.SkipWithError("cannot create a temporary folder");
    std::string error;
    auto prefs = storage::SqlitePreferenceStore::Open(folder.Path(), &error);
    if (!prefs) return state.SkipWithError(error.c_str());
    const std::string text = WalletText(folder.Path());
    const std::string bareTarget = folder.Path() + "/bare.json";
    WalletWorld world(folder.Path(), prefs.get());
    progress::SaveLevel& wallet = *progress::SaveLevel::Instance;
    wallet.coinNumber = 1035;
    std::vector<double> purchases, commits, files;
    using Clock = std::chrono::steady_clock;
    auto micros = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::micro>(to - from).count();
    };
    int32_t n = 0;
    for (auto _ : state) {
        ++n;
        const auto start = Clock::now();
        // The balance stays where every step is exact, so the file keeps its length.
        if (!progress::Purchase("bench unlock")
                 .CoinsAfter(wallet.coinNumber + (n % 2 ? 1.0f : -1.0f))
                 .Store("benchUnlocked", n)
                 .Make())
            return state.SkipWithError("the purchase was not made");
        const auto made = Clock::now();
        if (!prefs->Commit({{"benchUnlocked", n}, {"benchBalance", std::string("1035")}}))
            return state.SkipWithError("the transaction failed");
        const auto committed = Clock::now();
        if (!storage::Files::WriteTextAtomic(bareTarget, text, error))
            return state.SkipWithError(error.c_str());
        const auto written = Clock::now();
        purchases.push_back(micros(start, made));
        commits.push_back(micros(made, committed));
        files.push_back(micros(committed, written));
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    // Sorted by the medians: the last is the slowest, the disk's tail.
    state.counters["purchase_us"] = median(purchases);
    state.counters["transaction_us"] = median(commits);
    state.counters["file_us"] = median(files);
    state.counters["purchase_worst_us"] = purchases.empty() ? 0 : purchases.back();
    state.counters["file_worst_us"] = files.empty() ? 0 : files.back();
}
BENCHMARK(BM_PurchaseBesideItsWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
