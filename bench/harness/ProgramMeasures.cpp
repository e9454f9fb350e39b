/*
 * Measures start-up time, peak memory and CPU share by launching the real programs through
 * ChildProcess. Startup and Memory build a Run for each program, pass it to RunOnce, and take the
 * median over runs_ rounds; Cpu goes through CpuShare, which watches the game's output while it
 * runs. Data folders and scripts live under one scratch folder, made by the constructor and
 * removed by the destructor. A measure stops at its first failed run and leaves the reason in
 * error.
 */
#include "ProgramMeasures.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ChildProcess.h"

namespace benchharness {
namespace {

// A returning player's launch: the start screen, then nothing more.
constexpr const char* kQuitScript = "quit\n";
// The first launch of a new player: the guided first level played to its card.
constexpr const char* kPlayScript = "tap LevelNextStart\nwait 2.5\nautoplay\nwait 2\nquit\n";

// Takes a copy, so sorting leaves the caller's samples alone. An even count averages the middle
// two: 3, 1, 2, 10 gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const std::vector<std::pair<std::string, std::string>> kWindowed = {
    {"SDL_VIDEODRIVER", "offscreen"}};

}  // namespace

// A Run gets the offscreen video driver unless its environment is given explicitly, as Memory does
// for the headless game.
struct ProgramMeasures::Run {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env = kWindowed;
    bool probe = false;
};

// At least one round is run, so the medians always have a sample to work on.
ProgramMeasures::ProgramMeasures(Programs programs, int runs)
    : programs_(std::move(programs)), runs_(std::max(1, runs)) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orderup-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) scratch_ = pattern;
}

ProgramMeasures::~ProgramMeasures() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not let happen.
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

// The counter is shared with ScriptFile and only grows, so each call names a new, empty folder,
// which the game sees as a first launch.
std::string ProgramMeasures::Folder() {
    const std::string path = scratch_ + "/data" + std::to_string(++made_);
    std::filesystem::create_directories(path);
    return path;
}

std::string ProgramMeasures::ScriptFile(const std::string& text) {
    const std::string path = scratch_ + "/script" + std::to_string(++made_) + ".txt";
    std::ofstream(path) << text;
    return path;
}

// The seed is the same for every launch, so that runs can be compared with one another.
std::vector<std::string> ProgramMeasures::GameArgs(const std::string& folder,
                                                   const std::string& script, bool headless) const {
    std::vector<std::string> args{programs_.game, "--data-dir", folder, "--script",
                                  script,         "--seed",     "7"};
    if (headless) args.push_back("--headless");
    return args;
}

// Either figure pointer may be null when the caller does not need it; both are written only after
// the run has passed all checks.
bool ProgramMeasures::RunOnce(const Run& run, double* firstPresent, long* peakKiB,
                              std::string& error) {
    if (scratch_.empty()) {
        error = "cannot make a temporary folder";
        return false;
    }
    ChildLaunch launch;
    launch.argv = run.argv;
    launch.env = run.env;
    if (run.probe) launch.presentProbe = programs_.presentProbe;
    ChildProcess child;
    if (!child.Start(launch, error)) return false;
    // Has to come before Wait, so that the frame is waited for while the program runs. A negative
    // result is judged only after the exit status, so a crash is reported with its stderr and not
    // as a missing frame.
    const double present = run.probe ? child.WaitFirstPresent() : 0;
    const ChildEnd end = child.Wait();
    if (end.exitStatus != 0) {
        error = run.argv[0] + " failed (status " + std::to_string(end.exitStatus) + "):\n" +
                end.errorTail;
        return false;
    }
    if (run.probe && present < 0) {
        error = run.argv[0] + " ended without presenting a frame";
        return false;
    }
    if (firstPresent) *firstPresent = present;
    if (peakKiB) *peakKiB = end.peakRssKiB;
    return true;
}

