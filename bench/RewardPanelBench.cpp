// The busiest scene of the game, logic only (input, updates, routines, tweens): the start
// screen with the key reward panel open and a box opening. The key flies from its place
// to the box, the lock springs open in a burst of stars, the coins fly to the panel's
// counter and the counter counts them up, while the start screen goes on behind it.
//
//   ./orderup_bench --benchmark_filter=RewardPanel
//
// BM_RewardPanelOpeningFrame times every frame of an opening, from the tap on the box
// until the counter shows the wallet again ("frames_per_opening" of them), and gives the
// mean. "busiest_us" is the dearest frame of an opening: each frame's best time over all
// the openings timed (so a moment the machine was busy elsewhere does not count), the
// largest of those. Target on the development machine: at most 50 us a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "progress/CoinText.h"
#include "progress/PrefKeys.h"
#include "progress/SaveLevel.h"
#include "rewards/RandomRewardPanelManager.h"

namespace {

using bench::BenchFolder;
using bench::HeadlessGame;
using bench::LaunchOrSkip;
using bench::QuietConsole;
using rewards::RandomRewardPanelManager;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kStartScreen = 0;
// An opening the player sees through: far longer than any.
constexpr int kMostFrames = 600;

// True while the panel's counter still counts coins that the tap put in the wallet.
bool Counting() {
    const RandomRewardPanelManager* panel = RandomRewardPanelManager::Instance.Get();
    return panel && panel->coinCounterText &&
           panel->coinCounterText->text !=
               progress::FloatText(progress::SaveLevel::Instance->coinNumber);
}

// The start screen anew, the panel opened with a full key bank and box `box` tapped.
bool TapABox(HeadlessGame& game, int box, std::string& error) {
    game.Prefs().SetInt(progress::PrefKeys::kPuzzleGameUnlockedKeysAmount,
                        RandomRewardPanelManager::puzzleGameUnlockedKeysAmount);
    const std::string script =
        "tap OpenRewardPanel\nwait 0.35\ntap RewardPanel/" + std::to_string(box) + "\n";
    if (!game.Run(kStartScreen, script.c_str(), error)) return false;
    if (!Counting()) {
        error = "box " + std::to_string(box) + " did not open";
        return false;
    }
    return true;
}

void BM_RewardPanelOpeningFrame(benchmark::State& state) {
    QuietConsole quiet;
    BenchFolder folder;
    HeadlessGame game;
    if (!LaunchOrSkip(state, folder, game)) return;
    // How many frames an opening lasts, from a first one untimed.
    std::string error;
    if (!TapABox(game, 4, error)) return state.SkipWithError(error.c_str());
    int frames = 0;
    while (Counting() && frames < kMostFrames) {
        game.World().Frame(kFrame);
        ++frames;
    }
    if (Counting()) return state.SkipWithError("the counter never caught up with the wallet");

    int box = 0, frame = frames;
    std::vector<double> best(static_cast<size_t>(frames), std::numeric_limits<double>::max());
    for (auto _ : state) {
        if (frame == frames) {
            state.PauseTiming();
            box = (box + 1) % RandomRewardPanelManager::puzzleGameTotalItems;
            frame = 0;
            if (!TapABox(game, box, error)) return state.SkipWithError(error.c_str());
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        game.World().Frame(kFrame);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        double& b = best[static_cast<size_t>(frame)];
        b = std::min(b, took.count());
        ++frame;
    }
    state.counters["frames_per_opening"] = frames;
    double busiest = 0;
    for (double b : best)
        if (b != std::numeric_limits<double>::max()) busiest = std::max(busiest, b);
    state.counters["busiest_us"] = busiest;
}
BENCHMARK(BM_RewardPanelOpeningFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
