#pragma once
// The options of `orderup` and their defaults.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Core.h"

namespace app {

struct Options {
    bool headless = false;
    std::string dataDir;       // resolved: never empty after Parse succeeds
    std::string settingsFile;  // empty: none
    std::string scriptFile;    // empty: none
    uint64_t seed = 0;         // 0: seeded from the clock
    double step = 1.0 / 60.0;  // seconds per headless frame
    int windowWidth = 540;
    int windowHeight = 960;
    std::optional<engine::Rect> safeArea;  // pixels; unset: the settings' or the whole screen
    std::optional<bool> adsInterstitial;   // unset: the settings' ads.interstitial
    std::optional<bool> adsRewarded;       // unset: the settings' ads.rewarded
    bool audio = true;                     // windowed: sound through the audio device
    std::string assetsDir;                 // resolved: never empty after Parse succeeds
    bool verbose = false;                  // the terminal shows info lines too
    // The browser sends Global Privacy Control: "Share usage data" starts off unless the
    // player has chosen.
    bool privacySignal = false;
};

class CommandLine {
  public:
    enum class Outcome { Run, Exit };

    // Parses argv into `out`. Outcome::Exit means the program stops now with `exitCode`:
    // 0 after --help, 2 after a usage error (the message is already printed).
    static Outcome Parse(int argc, char** argv, Options& out, int& exitCode);

    // $XDG_DATA_HOME/orderup, else ~/.local/share/orderup; empty when neither is known.
    static std::string DefaultDataDir();
    // An `assets` folder next to the binary (an installed copy), else the source tree's.
    static std::string DefaultAssetsDir();
    // The folder of the running binary; empty when it cannot be told.
    static std::string ExecutableFolder();

    // "540x960" -> 540, 960; false on anything else.
    static bool ParseWindowSize(const std::string& text, int& width, int& height);
    // "0,63,1080,2214" -> a rect; false on anything else.
    static bool ParseSafeArea(const std::string& text, engine::Rect& out);
};

}  // namespace app