bool ProgramMeasures::Startup(StartupFigures& out, std::string& error) {
    // One folder serves all the game's launches here: after the warm-up run, the measured ones
    // find the files already made.
    const std::string folder = Folder();
    const std::string quit = ScriptFile(kQuitScript);
    Run game{GameArgs(folder, quit, false)};
    Run bare{{programs_.bareSdl}};
    Run media{{programs_.bareSdlMedia, programs_.sprite, programs_.font}};
    game.probe = bare.probe = media.probe = true;
    // Once unmeasured each: the first launch makes the data folder's files, and the
    // libraries come into the page cache.
    for (const Run* run : {&game, &bare, &media})
        if (!RunOnce(*run, nullptr, nullptr, error)) return false;
    std::vector<double> g, b, m;
    // The three programs alternate within a round, so a slow spell of the machine falls on all of
    // them and not on one.
    for (int i = 0; i < runs_; ++i) {
        double seconds = 0;
        if (!RunOnce(game, &seconds, nullptr, error)) return false;
        g.push_back(seconds);
        if (!RunOnce(bare, &seconds, nullptr, error)) return false;
        b.push_back(seconds);
        if (!RunOnce(media, &seconds, nullptr, error)) return false;
        m.push_back(seconds);
    }
    out = {Median(g), Median(b), Median(m)};
    return true;
}

// Unlike Startup, each game run gets a fresh folder, because the script plays a new player's first
// level. Peaks arrive in KiB and are stored in MiB.
bool ProgramMeasures::Memory(MemoryFigures& out, std::string& error) {
    const std::string play = ScriptFile(kPlayScript);
    std::vector<double> windowed, bare, headless;
    for (int i = 0; i < runs_; ++i) {
        long kib = 0;
        if (!RunOnce({GameArgs(Folder(), play, false)}, nullptr, &kib, error)) return false;
        windowed.push_back(static_cast<double>(kib) / 1024.0);
        if (!RunOnce({{programs_.bareSdl}}, nullptr, &kib, error)) return false;
        bare.push_back(static_cast<double>(kib) / 1024.0);
        // The empty braces replace the default environment, so the headless game is started
        // without the video driver setting.
        if (!RunOnce({GameArgs(Folder(), play, true), {}}, nullptr, &kib, error)) return false;
        headless.push_back(static_cast<double>(kib) / 1024.0);
    }
    out = {Median(windowed), Median(bare), Median(headless)};
    return true;
}

// Takes two marks of wall and CPU time, one for each scene dump in the output, and divides the
// differences. What the program spends before the first dump or after the second stays out of the
// share.
bool ProgramMeasures::CpuShare(const std::string& scriptText, double& share, std::string& error) {
    ChildLaunch launch;
    launch.argv = GameArgs(Folder(), ScriptFile(scriptText), false);
    launch.env = kWindowed;
    launch.env.emplace_back("SDL_RENDER_DRIVER", "software");
    launch.readOutput = true;
    ChildProcess child;
    if (!child.Start(launch, error)) return false;
    // The script dumps the scene where the span starts and where it ends.
    std::vector<std::pair<double, double>> marks;  // wall, cpu
    std::string line;
    // The CPU time is read as soon as the line arrives, and before Wait, while the child's /proc
    // entry still exists.
    while (marks.size() < 2 && child.ReadLine(line))
        if (line.starts_with("{\"scene\""))
            marks.emplace_back(ChildProcess::Now(), child.CpuSeconds());
    const ChildEnd end = child.Wait();
    if (end.exitStatus != 0 || marks.size() < 2) {
        error = launch.argv[0] + " failed (status " + std::to_string(end.exitStatus) + "):\n" +
                end.errorTail;
        return false;
    }
    // Marks at 3.0 s wall with 1.2 s CPU and at 13.0 s with 1.7 s give 0.5 / 10 = 0.05 of a core.
    // Several busy threads can take it above 1.
    share = (marks[1].second - marks[0].second) / (marks[1].first - marks[0].first);
    return true;
}

// Both scripts end in the same span between two dumps. The waits before it keep loading and the
// first transition out of the measurement.
bool ProgramMeasures::Cpu(double seconds, CpuFigures& out, std::string& error) {
    const std::string span = "dump\nwait " + std::to_string(seconds) + "\ndump\nquit\n";
    out.seconds = seconds;
    // The start screen as it comes up, left alone.
    if (!CpuShare("wait 1\n" + span, out.idleStart, error)) return false;
    // The first level of a new player, while the guide's finger shows what to tap.
    return CpuShare("tap LevelNextStart\nwait 1\n" + span, out.levelPlay, error);
}

}  // namespace benchharness
