// The command line: every option lands in its field, defaults are what --help says,
// and malformed values stop the program before anything starts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

using app::CommandLine;
using app::Options;

// What one parse leaves behind. The exit code starts at -1, so the 2 expected by the error tests
// can only have come from the parser.
struct Parsed {
    CommandLine::Outcome outcome;
    int exitCode = -1;
    Options options;
};

// Runs the parser on the given words as main would. The list is taken by value because the program
// name is put in front of it and the parser gets writable pointers into its strings.
Parsed ParseArgs(std::vector<std::string> args) {
    // Has to come before the pointers are collected: inserting moves the strings, and pointers
    // taken earlier would no longer point at the right text.
    args.insert(args.begin(), "orderup");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Parsed p;
    p.outcome =
        CommandLine::Parse(static_cast<int>(argv.size()), argv.data(), p.options, p.exitCode);
    return p;
}

// All the options go into one command line, so an option that swallows its neighbour's value shows
// up too. The window size differs from the default 540x960, so a field the parser never wrote
// would fail.
TEST(CommandLine, EveryOptionLandsInItsField) {
    const Parsed p = ParseArgs({"--headless",
                                "--data-dir",
                                "/tmp/d",
                                "--settings",
                                "s.json",
                                "--script",
                                "go.txt",
                                "--seed",
                                "42",
                                "--step",
                                "0.05",
                                "--window",
                                "720x1280",
                                "--safe-area",
                                "0,63,1080,2214",
                                "--assets",
                                "/tmp/a",
                                "--ads-interstitial",
                                "no",
                                "--ads-rewarded",
                                "yes",
                                "--privacy-signal",
                                "yes"});
    ASSERT_EQ(p.outcome, CommandLine::Outcome::Run);
    const Options& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.settingsFile, "s.json");
    EXPECT_EQ(o.scriptFile, "go.txt");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_DOUBLE_EQ(o.step, 0.05);
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    // An assertion rather than an expectation, because the next line dereferences the area and
    // must not run when there is none.
    ASSERT_TRUE(o.safeArea);
    EXPECT_EQ(*o.safeArea, (engine::Rect{0, 63, 1080, 2214}));
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    // Compared with a value instead of tested for truth: the defaults test uses EXPECT_FALSE for a
    // choice left unset, and an explicit "no" has to be told apart from that.
    EXPECT_EQ(o.adsInterstitial, false);
    EXPECT_EQ(o.adsRewarded, true);
    EXPECT_TRUE(o.privacySignal);
}

TEST(CommandLine, DefaultsFollowTheEnvironment) {
    // The last argument, 1, replaces a value already in the environment, so the result does not
    // depend on the machine running the test.
    setenv("XDG_DATA_HOME", "/tmp/xdg-here", 1);
    Parsed p = ParseArgs({});
    ASSERT_EQ(p.outcome, CommandLine::Outcome::Run);
    EXPECT_EQ(p.options.dataDir, "/tmp/xdg-here/orderup");
    EXPECT_FALSE(p.options.headless);
    EXPECT_DOUBLE_EQ(p.options.step, 1.0 / 60.0);
    EXPECT_EQ(p.options.windowWidth, 540);
    EXPECT_EQ(p.options.windowHeight, 960);
    EXPECT_FALSE(p.options.safeArea);
    // Unset: the settings decide.
    EXPECT_FALSE(p.options.adsInterstitial);
    EXPECT_FALSE(p.options.adsRewarded);
    EXPECT_FALSE(p.options.privacySignal);
    // No assets folder beside the test binary: the source tree's.
    EXPECT_EQ(p.options.assetsDir, std::string(ORDERUP_SOURCE_DIR) + "/assets");

    // The first parse took the folder from this variable. It has to be gone before the second
    // parse, which checks the fallback to .local/share under HOME.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/tmp/home-here", 1);
    p = ParseArgs({});
    EXPECT_EQ(p.options.dataDir, "/tmp/home-here/.local/share/orderup");
}

// One refused command line, without the program name, which ParseArgs adds. The name becomes the
// end of the test's name, so it must be unique in the list and made of letters, digits or
// underscores.
struct BadArgs {
    const char* name;
    std::vector<std::string> args;
};

class CommandLineErrors : public ::testing::TestWithParam<BadArgs> {};

// Both the outcome and the status are checked: a parse that stops with a status other than 2 fails
// as well.
TEST_P(CommandLineErrors, StopWithAUsageError) {
    const Parsed p = ParseArgs(GetParam().args);
    EXPECT_EQ(p.outcome, CommandLine::Outcome::Exit);
    EXPECT_EQ(p.exitCode, 2);
}

