// What sound costs the windowed game at start-up: the real `orderup` binary launched
// under the offscreen video driver and SDL's dummy audio driver (a device that opens and
// plays into nothing, as a real one would), once with its SDL audio backend, the game's
// own mixing (`--audio yes`) and once with the silent one (`--audio no`), the same binary both
// times. Each launch runs a script of only `quit`: the start screen is built and its
// first frame presented (the time measured: from the spawn to the log line the game
// writes then), then, with sound, the device opens and the start screen's loop is
// loaded and starts, and the game stops. "peak_rss_MiB" is the launch's peak resident
// memory (the most over the runs), the device and the loop included; "to_exit_ms" the
// whole launch, closing the device included.
//
//   ./build/default/bench/orderup_bench --benchmark_filter=Audio --benchmark_repetitions=5
//
// Target: at most 5 ms and 4 MiB more with sound than without.
//
// BM_AudioStartupDifference runs the two launches in turns and reports the medians of
// their differences ("first_frame_more_ms", "peak_rss_more_MiB"): on a machine busy with
// other work it is the figure to read.
//
// BM_AudioDeviceOpen is the backend's own share after the first frame, in this process:
// opening the dummy device, loading the start screen's loop and starting it ("open_ms";
// "first_open_rss_more_MiB", the memory it took the first time), then closing the device
// again (the rest of the time: SDL waits for its audio thread).
//
// BM_AudioMix is the audio thread's work: one buffer of the device (512 samples, 23 ms of
// sound) mixed from the busiest moment the game has, two loops crossfading under every
// effect voice sounding (the time per buffer; the thread has 23 ms for it).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "platform/audio/sdl/Mixer.h"
#include "platform/audio/sdl/SdlAudio.h"
#include "platform/core/Log.h"

extern char** environ;

