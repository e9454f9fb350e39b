// Every frame of a scripted session of ten levels, windowed, against the budget of one
// frame at 60 fps: a new player's start screen, then ten rounds of both shops, the reward
// panel, a level played by autoplay, its card and the interstitial home (bench::LevelRound),
// played through the game's own loop and script runner under the offscreen driver, one
// frame every 1/60 s of real time as on a 60 Hz display (the sprite workers get the time
// between frames a player's frames leave them).
//
// A frame's main-thread work runs from the start of the loop's pass (events, the script's
// input, the engine's frame, the draw) to its present, which is left out (a display
// with vsync waits there); the loop does not sleep out unchanged frames here, the
// benchmark sleeps out each frame's rest itself, untimed.
//
// Each frame is put down to what happened in it or at most half a second before it: a
// scene load, a panel opening (either shop, the reward panel), the result card, an ad,
// coins credited to the wallet or a purchase (coins paid), or plain play. The worst
// frames are named in the label with what they follow; the counters give for each of
// those the worst frame, and for the frames that saved the wallet the time they spent in
// the disk's syncs (fsync, fdatasync).
//
// Arg 0: SDL's software renderer; 1: the GL, however it is drawn.
// Targets: no frame over 16.7 ms ("over_budget"), p99 at most 8 ms.
//
//   run: orderup_bench --benchmark_filter=FrameBudget
//   the panels alone: orderup_bench --benchmark_filter=PanelOpenings

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "BlockingCalls.h"
#include "GameProgram.h"
#include "HeadlessGame.h"
#include "platform/core/Log.h"
#include "platform/video/sdl/SdlRenderer.h"
#include "progress/SaveLevel.h"

namespace {

constexpr int kLevels = 10;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kBudgetMs = 16.7;
// A frame is put down to an event this many frames before it at most.
constexpr int kTrailFrames = 30;

// What a frame follows: a frame with two is put down to the first here, and the label names
// them all (the card comes with its level's coins).
enum class Phase { SceneLoad, Card, CoinCredit, Purchase, PanelOpen, Ad, Play };
constexpr std::array<const char*, 7> kPhaseNames = {"scene_load", "card", "coin_credit", "purchase",
                                                    "panel_open", "ad",   "play"};

// The panels that open over a screen, by their node's name.
struct Watched {
    const char* node;
    const char* shown;  // in the label
    Phase phase;
};
constexpr std::array<Watched, 5> kWatched = {{{"ShopPanelNew", "ingredient shop", Phase::PanelOpen},
                                              {"GetMorePanel", "upgrade shop", Phase::PanelOpen},
                                              {"RewardPanel", "reward panel", Phase::PanelOpen},
                                              {"LevelCompletePanel", "card", Phase::Card},
                                              {"AdOverlay", "ad", Phase::Ad}}};

struct Frame {
    double workMs = 0, presentMs = 0, syncMs = 0;
    long syncs = 0;
    Phase phase = Phase::Play;
    std::string follows;  // what it is put down to, "" for plain play
    int after = 0;        // frames since that
};

// Looks at the game after each frame for what changed in it.
class Events {
  public:
    explicit Events(const engine::Engine& world) : world_(world) { Seen(); }

