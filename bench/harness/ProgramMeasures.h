#pragma once
// The whole-program figures: the real game binary and the baselines, run as a player
// would start them (windowed under SDL's offscreen driver, or headless), each figure
// the median of a few runs taken in turns so that a busy machine weighs on all alike.

#include <string>
#include <vector>

namespace benchharness {

struct ChildLaunch;

struct Programs {
    std::string game;          // orderup
    std::string bareSdl;       // baseline_sdl
    std::string bareSdlMedia;  // baseline_sdl_media
    std::string presentProbe;  // the preloaded probe library
    std::string sprite, font;  // what the media baseline draws
};

struct StartupFigures {
    double game = 0, bareSdl = 0, bareSdlMedia = 0;  // seconds to the first presented frame
};

struct PeakMemory {
    double game = 0, bareSdl = 0, bareSdlMedia = 0;  // peak resident MiB, one renderer
};

struct MemoryFigures {
    PeakMemory software, gl;  // windowed, every program on that renderer
    double headless = 0;      // peak resident MiB
};

struct CpuFigures {
    double idleStart = 0, levelPlay = 0;  // share of one core
    double yardstick = 0;  // the media baseline drawing its sprite and line every frame
    double seconds = 0;    // the span each was measured over
};

class ProgramMeasures {
  public:
    // `runs` of each program for start-up and memory, `cpuRuns` for the CPU shares.
    ProgramMeasures(Programs programs, int runs, int cpuRuns = 1);
    ~ProgramMeasures();
    ProgramMeasures(const ProgramMeasures&) = delete;
    ProgramMeasures& operator=(const ProgramMeasures&) = delete;

    bool Startup(StartupFigures& out, std::string& error);
    bool Memory(MemoryFigures& out, std::string& error);
    // Windowed on the software renderer, at the game's own 540 x 960.
    bool Cpu(double seconds, CpuFigures& out, std::string& error);

  private:
    struct Run;
    std::string Folder();  // a fresh data folder, removed at the end
    std::string ScriptFile(const std::string& text);
    std::vector<std::string> GameArgs(const std::string& folder, const std::string& script,
                                      bool headless) const;
    bool RunOnce(const Run& run, double* firstPresent, long* peakKiB, std::string& error);
    // The CPU share of `launch` between the first two lines of its output that start
    // with `mark`, windowed on the software renderer.
    bool CpuShare(ChildLaunch launch, const std::string& mark, double& share, std::string& error);

    Programs programs_;
    int runs_;
    int cpuRuns_;
    std::string scratch_;
    int made_ = 0;
};

}  // namespace benchharness