// Several rows sit right at a limit. 18446744073709551616 is 2 to the 64th, one more than a 64-bit
// seed can hold, and its neighbour ending in 615 is accepted by the seed test below. 0.00000099 is
// just under a microsecond, and 1e-400 is too small for a double to hold as anything but zero.
// "+5" and "0x10" are numbers in other notations, refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    ::testing::Values(
        BadArgs{"UnknownOption", {"--fast"}}, BadArgs{"WindowWithoutHeight", {"--window", "540"}},
        BadArgs{"WindowZero", {"--window", "0x960"}}, BadArgs{"WindowText", {"--window", "big"}},
        BadArgs{"SafeAreaShort", {"--safe-area", "0,0,10"}},
        BadArgs{"SafeAreaNegative", {"--safe-area", "0,0,-1,10"}},
        BadArgs{"StepZero", {"--step", "0"}}, BadArgs{"StepText", {"--step", "fast"}},
        // `wait 0.5` used to run for ever at such a step.
        BadArgs{"StepBelowAMicrosecond", {"--step", "1e-300"}},
        BadArgs{"StepJustBelowAMicrosecond", {"--step", "0.00000099"}},
        BadArgs{"StepBelowADouble", {"--step", "1e-400"}}, BadArgs{"SeedText", {"--seed", "abc"}},
        BadArgs{"SeedNegative", {"--seed", "-1"}},
        BadArgs{"SeedPastTheLargest", {"--seed", "18446744073709551616"}},
        BadArgs{"SeedHex", {"--seed", "0x10"}}, BadArgs{"SeedEmpty", {"--seed", ""}},
        BadArgs{"SeedSigned", {"--seed", "+5"}}, BadArgs{"MissingValue", {"--data-dir"}},
        BadArgs{"DataDirEmpty", {"--data-dir", ""}},
        BadArgs{"AdsTrue", {"--ads-interstitial", "true"}},
        BadArgs{"AdsCapital", {"--ads-rewarded", "Yes"}},
        BadArgs{"AudioMaybe", {"--audio", "maybe"}}, BadArgs{"AudioWithoutValue", {"--audio"}},
        BadArgs{"PrivacySignalOn", {"--privacy-signal", "on"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The width and height count only in rows that are accepted; the zeros in the refused rows are
// never compared.
struct SizeCase {
    const char* text;
    bool ok;
    int w, h;
};

class WindowSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizes, Parse) {
    const SizeCase& c = GetParam();
    // Starting at -1, a size no accepted row expects, shows up a parser that reports success
    // without filling both numbers in.
    int w = -1, h = -1;
    EXPECT_EQ(CommandLine::ParseWindowSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// A capital X separates as well as a small one, while spaces, a sign or a third number refuse the
// whole text. With no name generator the tests are numbered by position, so "1X2" is case 1;
// adding rows at the end keeps the other numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSizes,
    ::testing::Values(SizeCase{"540x960", true, 540, 960}, SizeCase{"1X2", true, 1, 2},
                      SizeCase{"540", false, 0, 0}, SizeCase{"x960", false, 0, 0},
                      SizeCase{"540x", false, 0, 0}, SizeCase{"-5x9", false, 0, 0},
                      SizeCase{"540x960x3", false, 0, 0}, SizeCase{"540 x 960", false, 0, 0}));

struct AreaCase {
    const char* text;
    bool ok;
};

// Checks only whether a text is accepted. That the four numbers reach the rectangle in the right
// order is covered by EveryOptionLandsInItsField, with 0,63,1080,2214.
class SafeAreas : public ::testing::TestWithParam<AreaCase> {};

TEST_P(SafeAreas, Parse) {
    engine::Rect r;
    EXPECT_EQ(CommandLine::ParseSafeArea(GetParam().text, r), GetParam().ok) << GetParam().text;
}

// Fractions are allowed, but there must be exactly four numbers: a trailing comma as in "0,0,1,"
// does not stand for a fourth, and a negative width is refused.
INSTANTIATE_TEST_SUITE_P(Cases, SafeAreas,
                         ::testing::Values(AreaCase{"0,63,1080,2214", true},
                                           AreaCase{"0.5,1,2,3", true}, AreaCase{"", false},
                                           AreaCase{"0,0,10", false},
                                           AreaCase{"0,0,10,10,5", false},
                                           AreaCase{"a,0,1,1", false}, AreaCase{"0,0,1,", false},
                                           AreaCase{"0,0,-1,5", false}));

// A seed is a decimal number however it is written: two runs with different texts never
// share one by the number wrapping or being read in another base.
TEST(CommandLine, SeedsAreReadAsDecimalNumbers) {
    // "010" tells decimal from octal, where it would be 8 instead of 10. The last row is the
    // largest 64-bit value, which must come through exactly.
    const struct {
        const char* text;
        uint64_t seed;
    } cases[] = {{"7", 7u}, {"010", 10u}, {"18446744073709551615", 18446744073709551615u}};
    for (const auto& c : cases) {
        const Parsed p = ParseArgs({"--seed", c.text});
        // The text is printed because the rows share one test. A refused row ends that test, so
        // the rows after it are not tried.
        ASSERT_EQ(p.outcome, CommandLine::Outcome::Run) << c.text;
        EXPECT_EQ(p.options.seed, c.seed) << c.text;
    }
}

}  // namespace
