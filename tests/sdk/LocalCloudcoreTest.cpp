/*
 * Exercises the local package's two jobs: appending analytics events to a file as JSON lines, and
 * answering remote values that come from a file or an HTTP URL. Remote values move in stages whose
 * order matters: defaults answer first, a fetch reads the source in the background, its
 * continuation runs when the main thread's queue is drained, and only activation lets the fetched
 * values answer. The tests share a fixture holding a temporary folder, a settable clock, an HTTP
 * client, the queue and a log capture. Failures are checked from both sides, by the task's status
 * and by what the log says, and the values in force must survive them.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/NetTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/UtcClock.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/sdk/LocalCloudcore.h"
#include "storage/StorageTestSupport.h"

namespace {

using sdk::LocalCloudcore;
using sdk::LocalCloudcoreOptions;
using sdk::TaskStatus;
using storage_test::ReadFile;
using storage_test::TempFolder;
using storage_test::WriteFile;

class LocalCloudcoreTest : public ::testing::Test {
  protected:
    // The package works with the fixture's client and clock rather than its own, so a test that
    // advances the clock sees the new time in the next event. An empty source means no remote
    // values are configured, and a fetch then fails.
    LocalCloudcore Package(const std::string& source, bool cancel = false) {
        return LocalCloudcore(LocalCloudcoreOptions{data.Path(), source, cancel}, &http, clock);
    }
    // Fetches and waits (with a bound) for the continuation on the main thread.
    TaskStatus Fetch(LocalCloudcore& package) {
        // Running doubles as "no answer yet". If the wait gives up, this is what gets returned,
        // and a caller's comparison with the expected status fails too.
        TaskStatus status = TaskStatus::Running;
        sdk::Continuation handle = package.FetchAsync(std::chrono::seconds(0))
                                       .ContinueWithOnMainThread(queue, [&](const sdk::Task<>& t) {
                                           status = t.Status();
                                       });
        // The continuation runs only from Drain, on this thread, so the wait has to drain the
        // queue itself; merely sleeping would never see the status change. It writes to a local by
        // reference, so the wait must come before the return.
        EXPECT_TRUE(net_test::WaitUntil([&] {
            queue.Drain();
            return status != TaskStatus::Running;
        }));
        return status;
    }

    // Returns the full path, ready to be used as a package's source.
    std::string WriteFileIn(const std::string& name, const std::string& text) {
        WriteFile(data.Path() + "/" + name, text);
        return data.Path() + "/" + name;
    }

    // Members are destroyed in reverse order, so the folder goes last, after the client and the
    // queue. Packages are locals of the tests and are gone before any of these.
    TempFolder data;
    core::FixedUtcClock clock{1700000000};
    net::CurlHttpClient http{[] {
        net::CurlHttpOptions options;
        options.totalTimeoutSeconds = 10;
        options.exitWaitSeconds = 0.2;
        return options;
    }()};
    core::MainThreadQueue queue;
    core::LogCapture log;
};

TEST_F(LocalCloudcoreTest, EventsAreAppendedAsJsonLinesOnceCollectionIsOn) {
    LocalCloudcore package = Package("");
    package.LogEvent("before", "a", "b");  // collection is off until enabled
    package.SetAnalyticsCollectionEnabled(true);
    package.LogEvent("app_open");
    clock.Advance(5);
    package.LogEvent("level_end", {{"level_name", "3"}, {"success", "Success"}});
    // The whole file is compared, which also proves that the event logged before collection was
    // enabled left no line. The second time is the start plus the five seconds advanced:
    // 1700000000 + 5.
    EXPECT_EQ(
        ReadFile(data.Path() + "/analytics.jsonl"),
        "{\"name\":\"app_open\",\"parameters\":{},\"time\":1700000000}\n"
        "{\"name\":\"level_end\",\"parameters\":{\"level_name\":\"3\",\"success\":\"Success\"},"
        "\"time\":1700000005}\n");
}

TEST_F(LocalCloudcoreTest, AnEventsFileThatCannotBeWrittenIsReportedOnce) {
    // The parent folder "missing" is never created, so opening the file fails for both events, yet
    // only the first failure is warned about. No fetch is made here, so the HTTP client can be
    // null.
    LocalCloudcore package(LocalCloudcoreOptions{data.Path() + "/missing/folder", "", false},
                           nullptr, clock);
    package.SetAnalyticsCollectionEnabled(true);
    package.LogEvent("a");
    package.LogEvent("b");
    EXPECT_EQ(log.Count(core::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("analytics.jsonl"));
}

// The file overrides two of the three defaults and adds "Name". "RewardMultiplier" is only a
// default and must still answer after activation, so activating lays values over the defaults
// instead of replacing them.
TEST_F(LocalCloudcoreTest, ValuesFromAFileAnswerOnceActivatedOverTheDefaults) {
    const std::string file = data.Path() + "/remote.json";
    WriteFile(file, R"({"rewardedInterstitialActive": true, "GameplayTime": 45, "Name": "x y"})");
    LocalCloudcore package = Package(file);
    package.SetDefaults(
        {{"rewardedInterstitialActive", 0}, {"GameplayTime", 40}, {"RewardMultiplier", 2}});
    EXPECT_FALSE(package.GetValue("rewardedInterstitialActive").BooleanValue());
    EXPECT_EQ(package.GetValue("GameplayTime").StringValue(), "40");

    ASSERT_EQ(Fetch(package), TaskStatus::Completed);
    EXPECT_EQ(package.GetValue("GameplayTime").StringValue(), "40");  // not before activation
    EXPECT_TRUE(package.ActivateFetched());
    EXPECT_FALSE(package.ActivateFetched());  // nothing new the second time
    EXPECT_TRUE(package.GetValue("rewardedInterstitialActive").BooleanValue());
    EXPECT_EQ(package.GetValue("GameplayTime").StringValue(), "45");
    EXPECT_EQ(package.GetValue("Name").StringValue(), "x y");
    EXPECT_EQ(package.GetValue("RewardMultiplier").StringValue(), "2");
    // A key found neither in the file nor in the defaults reads as empty text, not as an error.
    EXPECT_EQ(package.GetValue("Unknown").StringValue(), "");
}

TEST_F(LocalCloudcoreTest, ASourceThatCannotServeIsAFailedFetchAndCancelCancels) {
    net_test::LoopbackServer server;
    // The body is a valid empty object, so only the 404 status can make this fetch fail.
    server.Answer(404, "{}");
    const std::string notJson = WriteFileIn("broken.json", "{\"a\": ");
    const std::string notObject = WriteFileIn("list.json", "[1, 2]");
    const std::string empty = WriteFileIn("empty.json", "");
    // The explicit length of 21 keeps the text beyond the NUL; without it the string would end
    // there and be valid JSON. The 19 characters before it take offsets 0 to 18, hence the offset
    // 19 expected below.
    const std::string withNul =
        WriteFileIn("nul.json", std::string("{\"GameplayTime\": 5}\0}", 21));
    // Six characters come before the first bracket, so column 106 is the hundredth bracket:
    // parsing stops at a depth limit long before it has gone through all 65536.
    const std::string deep = WriteFileIn("deep.json", "{\"a\": " + std::string(1u << 16, '['));
    // Leading spaces are legal JSON, so this 17 MiB file is refused for its size alone.
    const std::string huge = WriteFileIn("huge.json", std::string(17u << 20, ' ') + "{}");
    const std::string junk = WriteFileIn("junk.png", "\x89PNG\r\n\x1a\n");
    // Valid JSON syntax, but 1e999 is beyond the range of a double, whose largest value is about
    // 1.8e308.
    const std::string beyond = WriteFileIn("beyond.json", R"({"GameplayTime": 1e999})");
    const struct {
        std::string source;
        bool cancel;
        TaskStatus status;
        std::string mentioned;  // in a line of the log
    } cases[] = {
        {"", false, TaskStatus::Faulted, "remoteConfig.source"},
        {data.Path() + "/absent.json", false, TaskStatus::Faulted, "absent.json"},
        {notJson, false, TaskStatus::Faulted, "broken.json"},
        {notObject, false, TaskStatus::Faulted, "list.json"},
        {empty, false, TaskStatus::Faulted, "empty.json: parse error at line 1, column 1"},
        {withNul, false, TaskStatus::Faulted, "nul.json: a NUL byte at offset 19"},
        {deep, false, TaskStatus::Faulted, "deep.json: parse error at line 1, column 106"},
        {huge, false, TaskStatus::Faulted, "huge.json: larger than 1048576 bytes"},
        {junk, false, TaskStatus::Faulted, "junk.png: parse error at line 1, column 1"},
        {beyond, false, TaskStatus::Faulted,
         "beyond.json: number overflow parsing '1e999' at GameplayTime"},
        {server.Root() + "remote.json", false, TaskStatus::Faulted, "404"},
        {net_test::RefusingRoot() + "remote.json", false, TaskStatus::Faulted, "(ConnectFailure)"},
        {server.Root() + "remote.json", true, TaskStatus::Canceled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The capture is shared by all cases; without clearing it, a line from an earlier case
        // could satisfy this one's check.
        log.Clear();
        LocalCloudcore package = Package(c.source, c.cancel);
        package.SetDefaults({{"GameplayTime", 40}});
        EXPECT_EQ(Fetch(package), c.status);
        // A failed or cancelled fetch leaves nothing to activate, so the default of 40 keeps
        // answering.
        EXPECT_FALSE(package.ActivateFetched());
        EXPECT_EQ(package.GetValue("GameplayTime").StringValue(), "40");
        if (!c.mentioned.empty()) {
            EXPECT_TRUE(log.Contains(c.mentioned));
        }
    }
}

TEST(RemoteValues, AByteOrderMarkIsSkippedAndTheLastOfAKeyGivenTwiceCounts) {
    LocalCloudcore::Values values;
    std::string problem;
    ASSERT_TRUE(LocalCloudcore::ParseValues(
        "\xEF\xBB\xBF{\"GameplayTime\": 30, \"GameplayTime\": 45, \"Big\": 1e300}", values,
        problem))
        << problem;
    // Values are kept as text whatever their JSON type, so the number 45 is compared as a string.
    EXPECT_EQ(values.at("GameplayTime"), "45");
    // A number beyond an int stays text here; the reader that wants an int refuses it.
    EXPECT_EQ(values.at("Big"), "1e+300");
}

TEST_F(LocalCloudcoreTest, ValuesFromAnHttpUrlArriveThroughTheHttpClient) {
    net_test::LoopbackServer server;
    server.Answer(200, R"({"RewardMultiplier": 3})");
    LocalCloudcore package = Package(server.Root() + "config/remote.json");
    ASSERT_EQ(Fetch(package), TaskStatus::Completed);
    EXPECT_TRUE(package.ActivateFetched());
    EXPECT_EQ(package.GetValue("RewardMultiplier").StringValue(), "3");
    // The server sees the path of the source URL unchanged, asked for once.
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/config/remote.json"});
}

// Only whole words count, in the letter cases tried here: "truthy" is not true, and neither is
// "2", so this is not a test for a nonzero number.
TEST(ConfigValue, ReadsAsABool) {
    for (const char* yes : {"true", "True", "1", "yes", "ON"})
        EXPECT_TRUE(sdk::ConfigValue{yes}.BooleanValue()) << yes;
    for (const char* no : {"false", "0", "", "2", "truthy"})
        EXPECT_FALSE(sdk::ConfigValue{no}.BooleanValue()) << no;
}

}  // namespace

namespace {

using net_test::MisbehavingServer;

// Remote values from a server that misbehaves: each is one failed fetch with one warning
// naming the URL (and the limit, for an answer too large), and the values activated
// before stay; redirects are followed up to three, never from https to http.
TEST_F(LocalCloudcoreTest, AServerThatMisbehavesIsOneFailedFetchAndTheLastGoodValuesStay) {
    MisbehavingServer server;
    // 52428800 bytes is fifty times the limit of 1048576. The two redirect cases sit on either
    // side of their limit: three are followed, a fourth fails the fetch.
    const struct {
        std::string path;
        TaskStatus status;
        std::string mentioned;
    } cases[] = {
        {"endless", TaskStatus::Faulted, "is larger than 1048576 bytes"},
        {"huge/52428800", TaskStatus::Faulted, "is larger than 1048576 bytes"},
        {"redirect/4", TaskStatus::Faulted, "more than 3 redirects"},
        {"redirect/3", TaskStatus::Completed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Good values the first time, the misbehaviour the next.
        LocalCloudcore package = Package(server.Root() + "first-good/" + c.path);
        package.SetDefaults({{"RewardMultiplier", 2}, {"GameplayTime", 40}});
        ASSERT_EQ(Fetch(package), TaskStatus::Completed);
        ASSERT_TRUE(package.ActivateFetched());
        // Leaves only the second fetch's lines to be counted.
        log.Clear();
        EXPECT_EQ(Fetch(package), c.status);
        EXPECT_EQ(package.ActivateFetched(), c.status == TaskStatus::Completed);
        // 3 came with the first, good fetch and replaced the default of 2; 40 is a default the
        // server did not override. Neither may fall back or vanish when the second fetch fails.
        EXPECT_EQ(package.GetValue("RewardMultiplier").StringValue(), "3");
        EXPECT_EQ(package.GetValue("GameplayTime").StringValue(), "40");
        if (c.status == TaskStatus::Completed) {
            EXPECT_EQ(log.Count(core::LogLevel::Warning), 0);
            continue;
        }
        EXPECT_EQ(log.Count(core::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(server.Root() + "first-good/" + c.path));
        EXPECT_TRUE(log.Contains(c.mentioned));
    }
}

// A file source is read and parsed on a thread of the package's own: the fetch returns
// before the file is read, and the values arrive through the task as from a server.
TEST_F(LocalCloudcoreTest, AFileSourceIsReadOffTheMainThread) {
    // The filler makes parsing slow yet stays within the size limit: the loop stops at most 10
    // characters past 1048576 - 64, and the ending adds 3, leaving at least 51 to spare. The final
    // 0 follows the last comma, keeping the array valid.
    std::string text = "{\"GameplayTime\": 45, \"Filler\": [";
    while (text.size() < (1u << 20) - 64) text += "123456789, ";
    text += "0]}";
    const std::string file = WriteFileIn("remote.json", text);
    LocalCloudcore package = Package(file);
    sdk::Task<> task = package.FetchAsync(std::chrono::seconds(0));
    // Reading and parsing a megabyte takes milliseconds: the fetch did not wait for them.
    EXPECT_FALSE(task.HasEnded());
    // This is a second fetch on the same package, begun while the first may still be running; it
    // must complete all the same.
    ASSERT_EQ(Fetch(package), TaskStatus::Completed);
    EXPECT_TRUE(package.ActivateFetched());
    EXPECT_EQ(package.GetValue("GameplayTime").StringValue(), "45");
}

TEST_F(LocalCloudcoreTest, APackageThatGoesStopsItsReadOrParseStillGoing) {
    MisbehavingServer server;
    std::string text = "{\"Filler\": [";
    while (text.size() < (1u << 20) - 64) text += "123456789, ";
    text += "0]}";
    const std::string file = WriteFileIn("remote.json", text);
    // The file covers a read or parse in progress, the URL a request that gets no answer.
    for (const std::string& source : {file, server.Root() + "hang"}) {
        SCOPED_TRACE(source);
        // The package lives only inside the lambda, so its destructor has run by the time the task
        // is looked at. The task outlives it and must remain usable.
        sdk::Task<> task = [&] {
            LocalCloudcore package = Package(source);
            return package.FetchAsync(std::chrono::seconds(0));
        }();
        // Gone: what it was reading is not reported as a failure of the source.
        EXPECT_NE(task.Status(), TaskStatus::Faulted);
        EXPECT_EQ(log.Count(core::LogLevel::Warning), 0);
    }
}

}  // namespace
