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
// The card opens 2.5 s after the order is done and counts its coins in after that,
// so the run stays four seconds: the peak is taken through the card.
constexpr const char* kPlayScript = "tap LevelNextStart\nwait 2.5\nautoplay\nwait 4\nquit\n";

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

ProgramMeasures::ProgramMeasures(Programs programs, int runs, int cpuRuns)
    : programs_(std::move(programs)), runs_(std::max(1, runs)), cpuRuns_(std::max(1, cpuRuns)) {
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

bool ProgramMeasures::Memory(MemoryFigures& out, std::string& error) {
    const std::string play = ScriptFile(kPlayScript);
    // Each renderer named for every program, so the game and its baselines draw alike.
    auto on = [](const char* driver) {
        auto env = kWindowed;
        env.emplace_back("SDL_RENDER_DRIVER", driver);
        // The game hands the software renderer's surface to the window as it is;
        // left alone, SDL would show it through a GL of its own.
        if (std::string(driver) == "software")
            env.emplace_back("SDL_FRAMEBUFFER_ACCELERATION", "0");
        return env;
    };
    struct Series {
        std::vector<double> game, bare, media;
    } software, gl;
    std::vector<double> headless;
    auto peak = [&](const Run& run, std::vector<double>& into) {
        long kib = 0;
        if (!RunOnce(run, nullptr, &kib, error)) return false;
        into.push_back(static_cast<double>(kib) / 1024.0);
        return true;
    };
    for (int i = 0; i < runs_; ++i) {
        for (auto [driver, series] : {std::pair{"software", &software}, std::pair{"opengl", &gl}}) {
            if (!peak({GameArgs(Folder(), play, false), on(driver)}, series->game) ||
                !peak({{programs_.bareSdl}, on(driver)}, series->bare) ||
                !peak({{programs_.bareSdlMedia, programs_.sprite, programs_.font}, on(driver)},
                      series->media))
                return false;
        }
        if (!peak({GameArgs(Folder(), play, true), {}}, headless)) return false;
    }
    out.software = {Median(software.game), Median(software.bare), Median(software.media)};
    out.gl = {Median(gl.game), Median(gl.bare), Median(gl.media)};
    out.headless = Median(headless);
    return true;
}

bool ProgramMeasures::CpuShare(ChildLaunch launch, const std::string& mark, double& share,
                               std::string& error) {
    launch.env = kWindowed;
    launch.env.emplace_back("SDL_RENDER_DRIVER", "software");
    // The game hands its surface to the window as it is; so does the yardstick.
    launch.env.emplace_back("SDL_FRAMEBUFFER_ACCELERATION", "0");
    launch.readOutput = true;
    ChildProcess child;
    if (!child.Start(launch, error)) return false;
    // The program marks where the span starts and where it ends.
    std::vector<std::pair<double, double>> marks;  // wall, cpu
    std::string line;
    while (marks.size() < 2 && child.ReadLine(line))
        if (line.starts_with(mark)) marks.emplace_back(ChildProcess::Now(), child.CpuSeconds());
    const ChildEnd end = child.Wait();
    if (end.exitStatus != 0 || marks.size() < 2) {
        error = launch.argv[0] + " failed (status " + std::to_string(end.exitStatus) + "):\n" +
                end.errorTail;
        return false;
    }
    share = (marks[1].second - marks[0].second) / (marks[1].first - marks[0].first);
    return true;
}

bool ProgramMeasures::Cpu(double seconds, CpuFigures& out, std::string& error) {
    // The game's script dumps the scene where the span starts and where it ends.
    auto game = [&](const std::string& before, double& share) {
        ChildLaunch launch;
        const std::string span = "dump\nwait " + std::to_string(seconds) + "\ndump\nquit\n";
        launch.argv = GameArgs(Folder(), ScriptFile(before + span), false);
        return CpuShare(std::move(launch), "{\"scene\"", share, error);
    };
    auto yardstick = [&](double& share) {
        ChildLaunch launch;
        launch.argv = {programs_.bareSdlMedia, programs_.sprite, programs_.font,
                       std::to_string(seconds)};
        return CpuShare(std::move(launch), "span", share, error);
    };
    out.seconds = seconds;
    std::vector<double> idle, play, redraw;
    // Taken in turns, so a busy spell of the machine falls on all three alike.
    for (int i = 0; i < cpuRuns_; ++i) {
        double a = 0, b = 0, c = 0;
        // The start screen as it comes up, left alone.
        if (!game("wait 1\n", a)) return false;
        // The first level of a new player, while the guide's finger shows what to tap.
        if (!game("tap LevelNextStart\nwait 1\n", b)) return false;
        if (!yardstick(c)) return false;
        idle.push_back(a);
        play.push_back(b);
        redraw.push_back(c);
    }
    out.idleStart = Median(idle);
    out.levelPlay = Median(play);
    out.yardstick = Median(redraw);
    return true;
}

}  // namespace benchharness
