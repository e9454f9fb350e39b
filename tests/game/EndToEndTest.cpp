// Plays the real binary headless from scripts, the way a player's taps arrive, and
// checks what the game saved.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "progress/ProgressFixture.h"

namespace game_test {
namespace {

// The status is the exit code, or -1 when the program could not be started or did not exit
// normally.
struct ScriptRun {
    int status;
    std::string output;
};

// Blocks until the program ends, so its saved files can be read afterwards. Calls given the same
// dataDir continue one player's progress, and the fixed seed keeps the runs repeatable.
ScriptRun RunScript(const std::string& dataDir, const std::string& scriptFile,
                    const std::string& script) {
    progress_test::WriteFile(scriptFile, script);
    // The quotes keep paths with spaces whole, but a path must not contain a single quote itself.
    // Joining stderr to stdout lets the tests find error messages in the output.
    std::string command = std::string(ORDERUP_BINARY) + " --headless --seed 3 --data-dir '" +
                          dataDir + "' --script '" + scriptFile + "' 2>&1";
    ScriptRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    // The pipe is drained to its end before pclose, since a program blocked on a full pipe would
    // never exit.
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    // pclose returns a wait status rather than the exit code: an exit with 1 is unpacked to 1,
    // while death by a signal becomes -1.
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

nlohmann::json SavedWallet(const std::string& dataDir) {
    return nlohmann::json::parse(progress_test::ReadFile(dataDir + "/levels.json"));
}

// The dump line of a run: the last line that starts with {"scene".
nlohmann::json LastDump(const std::string& output) {
    size_t at = output.rfind("{\"scene\"");
    // With no dump the result is a null JSON value, whose looked-up fields are null too, so the
    // caller's comparisons fail instead of crashing.
    if (at == std::string::npos) return {};
    size_t end = output.find('\n', at);
    // The dump must fit on one line; if the output ends without a newline, the rest of the text is
    // taken.
    return nlohmann::json::parse(
        output.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

TEST(EndToEnd, FirstLevelWithItsTutorialThenAgainWithAMistake) {
    progress_test::TempFolder folder;
    // Both runs share this folder, so the second starts from the wallet and finished tutorial the
    // first one saved.
    std::string data = folder.File("data");

    ScriptRun first = RunScript(data, folder.File("first.txt"),
                                "# a new player: the start screen, then the guided first order\n"
                                "tap LevelNextStart\n"
                                "autoplay\n"
                                "wait 3\n"
                                "dump\n"
                                "quit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    nlohmann::json dump = LastDump(first.output);
    EXPECT_EQ(dump["scene"], 1);
    EXPECT_EQ(dump["levelOver"], true);
    EXPECT_EQ(dump["prefs"]["TUTORIAL"], 1);
    EXPECT_EQ(SavedWallet(data)["coinNumber"], 42.5) << "35 to start, 7.5 for the first level";

    ScriptRun second = RunScript(data, folder.File("second.txt"),
                                 "tap LevelNextStart\n"
                                 "autoplay 2\n"
                                 "mistake\n"
                                 "autoplay\n"
                                 "wait 3\n"
                                 "dump\n"
                                 "quit\n");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(progress_test::ReadFile(data + "/orderup.log").find("Vibrate"), std::string::npos)
        << "the mistake buzzes";
    EXPECT_EQ(LastDump(second.output)["levelOver"], true);
    nlohmann::json wallet = SavedWallet(data);
    // 42.5 from the first run plus 7.5 for the replay, mistake included; a second grant of 35
    // would make it 85.
    EXPECT_EQ(wallet["coinNumber"], 50.0) << "no second grant of the starting coins";
    EXPECT_EQ(wallet["coinAdded"], true);
    EXPECT_EQ(wallet["levelsToLoad"], nlohmann::json::array({1}));
}

TEST(EndToEnd, MistakeDuringTheTutorialFailsClearly) {
    progress_test::TempFolder folder;
    ScriptRun run = RunScript(folder.File("data"), folder.File("guided.txt"),
                              "tap LevelNextStart\n"
                              "wait 2.5\n"
                              "mistake\n"
                              "quit\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("guided.txt"), std::string::npos) << run.output;
    // The mistake stands on the script's third line, after the tap and the wait.
    EXPECT_NE(run.output.find(":3"), std::string::npos) << "names the line: " << run.output;
}

}  // namespace
}  // namespace game_test