    // What the frame just run did, put down to the dearest of its events or carried on
    // from an earlier one.
    void Describe(Frame& frame) {
        std::vector<std::pair<Phase, std::string>> happened;
        if (world_.ScenesBuilt() != scenes_)
            happened.push_back({Phase::SceneLoad, world_.ActiveSceneIndex() == 0
                                                      ? std::string("start screen load")
                                                      : "level load"});
        const float coins = Coins();
        if (coins > coins_) happened.push_back({Phase::CoinCredit, "coin credit"});
        if (coins < coins_) happened.push_back({Phase::Purchase, "purchase"});
        for (size_t i = 0; i < kWatched.size(); ++i)
            if (Open(kWatched[i].node) && !open_[i])
                happened.push_back({kWatched[i].phase, std::string(kWatched[i].shown) + " open"});
        Seen();
        if (!happened.empty()) {
            std::sort(happened.begin(), happened.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            std::string all = happened.front().second;
            for (size_t i = 1; i < happened.size(); ++i) all += " + " + happened[i].second;
            last_ = {happened.front().first, all};
            since_ = 0;
        } else if (since_ < kTrailFrames) {
            ++since_;
        }
        if (since_ < kTrailFrames || !happened.empty()) {
            frame.phase = last_.first;
            frame.follows = last_.second;
            frame.after = since_;
        }
    }

  private:
    float Coins() const {
        const progress::SaveLevel* wallet = progress::SaveLevel::Instance.Get();
        return wallet ? wallet->coinNumber : 0;
    }
    bool Open(const char* name) const {
        bool open = false;
        world_.ForEachRoot([&](engine::Node& root) {
            engine::Node* node = root.name == name ? &root : root.FindDeep(name);
            open = open || (node && node->ActiveInHierarchy());
        });
        return open;
    }
    void Seen() {
        scenes_ = world_.ScenesBuilt();
        coins_ = Coins();
        for (size_t i = 0; i < kWatched.size(); ++i) open_[i] = Open(kWatched[i].node);
    }

    const engine::Engine& world_;
    uint64_t scenes_ = 0;
    float coins_ = 0;
    std::array<bool, kWatched.size()> open_{};
    std::pair<Phase, std::string> last_{Phase::Play, ""};
    int since_ = kTrailFrames;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

std::string Ms(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

// The frames of `script` played on a new player's game in `frames`; false and the reason
// when it could not be played.
bool PlayScript(bool software, const std::string& script, std::vector<Frame>& frames,
                std::string& error) {
    bench::BenchFolder folder("framebudget");
    if (folder.Path().empty()) {
        error = "cannot create a temporary folder";
        return false;
    }
    video::SdlOptions o;
    o.pacing = false;  // the benchmark paces the frames itself, outside what it times
    o.softwareOnly = software;
    o.softwareGl = true;
    auto renderer = video::SdlRenderer::Create(o, error);
    if (!renderer) return false;
    app::LoopOptions loop;
    loop.idleFrameSeconds = 0;
    bench::GameProgram program(folder.Path(), renderer->Window(), *renderer, loop);
    if (!program.Launch(error)) return false;

    Events events(program.World());
    using Clock = std::chrono::steady_clock;
    const auto frameLength =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    bench::BlockingCalls::CountOnThisThread();
    const bool played = program.Play(script, error, [&](app::GameLoop& game) {
        const double present = bench::BlockingCalls::PresentSeconds();
        const double sync = bench::BlockingCalls::SyncSeconds();
        const long syncs = bench::BlockingCalls::Syncs();
        const auto start = Clock::now();
        const std::optional<int> status = game.Step();
        const auto end = Clock::now();
        Frame frame;
        frame.presentMs = (bench::BlockingCalls::PresentSeconds() - present) * 1000;
        frame.workMs =
            std::chrono::duration<double, std::milli>(end - start).count() - frame.presentMs;
        frame.syncMs = (bench::BlockingCalls::SyncSeconds() - sync) * 1000;
        frame.syncs = bench::BlockingCalls::Syncs() - syncs;
        events.Describe(frame);
        frames.push_back(frame);
        std::this_thread::sleep_until(start + frameLength);
        return status;
    });
    bench::BlockingCalls::StopCounting();
    return played;
}

// The dearest frame of each opening of the three panels (from the frame it opened in to the
// last frame put down to it): the first of the session, the first of each later visit
// of the start screen (after a scene load) and a reopening within a visit.
void ReportOpenings(benchmark::State& state, const std::vector<Frame>& frames) {
    struct Panel {
        const char* follows;
        const char* counter;
    };
    constexpr std::array<Panel, 3> kPanels = {{{"ingredient shop open", "shop"},
                                               {"upgrade shop open", "upgrades"},
                                               {"reward panel open", "rewards"}}};
    for (const Panel& panel : kPanels) {
        double first = 0, afterLoad = 0, reopened = 0;
        int openings = 0;
        bool loadedSince = false;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].phase == Phase::SceneLoad && frames[i].after == 0) loadedSince = true;
            if (frames[i].follows != panel.follows || frames[i].after != 0) continue;
            double worst = 0;
            for (size_t j = i; j < frames.size() && frames[j].follows == panel.follows &&
                               (j == i || frames[j].after > 0);
                 ++j)
                worst = std::max(worst, frames[j].workMs);
            double& slot = openings == 0 ? first : loadedSince ? afterLoad : reopened;
            slot = std::max(slot, worst);
            ++openings;
            loadedSince = false;
        }
        state.counters[std::string(panel.counter) + "_first_open_ms"] = first;
        state.counters[std::string(panel.counter) + "_open_after_load_worst_ms"] = afterLoad;
        state.counters[std::string(panel.counter) + "_reopen_worst_ms"] = reopened;
    }
}

void Report(benchmark::State& state, const std::vector<Frame>& frames) {
    ReportOpenings(state, frames);
    std::vector<double> work, present;
    for (const Frame& f : frames) {
        work.push_back(f.workMs);
        present.push_back(f.presentMs);
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["over_budget"] = static_cast<double>(
        std::count_if(work.begin(), work.end(), [](double ms) { return ms > kBudgetMs; }));
    state.counters["median_ms"] = Percentile(work, 0.5);
    state.counters["p99_ms"] = Percentile(work, 0.99);
    state.counters["worst_ms"] = Percentile(work, 1);
    state.counters["present_p99_ms"] = Percentile(present, 0.99);
    state.counters["present_worst_ms"] = Percentile(present, 1);

    std::map<Phase, std::vector<double>> byPhase;
    for (const Frame& f : frames) byPhase[f.phase].push_back(f.workMs);
    for (size_t p = 0; p < kPhaseNames.size(); ++p) {
        const std::vector<double>& ms = byPhase[static_cast<Phase>(p)];
        state.counters[std::string("worst_ms_") + kPhaseNames[p]] = Percentile(ms, 1);
        state.counters[std::string("over_budget_") + kPhaseNames[p]] = static_cast<double>(
            std::count_if(ms.begin(), ms.end(), [](double v) { return v > kBudgetMs; }));
    }
    // The frames that synced the disk (the wallet's save): the dearest, and what of it
    // was the syncs.
    const Frame* dearestSave = nullptr;
    double syncMs = 0;
    int saves = 0;
    for (const Frame& f : frames) {
        if (f.syncs == 0) continue;
        ++saves;
        syncMs = std::max(syncMs, f.syncMs);
        if (!dearestSave || f.workMs > dearestSave->workMs) dearestSave = &f;
    }
    state.counters["syncing_frames"] = saves;
    state.counters["over_budget_syncing"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](const Frame& f) {
            return f.syncs > 0 && f.workMs > kBudgetMs;
        }));
    state.counters["syncing_frame_worst_ms"] = dearestSave ? dearestSave->workMs : 0;
    state.counters["syncing_frame_worst_sync_ms"] = dearestSave ? dearestSave->syncMs : 0;
    state.counters["sync_worst_ms"] = syncMs;