namespace {

using bench::BenchFolder;

struct Launch {
    bool ok = false;
    double firstFrameSeconds = 0;  // from the spawn to the first frame's log line
    double exitSeconds = 0;        // from the spawn to the exit
    double peakMiB = 0;
};

constexpr const char* kFirstFrame = "video: the first frame is on the screen";

// One launch of the game with `quit` as its script, its log read through a pipe as it
// comes: the first frame is timed by the line the game writes once it is presented.
Launch RunGame(const std::string& folder, bool sound) {
    const std::string script = folder + "/quit.txt";
    std::ofstream(script) << "quit\n";
    // --verbose: the first frame's line is an info line, read from the terminal as it comes.
    std::vector<std::string> args = {ORDERUP_BINARY,   "--verbose", "--data-dir",
                                     folder + "/data", "--audio",   sound ? "yes" : "no",
                                     "--script",       script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    Launch launch;
    int out[2];
    if (::pipe(out) != 0) return launch;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_adddup2(&files, out[1], 2);
    posix_spawn_file_actions_addclose(&files, out[0]);
    posix_spawn_file_actions_addclose(&files, out[1]);

    const auto start = std::chrono::steady_clock::now();
    auto since = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return launch;
    }
    std::string text;
    char buffer[4096];
    bool framed = false;
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
        if (!framed && text.find(kFirstFrame) != std::string::npos) {
            framed = true;
            launch.firstFrameSeconds = since();
        }
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return launch;
    launch.exitSeconds = since();
    launch.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    launch.ok = framed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return launch;
}

// Arg 0: the silent backend (--audio no); arg 1: the SDL audio backend (--audio yes).
void BM_AudioStartup(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool sound = state.range(0) == 1;
    BenchFolder folder("audio-bench");
    if (folder.Path().empty()) return state.SkipWithError("cannot create a temporary folder");
    // The first launch makes the player's files; the ones measured are later launches.
    if (!RunGame(folder.Path(), sound).ok)
        return state.SkipWithError("orderup did not start; see its run.log");
    double peak = 0, exit = 0;
    for (auto _ : state) {
        const Launch launch = RunGame(folder.Path(), sound);
        if (!launch.ok) return state.SkipWithError("orderup failed during the benchmark");
        state.SetIterationTime(launch.firstFrameSeconds);
        peak = std::max(peak, launch.peakMiB);
        exit += launch.exitSeconds;
    }
    state.counters["peak_rss_MiB"] = peak;
    state.counters["to_exit_ms"] = 1000 * exit / static_cast<double>(state.iterations());
    state.SetLabel(sound ? "SDL audio" : "silent");
}
BENCHMARK(BM_AudioStartup)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// This process's resident memory now, from /proc/self/statm.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The two launches side by side, in turns (the order swapping every time), so that a
// machine busy with other work weighs on both alike: the medians of the differences.
void BM_AudioStartupDifference(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    BenchFolder folder("audio-bench");
    if (folder.Path().empty()) return state.SkipWithError("cannot create a temporary folder");
    if (!RunGame(folder.Path(), false).ok)
        return state.SkipWithError("orderup did not start; see its output");
    std::vector<double> frame, peak;
    bool soundFirst = false;
    for (auto _ : state) {
        Launch with, without;
        if (soundFirst) {
            with = RunGame(folder.Path(), true);
            without = RunGame(folder.Path(), false);
        } else {
            without = RunGame(folder.Path(), false);
            with = RunGame(folder.Path(), true);
        }
        soundFirst = !soundFirst;
        if (!with.ok || !without.ok)
            return state.SkipWithError("orderup failed during the benchmark");
        frame.push_back(1000 * (with.firstFrameSeconds - without.firstFrameSeconds));
        peak.push_back(with.peakMiB - without.peakMiB);
        state.SetIterationTime(with.firstFrameSeconds + without.firstFrameSeconds);
    }
    state.counters["first_frame_more_ms"] = Median(frame);
    state.counters["peak_rss_more_MiB"] = Median(peak);
}
BENCHMARK(BM_AudioStartupDifference)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

void BM_AudioDeviceOpen(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    core::Log::SetConsole(false);
    const std::string sounds = std::string(ORDERUP_SOURCE_DIR) + "/assets/sounds";
    double open = 0, grown = -1;
    for (auto _ : state) {
        audio::SdlAudio sound(sounds);
        const double before = ResidentMiB();
        const auto start = std::chrono::steady_clock::now();
        sound.PlayMusic("musicStart", 0.5);
        open += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The first opening only: later ones reuse what the first one freed.
        if (grown < 0) grown = ResidentMiB() - before;
        if (sound.DeviceState() != audio::SdlAudio::Device::Open) {
            core::Log::SetConsole(true);
            return state.SkipWithError("the dummy audio device did not open");
        }
        benchmark::DoNotOptimize(sound.MusicVoice());
    }
    state.counters["open_ms"] = 1000 * open / static_cast<double>(state.iterations());
    state.counters["first_open_rss_more_MiB"] = grown;
    core::Log::SetConsole(true);
}
BENCHMARK(BM_AudioDeviceOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AudioMix(benchmark::State& state) {
    constexpr size_t kBuffer = 512;
    // Ten seconds of a changing level: no voice runs out during the benchmark.
    audio::Samples loop(10 * audio::SdlAudio::kRate);
    for (size_t i = 0; i < loop.size(); ++i) loop[i] = static_cast<int16_t>((i * 37) % 20000);
    audio::Mixer mixer;
    mixer.PlayLoop(0, loop, 0);
    mixer.PlayLoop(1, loop, 1 << 30);  // fading in for the whole run
    mixer.FadeOut(0, 1 << 30);
    while (mixer.PlayEffect(loop, 1000) >= 0) {
    }
    int16_t out[kBuffer];
    for (auto _ : state) {
        mixer.Mix(out, kBuffer);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AudioMix)->Unit(benchmark::kMicrosecond);

}  // namespace
