/*
 * Turns the argument vector into a filled Options, or into an exit code when the program should
 * stop at once. Parse works out the default folders, registers each option with CLI11 and lets the
 * library read argv. Options with a format of their own (seed, window, safe area) are kept as
 * text: a validator runs the matching helper during parsing to accept or refuse it, and the same
 * helper converts it afterwards. The caller's Options is written only at the very end, so a run
 * that stops early leaves it as it was.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>

namespace app {
namespace {

namespace fs = std::filesystem;

// A headless frame of game time: any shorter and no wait of a script ever ends.
constexpr double kSmallestStep = 1e-6;

// Help text only, which --help prints below the options; nothing here reads it as commands, so a
// changed script command has to be changed here by hand as well.
const char* const kScriptHelp = R"(Script commands (one a line, # starts a comment):
  wait S              let S seconds of game time pass
  tap NAME            press and release at the centre of the first active, visible
  tap PARENT/NAME     node of that name (whose parent has that name)
  key NAME            press a key as the player would: 1 to 9, Enter, Space, Escape, F11
  drag NAME DX DY S   drag from the node's centre by DX, DY canvas units over S seconds
  autoplay [N]        tap the correct next ingredient N times, or until the order is done
  mistake             tap an ingredient button that is not the one expected next
  screenshot FILE     write a PNG of the window (not with --headless)
  dump                print one JSON line: scene, coins, levelOver, save, prefs, audio
                      (the music playing, the effects heard since the last dump), tree
  message NODE METHOD TEXT
                      send METHOD with TEXT to the components of node NODE, as an
                      ad network's plug-in would
  quit                stop
A failing line stops the run with exit status 1.)";

// Accepts a whole int and nothing after it; `out` is written only on success. std::stol still
// allows leading blanks and a sign, so callers that need a positive number must test for it
// themselves.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    size_t used = 0;
    try {
        long v = std::stol(text, &used);
        // `used` is the count of characters read: "960px" gives 3 of 5 and is refused. The range
        // test comes before the cast because long can be wider than int, and the cast would then
        // quietly change the value.
        if (used != text.size() || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
    } catch (...) {
        // std::stol throws both for text without a number and for one too large for long; either
        // is simply a refusal here.
        return false;
    }
    return true;
}

// Decimal digits only: the option library would take "-1" as the largest number, a number
// past the largest as the largest too, and "010" as eight.
bool ParseSeed(const std::string& text, uint64_t& out) {
    // The largest 64-bit value has 20 digits, so longer text is refused outright, even if the
    // extra digits are leading zeros. Twenty digits can still be too many, which the loop below
    // catches.
    if (text.empty() || text.size() > 20 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    uint64_t v = 0;
    for (const char c : text) {
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap unnoticed. With v =
        // 1844674407370955161, a next digit of 5 gives a limit equal to v and passes, reaching the
        // maximum exactly; a 6 lowers the limit by one and is refused.
        if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

// Unlike ParseInt, this may have written `out` even when it returns false, as for "1.5x", so the
// value counts only after true. The isfinite test is needed because std::stof reads "inf" and
// "nan" as numbers.
bool ParseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    size_t used = 0;
    try {
        out = std::stof(text, &used);
    } catch (...) {
        return false;
    }
    return used == text.size() && std::isfinite(out);
}

}  // namespace

std::string CommandLine::ExecutableFolder() {
    // With the error code passed in, a system without /proc gives an empty string instead of an
    // exception. "/opt/game/orderup" gives "/opt/game".
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

std::string CommandLine::DefaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the result would be the relative
    // path "orderup" in whatever folder the game was started from.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "orderup").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "orderup").string();
    return {};
}

std::string CommandLine::DefaultAssetsDir() {
    const std::string beside = ExecutableFolder();
    // The error code is there only to keep is_directory from throwing; a folder that cannot be
    // examined counts as absent. The source tree's path, fixed when the program is built, is
    // returned without a check that it exists.
    std::error_code ec;
    if (!beside.empty() && fs::is_directory(fs::path(beside) / "assets", ec))
        return (fs::path(beside) / "assets").string();
    return (fs::path(ORDERUP_SOURCE_DIR) / "assets").string();
}

// Splits at the first x, so in "540x960x2" the second half is "960x2" and ParseInt refuses it. An
// empty half or a size below 1 fails too, and both outputs stay untouched unless both halves are
// good.
bool CommandLine::ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h) || w < 1 || h < 1)
        return false;
    width = w;
    height = h;
    return true;
}

bool CommandLine::ParseSafeArea(const std::string& text, engine::Rect& out) {
    float n[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        // The first three numbers must be followed by a comma and the fourth must not: "0,63,1080"
        // fails at the third number, "1,2,3,4,5" at the fourth.
        if ((i < 3) != (comma != std::string::npos)) return false;
        const std::string part = text.substr(start, i < 3 ? comma - start : std::string::npos);
        if (!ParseFloat(part, n[i])) return false;
        // After the fourth number `comma` is npos and the sum wraps to 0, but the loop ends there
        // and `start` is not used again.
        start = comma + 1;
    }
    // Only the width and height must not be negative; the origin may be, and a size of zero is
    // accepted.
    if (n[2] < 0 || n[3] < 0) return false;
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

CommandLine::Outcome CommandLine::Parse(int argc, char** argv, Options& out, int& exitCode) {
    Options o;
    const std::string defaultData = DefaultDataDir();
    const std::string defaultAssets = DefaultAssetsDir();
    // Strings that start empty mean "option not given" after parsing. Those with a default go
    // through the same conversion as typed text, so each default must be valid in its option's own
    // format.
    std::string window = "540x960", safeArea, adsInterstitial, adsRewarded, audio = "yes",
                privacySignal = "no", seed;

    CLI::App cli("Order Up: build the customer's order before the timer runs out.", "orderup");
    cli.footer(kScriptHelp);
    cli.add_flag("--headless", o.headless,
                 "Run without a window: nothing is shown, fixed time steps run as fast as possible "
                 "(tests, automation)");
    cli.add_option("--data-dir", o.dataDir,
                   "Folder for the player's progress and the log (default: $XDG_DATA_HOME/orderup, "
                   "else ~/.local/share/orderup)")
        ->type_name("DIR")
        ->default_str(defaultData.empty() ? "none: set HOME or XDG_DATA_HOME" : defaultData)
        // An unset shell variable must not quietly play on the player's own progress.
        ->check([](const std::string& value) {
            // For a CLI11 check an empty result means the value is accepted; other text becomes
            // the error message. The validators below follow the same convention.
            return value.empty()
                       ? std::string(
                             "the folder name is empty (leave the option out for the default)")
                       : std::string();
        });
    cli.add_option("--settings", o.settingsFile,
                   "JSON file with the device's facts and the deployment values (default: none, "
                   "desktop defaults)")
        ->type_name("FILE");
    cli.add_option(
           "--script", o.scriptFile,
           "Automation script run against the live game (default: none; see the commands below)")
        ->type_name("FILE");
    cli.add_option("--seed", seed,
                   "Seed of the game's random numbers (default: 0, seeded from the clock)")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& v) {
                // `n` is thrown away: this only decides whether the text is acceptable, and the
                // seed is converted after parsing.
                uint64_t n = 0;
                return ParseSeed(v, n) ? std::string()
                                       : "expected a whole number from 0 to "
                                         "18446744073709551615 in decimal digits, got '" +
                                             v + "'";
            },
            "", "N"));
    cli.add_option(
           "--step", o.step,
           "Seconds of game time per frame with --headless, at least 0.000001 (default: 1/60)")
        ->type_name("S")
        ->check(CLI::Validator(
            [](std::string& v) {
                // Text that is no number leaves `d` at 0, which is below the smallest step and so
                // is refused by the same test. NaN fails the comparison, and infinity fails
                // isfinite.
                double d = 0;
                try {
                    d = std::stod(v);
                } catch (...) {
                }
                // A smaller step would never add up to a wait: at 1e-300 a second of
                // game time takes more frames than any run can make.
                return d >= kSmallestStep && std::isfinite(d)
                           ? std::string()
                           : "expected a number of seconds of at least 0.000001 (a "
                             "microsecond), got '" +
                                 v + "'";
            },
            "", "S"));
    cli.add_option("--window", window, "Window size in pixels, portrait (default: 540x960)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& v) {
                int w = 0, h = 0;
                return ParseWindowSize(v, w, h)
                           ? std::string()
                           : "expected WIDTHxHEIGHT in pixels, such as 540x960, got '" + v + "'";
            },
            "", "WxH"));
    cli.add_option("--safe-area", safeArea,
                   "Safe area of the screen in pixels, bottom-left origin (default: the settings' "
                   "screen.safeArea, else the whole screen)")
        ->type_name("X,Y,W,H")
        ->check(CLI::Validator(
            [](std::string& v) {
                engine::Rect r;
                return ParseSafeArea(v, r)
                           ? std::string()
                           : "expected four numbers X,Y,W,H such as 0,63,1080,2214, got '" + v +
                                 "'";
            },
            "", "X,Y,W,H"));
    cli.add_option(
           "--ads-interstitial", adsInterstitial,
           "Whether an interstitial ad is ready once the ad package is up (default: the settings' "
           "ads.interstitial, else yes)")
        ->type_name("yes|no")
        ->check(CLI::IsMember({"yes", "no"}));
    cli.add_option(
           "--ads-rewarded", adsRewarded,
           "Whether a rewarded video is ready once the ad package is up (default: the settings' "
           "ads.rewarded, else yes)")
        ->type_name("yes|no")
        ->check(CLI::IsMember({"yes", "no"}));
    cli.add_option("--audio", audio,
                   "Whether a windowed game plays its sound through the audio device (default: "
                   "yes; --headless is always silent)")
        ->type_name("yes|no")
        ->check(CLI::IsMember({"yes", "no"}));
    cli.add_flag("--verbose", o.verbose,
                 "Show the info lines on the terminal too (they are always in orderup.log in the "
                 "data folder; the terminal shows warnings and errors)");
    cli.set_version_flag("--version", std::string("orderup ") + ORDERUP_VERSION,
                         "Print the version and exit");
    cli.add_option("--privacy-signal", privacySignal,
                   "Whether the player's browser asks, by Global Privacy Control, that their data "
                   "be neither shared nor sold: \"Share usage data\" then starts off until the "
                   "player turns it on (a stored choice stands; default: no)")
        ->type_name("yes|no")
        ->check(CLI::IsMember({"yes", "no"}));
    // default_str only changes what --help shows; the field stays empty when the option is left
    // out and gets its folder after parsing.
    cli.add_option("--assets", o.assetsDir,
                   "Folder with content.json, the sprites and the sounds (default: 'assets' beside "
                   "the binary, "
                   "else the source tree's)")
        ->type_name("DIR")
        ->default_str(defaultAssets);

    try {
        // CLI::Success derives from CLI::ParseError, so its handler has to stand first, or --help
        // and --version would be reported as usage errors with status 2.
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help, --version
        exitCode = cli.exit(e);
        return Outcome::Exit;
    } catch (const CLI::ParseError& e) {
#ifdef __EMSCRIPTEN__
        // A page's options come from its address, where no --help can be asked for.
        std::cerr << "orderup: " << e.what()
                  << "\nThe page takes seed, ads-interstitial, ads-rewarded, safe-area, audio "
                     "and settings in its address (see docs/browser.md).\n";
#else
        std::cerr << "orderup: " << e.what() << "\nRun 'orderup --help' for the options.\n";
#endif
        // A fixed 2 for every usage error, as Parse promises, where cli.exit would return the
        // library's own code for the kind of error.
        exitCode = 2;
        return Outcome::Exit;
    }

    // The results of the three helpers are ignored because the validators have already accepted
    // the same text. Without --seed the field keeps its 0.
    if (!seed.empty()) ParseSeed(seed, o.seed);
    ParseWindowSize(window, o.windowWidth, o.windowHeight);
    if (!safeArea.empty()) {
        engine::Rect r;
        ParseSafeArea(safeArea, r);
        o.safeArea = r;
    }
    // Set only when the option was given, so that App can tell "no" from "not said" and fall back
    // on the settings with value_or.
    if (!adsInterstitial.empty()) o.adsInterstitial = adsInterstitial == "yes";
    if (!adsRewarded.empty()) o.adsRewarded = adsRewarded == "yes";
    o.audio = audio == "yes";
    o.privacySignal = privacySignal == "yes";
    // The default comes in only now, and may itself be empty when the environment names no folder;
    // the second test then stops the run, which keeps the promise that dataDir is not empty after
    // success.
    if (o.dataDir.empty()) o.dataDir = defaultData;
    if (o.dataDir.empty()) {
        std::cerr << "orderup: no data folder: neither XDG_DATA_HOME nor HOME is set; pass "
                     "--data-dir DIR\n";
        exitCode = 2;
        return Outcome::Exit;
    }
    if (o.assetsDir.empty()) o.assetsDir = defaultAssets;
    out = std::move(o);
    exitCode = 0;
    return Outcome::Run;
}

}  // namespace app
