#pragma once
// The whole-program figures: the real game binary and the baselines, run as a player
// would start them (windowed under SDL's offscreen driver, or headless), each figure
// the median of a few runs taken in turns so that a busy machine weighs on all alike.

#include <string>
#include <vector>

namespace benchharness {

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

struct MemoryFigures {
    double windowed = 0, bareSdl = 0, headless = 0;  // peak resident MiB
};

struct CpuFigures {
    double idleStart = 0, levelPlay = 0;  // share of one core
    double seconds = 0;                   // the span each was measured over
};

class ProgramMeasures {
  public:
    ProgramMeasures(Programs programs, int runs);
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
    bool CpuShare(const std::string& scriptText, double& share, std::string& error);

    Programs programs_;
    int runs_;
    std::string scratch_;
    int made_ = 0;
};

}  // namespace benchharness