    std::vector<const Frame*> worst;
    for (const Frame& f : frames) worst.push_back(&f);
    const size_t shown = std::min<size_t>(5, worst.size());
    std::partial_sort(worst.begin(), worst.begin() + static_cast<std::ptrdiff_t>(shown),
                      worst.end(),
                      [](const Frame* a, const Frame* b) { return a->workMs > b->workMs; });
    std::string label = "worst:";
    for (size_t i = 0; i < shown; ++i) {
        const Frame& f = *worst[i];
        label += (i ? ", " : " ") + Ms(f.workMs) + " " +
                 (f.follows.empty() ? std::string("in play") : f.follows);
        if (!f.follows.empty() && f.after > 0) label += " +" + std::to_string(f.after);
        if (f.syncs > 0) label += " (syncs " + Ms(f.syncMs) + ")";
    }
    state.SetLabel(label);
}

void PlayAndReport(benchmark::State& state, const std::string& script) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    bench::QuietConsole quiet;
    std::vector<Frame> frames;
    for (auto _ : state) {
        frames.clear();
        std::string error;
        if (!PlayScript(state.range(0) == 0, script, frames, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Report(state, frames);
}

void BM_FrameBudgetSession(benchmark::State& state) {
    std::string script = "wait 1\n";
    for (int level = 0; level < kLevels; ++level) script += bench::LevelRound(level);
    PlayAndReport(state, script + "quit\n");
}
BENCHMARK(BM_FrameBudgetSession)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(1);

// The panels alone: the start screen's three panels opened and shut (the ingredient shop
// twice), then a level played to its card and home, five times, so each round's first
// openings come after a scene load as in a player's session; the counters of each panel
// give its first opening, its openings after a scene load and its reopening.
void BM_PanelOpenings(benchmark::State& state) {
    std::string script = "wait 1\n";
    for (int round = 0; round < 5; ++round)
        script +=
            "tap ShowShopPanelNew\nwait 1\ntap HideShopPanelNew\nwait 1\n"
            "tap ShowShopPanelNew\nwait 1\ntap ShowGetMorePanel\nwait 1\n"
            "tap HideGetMorePanel\ntap HideShopPanelNew\nwait 0.5\n"
            "tap OpenRewardPanel\nwait 1\ntap crossCallBack\nwait 0.5\n"
            "tap LevelNextStart\nwait 1\nautoplay\nwait 3\ntap Card/Level0\nwait 4\n";
    PlayAndReport(state, script + "quit\n");
}
BENCHMARK(BM_PanelOpenings)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
