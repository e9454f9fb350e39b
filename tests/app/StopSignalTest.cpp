// The real game asked to stop by a signal, as the system does at shutdown, Ctrl-C does in
// a terminal and a closed terminal does with SIGHUP: it stops between two frames with
// 128 plus the signal's number, and the log file ends with the line that says why.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "AppTestSupport.h"

namespace {

using app_test::TempDir;

struct Stopped {
    bool exited = false;  // false: the signal killed the game outright
    int status = -1;
    std::string log;
};

// Starts a headless game whose script prints one dump and then waits for hours of game
// time, sends `signals` one after the other once the dump is out (the game is in its
// wait then), and waits for the game to end. `ignoredAtStart` is ignored by the game from
// its start, as `nohup` does for SIGHUP; every other stop signal starts as the default.
Stopped SignalTheGame(const TempDir& dir, const std::vector<int>& signals, int ignoredAtStart) {
    const std::string script = dir.Write("script.txt", "dump\nwait 3600\nwait 3600\n");
    const std::string data = dir.File("data");
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    app_test::SpawnedStreams streams{{{pipeFds[1], STDOUT_FILENO}}, {pipeFds[0]}, {}};
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        if (s != ignoredAtStart) streams.defaultSignals.push_back(s);
    void (*previous)(int) = ignoredAtStart ? std::signal(ignoredAtStart, SIG_IGN) : SIG_DFL;
    const pid_t pid = app_test::SpawnOrderup(
        {"--headless", "--data-dir", data, "--script", script, "--step", "0.0001"}, streams);
    if (ignoredAtStart) std::signal(ignoredAtStart, previous);
    ::close(pipeFds[1]);
    Stopped result;
    if (pid < 0) {
        ::close(pipeFds[0]);
        return result;
    }
    FILE* out = ::fdopen(pipeFds[0], "r");
    char* line = nullptr;
    size_t capacity = 0;
    bool dumped = false;
    while (!dumped && ::getline(&line, &capacity, out) > 0) dumped = line[0] == '{';
    EXPECT_TRUE(dumped) << "the game ended before its dump";
    for (const int s : signals) ::kill(pid, s);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    std::free(line);
    std::fclose(out);
    result.exited = WIFEXITED(raw);
    result.status = result.exited ? WEXITSTATUS(raw) : -1;
    result.log = app_test::ReadFile(data + "/orderup.log");
    return result;
}

struct SignalCase {
    const char* name;
    std::vector<int> sent;
    int ignoredAtStart;
    int stoppedBy;
    const char* logLine;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopSignal, EndsTheGameBetweenFramesWithTheSignalsStatusAndALogLine) {
    const SignalCase& c = GetParam();
    TempDir dir;
    const Stopped s = SignalTheGame(dir, c.sent, c.ignoredAtStart);
    ASSERT_TRUE(s.exited) << "the signal killed the game before it could stop";
    EXPECT_EQ(s.status, 128 + c.stoppedBy);
    const std::string last = "stopped by " + std::string(c.logLine) +
                             ": the progress is saved as it was at the last change\n";
    ASSERT_GE(s.log.size(), last.size()) << s.log;
    EXPECT_EQ(s.log.substr(s.log.size() - last.size()), last) << s.log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopSignal,
    ::testing::Values(SignalCase{"Terminate", {SIGTERM}, 0, SIGTERM, "SIGTERM"},
                      SignalCase{"Interrupt", {SIGINT}, 0, SIGINT, "SIGINT"},
                      SignalCase{"HangUp", {SIGHUP}, 0, SIGHUP, "SIGHUP"},
                      // Under nohup the hang-up is not for the game; what follows still is.
                      SignalCase{
                          "HangUpIgnoredAtStart", {SIGHUP, SIGTERM}, SIGHUP, SIGTERM, "SIGTERM"}),
    [](const ::testing::TestParamInfo<SignalCase>& c) { return std::string(c.param.name); });

// `orderup ... | head -1`: the reader is gone before the first dump. The game used to die of
// SIGPIPE without a line in its log.
TEST(ClosedOutput, IsSaidOnceInTheLogAndTheGamePlaysOn) {
    TempDir dir;
    const std::string script =
        dir.Write("script.txt", "dump\ntap LevelNextStart\nwait 1\ndump\nquit\n");
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    ::close(output[0]);  // nobody reads
    // As a shell starts it: SIGPIPE at its default, whatever the test runner does with it.
    const pid_t pid =
        app_test::SpawnOrderup({"--headless", "--data-dir", dir.File("data"), "--script", script},
                               {{{output[1], STDOUT_FILENO}}, {}, {SIGPIPE}});
    ::close(output[1]);
    ASSERT_GE(pid, 0);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
    const std::string said = "the standard output is closed";
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_EQ(log.find(said), log.rfind(said)) << "said once\n" << log;
    EXPECT_NE(log.find("script.txt:1: the standard output is closed"), std::string::npos) << log;
}

// A script read from a pipe whose writer never writes (a `<(...)` of a command that hangs):
// without SA_RESTART the stop signal ends the read, and the game with it.
TEST(StopSignalWhileBlocked, EndsAReadOfASilentScriptPipe) {
    TempDir dir;
    int script[2];
    ASSERT_EQ(::pipe(script), 0);
    const pid_t pid = app_test::SpawnOrderup(
        {"--headless", "--data-dir", dir.File("data"), "--script", "/dev/fd/3"},
        {{{script[0], 3}}, {script[1]}, {SIGTERM}});
    ::close(script[0]);
    ASSERT_GE(pid, 0);

    // The write end stays open here, silent: the game waits in its read of the pipe.
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    bool waiting = false;
    for (int tries = 0; tries < 3000 && !waiting; ++tries) {
        waiting = app_test::ReadFile(wchan).find("pipe") != std::string::npos;
        if (!waiting) ::usleep(10000);
    }
    EXPECT_TRUE(waiting) << "the game never waited on the pipe";
    ::kill(pid, SIGTERM);
    // Were the read to go on after the signal, closing the pipe ends it anyway; the
    // script then reads as empty and the game exits 0.
    ::usleep(200000);
    ::close(script[1]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
    const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
    EXPECT_NE(log.find("stopped by SIGTERM while the script /dev/fd/3 was read"), std::string::npos)
        << log;
}

}  // namespace
