// The real game quitting while a server holds its requests: a telemetry server and a
// remote-settings server that take the requests and never answer. Whatever the server
// does, `quit` and SIGTERM end the game within two seconds, measured from outside on the
// test's own clock.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "net/NetTestSupport.h"

namespace {

using app_test::TempDir;
using Clock = std::chrono::steady_clock;

class QuitWithAServerThatHangs : public ::testing::Test {
  protected:
    // Starts a headless game with `script`, reporting to the hanging server and fetching
    // its remote values there.
    void Spawn(const std::string& script) {
        const std::string settings =
            dir.Write("device.json", R"({"deviceId": "0123abcd", "telemetry": {"rootUrl": ")" +
                                         server.Root() +
                                         R"(", "folder": "hang", "totalTimeoutSeconds": 60}, )"
                                         R"("remoteConfig": {"source": ")" +
                                         server.Root() + R"(hang/remote.json"}})");
        started = Clock::now();
        pid = app_test::SpawnOrderup(
            {"--headless", "--data-dir", dir.File("data"), "--settings", settings, "--script",
             dir.Write("script.txt", script), "--step", "0.0001"},
            {{}, {}, {SIGTERM}});
        ASSERT_GE(pid, 0);
    }
    // Waits for the game to end (killing it after 30 s): its exit status, and when it ended.
    int WaitForExit() {
        int raw = 0;
        while (::waitpid(pid, &raw, WNOHANG) == 0) {
            if (Clock::now() - started > std::chrono::seconds(30)) ::kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended = Clock::now();
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    bool BothRequestsHang() const {
        const std::vector<std::string> targets = server.Targets();
        bool report = false, remote = false;
        for (const std::string& t : targets) {
            report = report || t.rfind("/hang/send_unpaid_user_session_activity?", 0) == 0;
            remote = remote || t == "/hang/remote.json";
        }
        return report && remote;
    }

    TempDir dir;
    net_test::MisbehavingServer server;
    pid_t pid = 0;
    Clock::time_point started, ended;
};

TEST_F(QuitWithAServerThatHangs, SigtermEndsTheGameWithinTwoSeconds) {
    Spawn("wait 3600\nwait 3600\n");
    ASSERT_TRUE(net_test::WaitUntil([&] { return BothRequestsHang(); }, 20));
    const Clock::time_point signalled = Clock::now();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 128 + SIGTERM);
    EXPECT_LT(std::chrono::duration<double>(ended - signalled).count(), 2.0);
}

// From the start: the game quits on its script's first lines, its requests still out,
// and the whole run, start-up included, stays within the two seconds.
TEST_F(QuitWithAServerThatHangs, QuitEndsTheGameWithinTwoSeconds) {
    Spawn("wait 0.1\nquit\n");
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_LT(std::chrono::duration<double>(ended - started).count(), 2.0);
    // The report was out (the server holds it) when the game quit; the remote values'
    // request may have reached the server before it.
    const std::vector<std::string> targets = server.Targets();
    const bool reportOut = std::any_of(targets.begin(), targets.end(), [](const std::string& t) {
        return t.rfind("/hang/send_unpaid_user_session_activity?udid=0123abcd&", 0) == 0;
    });
    EXPECT_TRUE(reportOut) << ::testing::PrintToString(targets);
}

}  // namespace
