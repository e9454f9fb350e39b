/*
 * Sends telemetry reports through a real HTTP client to servers on the loopback address and checks
 * what went out on the wire and what was written in return. A launch wires a client and a root URL
 * into the game, the test sets the stored preferences and device texts a report draws on, and the
 * report is then sent by hand through the Networking singleton. Sending returns before the answer
 * arrives, so a test waits until nothing is in flight before it reads the server's record or the
 * lines an answer leaves. Answers of any status end in a log line, while failed connections and
 * unreadable replies end in text on the standard output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/NetTestSupport.h"
#include "platform/net/CurlHttpClient.h"
#include "progress/PrefKeys.h"
#include "services/Networking.h"
#include "services/ServicesTestSupport.h"

namespace {

using net_test::LoopbackServer;
using net_test::WaitUntil;
using progress::PrefKeys;
using services::Networking;
using services_test::Devices;
using services_test::kStart;

// Inside data, -lanternix- parts a name from its value and -itiw- parts one pair from the next.
// The event's own value is the seconds since the session began plus one: 1700000000 - 1700000000 +
// 1 = 1 for WelcomeOkTap.
constexpr const char* kWorkedExample =
    "/name/"
    "send_unpaid_user_session_activity?udid=0123abcd&numberOfSessionPlayed=1&data=Session_Start_"
    "Time-"
    "lanternix-1700000000-itiw-Last_Played-lanternix-1700000000-itiw-WelcomeOkTap-lanternix-1-itiw-"
    "userLevel-"
    "lanternix-0-itiw-User_Coins-lanternix-0-itiw-User_Foods-lanternix-0-itiw-User_Bucks-lanternix-"
    "0-itiw-User_"
    "DomainId-lanternix-1-itiw-currentAppVersion-lanternix-1.0-itiw-AdsImpression-lanternix-0";

// Reports sent by hand to a real server on the loopback address.
class TelemetryTest : public ::testing::Test {
  protected:
    // Sets the two preferences a session report depends on: the session number, which decides
    // whether it is sent, and the start time, from which the event's value is counted. The start
    // is a string of whole seconds.
    void Session(int n, const std::string& start) {
        devices.prefs.SetInt(PrefKeys::kNumberOfSessionPlayed, n);
        devices.prefs.SetString(PrefKeys::kSessionStartTimeStamp, start);
    }
    // ASSERT_TRUE needs a function returning void, and its failure leaves this helper but not the
    // calling test, which goes on to its own checks.
    void WaitForAnswers() {
        ASSERT_TRUE(WaitUntil([&] { return http.InFlight() == 0; }));
    }
    // The caller must keep the returned launch in a local. It then lasts through the test body and
    // is gone before the fixture's client and server are.
    std::unique_ptr<services_test::Launch> Start(const std::string& root) {
        return devices.Start(&http, nullptr, root);
    }

    // Members are destroyed in reverse order, so the client goes first, while the server it talks
    // to and the devices still exist.
    Devices devices;
    LoopbackServer server;
    net::CurlHttpClient http{services_test::QuickHttp()};
};

// Comparing the whole list of targets pins the field order and the encoding, and also that one
// request went out and no second one.
TEST_F(TelemetryTest, TheSessionReportOfTheWorkedExampleGoesOutByteForByte) {
    auto launch = Start(server.Root());
    Session(1, "1700000000");
    Networking::getInstance().sendUserActivity("WelcomeOkTap");
    WaitForAnswers();
    EXPECT_EQ(server.Targets(), std::vector<std::string>{kWorkedExample});
    EXPECT_EQ(devices.Lines("data send ------------------------->>>>>1"), 1);
    EXPECT_EQ(devices.Lines("Link hit is successfull"), 1);
}

// The sixth report is tried while the fifth may be out or already answered, so the count in flight
// is checked as at most one, not exactly one.
TEST_F(TelemetryTest, FiveSessionsAreReportedAndTheSixthIsNot) {
    auto launch = Start(server.Root());
    // 1700000000 - 1699999990 + 1 = 11, the value expected in both the URL and the log line.
    Session(5, "1699999990");  // began ten seconds ago: eleven by the report's count
    Networking::getInstance().sendUserActivity("GameStart");
    // This start would give a count of 1, so a sixth report that slipped through would log a line
    // different from the fifth's 11.
    Session(6, "1700000000");
    Networking::getInstance().sendUserActivity("GameStart");
    // Nothing of the sixth was even queued.
    EXPECT_LE(http.InFlight(), 1u);
    WaitForAnswers();
    const std::vector<std::string> targets = server.Targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_NE(targets[0].find("numberOfSessionPlayed=5&"), std::string::npos) << targets[0];
    EXPECT_NE(targets[0].find("-itiw-GameStart-lanternix-11-itiw-"), std::string::npos)
        << targets[0];
    EXPECT_EQ(devices.Lines("data send ------------------------->>>>>11"), 1);
    // The line ending in 11 contains this text, so the zero relies on Lines matching whole lines,
    // not parts of them.
    EXPECT_EQ(devices.Lines("data send ------------------------->>>>>1"), 0);
}

// Status 404 has a line of its own, NotFound, while the line reading 404 stands for the other
// unsuccessful statuses tried here, 500 and 302.
TEST_F(TelemetryTest, EachAnswerLogsItsLine) {
    const struct {
        int status;
        const char* line;
    } cases[] = {{200, "Link hit is successfull"}, {404, "NotFound"}, {500, "404"}, {302, "404"}};
    auto launch = Start(server.Root());
    Session(1, "1700000000");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // One launch serves all four cases, so the log is emptied to make each count belong to its
        // own case.
        devices.log.Clear();
        server.Answer(c.status);
        Networking::getInstance().sendUserActivity("GameStart");
        WaitForAnswers();
        EXPECT_EQ(devices.Lines(c.line), 1);
        // The line just expected is skipped and the other two must be absent. The comparison goes
        // through std::string because two const char pointers would compare by address.
        for (const char* other : {"Link hit is successfull", "NotFound", "404"})
            if (std::string(other) != c.line) {
                EXPECT_EQ(devices.Lines(other), 0) << other;
            }
    }
}

TEST_F(TelemetryTest, TheOtherReportsCarryTheirFieldsInOrder) {
    devices.device.model = "Pixel 7";
    devices.device.operatingSystem = "Android 14";
    devices.device.processorType = "ARM64";
    auto launch = Start(server.Root());
    devices.prefs.SetString(PrefKeys::kFristTimePlayedDateStr, "1690000000");
    devices.prefs.SetInt(PrefKeys::kNumberOfSessionPlayed, 3);
    devices.prefs.SetInt(PrefKeys::kTotalGameCount, 12);
    devices.prefs.SetInt(PrefKeys::kTotalCoinsCount, 250);
    Networking::getInstance().sendUnPaidUserCurrentStatus();
    // The arguments land as Attempt=3, Win=1, Loose=2 and c2=top10, with Loose written before Win
    // in the URL. The game count of 12 fills both Battle_Id and User_Level.
    Networking::getInstance().send_unpaid_user_battle_status(3, 1, 2, "top 10");
    WaitForAnswers();
    std::vector<std::string> targets = server.Targets();
    // After sorting, the battle report comes first, since the names first differ at b against c.
    std::sort(targets.begin(), targets.end());  // two requests in flight at once
    EXPECT_EQ(
        targets,
        (std::vector<std::string>{
            "/name/"
            "send_unpaid_user_battle_status?udid=0123abcd&Battle_Id=12&Attempt=3&Loose=2&Win=1&"
            "Total_Sessions=3&User_Bucks=0&User_Coins=250&User_Energy=0&User_Foods=0&User_Level=12&"
            "c1="
            "1.0&c2=top10&c3=&c4=&c5=&c6=&c7=&c8=&c9=ARM64&Domain_Id=1",
            "/name/send_unpaid_user_current_status?udid=0123abcd&Play_Start_Date=1690000000&Last_"
            "Played=1700000000&Total_Sessions=3&Last_Purchase_Time=0&Last_Purchase_Item=0&Last_"
            "Purchase_Price=0&User_Level=12&User_Coins=250&User_Foods=0&User_Bucks=0&User_Energy=0&"
            "Country=0&Language=English&Currency=0&c1=0&c2=0&c3=0&c4=0&c5=Pixel7&c6=Android14&c7=1."
            "0&"
            "c8=0&c9=ARM64&domain_id=1",
        }));
    EXPECT_EQ(devices.Lines("data send"), 2);
}

// Left raw, the & would end c5 early, the # would cut off the rest of the query, and the + would
// be decoded as a space.
TEST_F(TelemetryTest, DeviceTextsThatWouldBreakTheQueryReachTheServerAsTheyStand) {
    devices.device.model = "Pixel 7 & Co";
    devices.device.operatingSystem = "Android=14?#";
    devices.device.processorType = "ARM 100%+";
    auto launch = Start(server.Root());
    Networking::getInstance().sendUnPaidUserCurrentStatus();
    WaitForAnswers();
    ASSERT_EQ(server.Parameters().size(), 1u);
    const httplib::Params fields = server.Parameters()[0];
    EXPECT_EQ(fields.size(), 25u);  // udid and the report's 24, none split or lost
    auto field = [&](const std::string& name) {
        auto it = fields.find(name);
        return it == fields.end() ? std::string("(absent)") : it->second;
    };
    EXPECT_EQ(field("c5"), "Pixel7&Co");  // spaces removed, the rest as it is
    EXPECT_EQ(field("c6"), "Android=14?#");
    EXPECT_EQ(field("c9"), "ARM100%+");
    // This is the report's last field, so its arrival shows that nothing after the awkward values
    // was cut off.
    EXPECT_EQ(field("domain_id"), "1");
    EXPECT_NE(server.Targets()[0].find("&c5=Pixel7%26Co&c6=Android%3D14%3F%23&"),
              std::string::npos);
}

// The root is a live server and session 1 is within the limit of five, so the identifier alone
// holds both reports back.
TEST_F(TelemetryTest, NothingIsSentForTheIdentifierZero) {
    devices.device.uniqueIdentifier = "0";
    auto launch = Start(server.Root());
    Session(1, "1700000000");
    Networking::getInstance().sendUserActivity("WelcomeOkTap");
    Networking::getInstance().sendUnPaidUserCurrentStatus();
    EXPECT_EQ(http.InFlight(), 0u);
}

// Two different reports are tried, yet the line is expected once, not once for each.
TEST_F(TelemetryTest, WithoutARootUrlNothingIsSentAndOneLineSaysSo) {
    auto launch = Start("");
    Session(1, "1700000000");
    Networking::getInstance().sendUserActivity("WelcomeOkTap");
    Networking::getInstance().sendUnPaidUserCurrentStatus();
    EXPECT_EQ(http.InFlight(), 0u);
    EXPECT_EQ(
        devices.Lines(
            "Networking -> no telemetry root URL is set (telemetry.rootUrl): reports are not sent"),
        1);
}

TEST_F(TelemetryTest, TheBaseUrlIsTheRootThenTheFolder) {
    // Dropping the trailing slash gives the second case, which must still yield /name/. With an
    // empty folder the path must be / and not a double slash.
    std::string root = server.Root();
    root.pop_back();
    const struct {
        std::string root, folder, path;
    } cases[] = {
        {server.Root(), "name", "/name/"}, {root, "name", "/name/"}, {server.Root(), "", "/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root + " " + c.folder);
        auto launch = devices.Start(&http, nullptr, c.root, c.folder);
        Networking::getInstance().sendUnPaidUserCurrentStatus();
        WaitForAnswers();
        // The server outlives the launches and its targets pile up over the cases, so the newest
        // is at the back. An rfind from position 0 that returns 0 means "starts with".
        EXPECT_EQ(server.Targets().back().rfind(c.path + "send_unpaid_user_current_status?", 0), 0u)
            << server.Targets().back();
    }
}

// A server that never answers and one that refuses: the report returns at once, the
// game keeps running, and the failure ends in its three lines on the standard output.
TEST_F(TelemetryTest, AServerThatFailsLeavesTheGameRunningAndEndsInTheFailureLines) {
    net_test::SilentServer silent;
    const struct {
        std::string root;
        const char* status;
    } cases[] = {{silent.Root(), "Timeout"}, {net_test::RefusingRoot(), "ConnectFailure"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        services_test::CoutCapture out;
        // Declared before the launch that uses it, so the launch is destroyed first in each round.
        net::CurlHttpClient quick(services_test::QuickHttp(0.3));
        auto launch = devices.Start(&quick, nullptr, c.root);
        Session(1, "1700000000");
        Networking::getInstance().sendUserActivity("WelcomeOkTap");
        // Checked before any waiting: this line belongs to the sending and does not depend on an
        // answer.
        EXPECT_EQ(devices.Lines("data send ------------------------->>>>>1"), 1);
        launch->world->Advance(0.5);  // frames go on while the request is out
        ASSERT_TRUE(WaitUntil([&] { return quick.InFlight() == 0; }));
        const std::string text = out.Text();
        EXPECT_EQ(text.rfind("\n Exception raised!\n\nMessage:", 0), 0u) << text;
        // The opening and this ending are compared exactly, while the message between them is left
        // open.
        const std::string tail = std::string("\n\nStatus:") + c.status + "\n";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
        // A failure without any answer must not be logged like an answer with a bad status.
        EXPECT_EQ(devices.Lines("404"), 0);
        devices.log.Clear();
    }
}

}  // namespace

namespace {

// Whatever the device and the deployment hold, every value reaches the server as it was,
// each percent-encoded in the request line (spaces in the data text still removed).
TEST_F(TelemetryTest, EveryValueInTheUrlIsPercentEncodedAndArrivesAsItWas) {
    // The identifier and the folder keep their spaces, which travel as %20, while the model and
    // processor texts lose theirs before encoding: "<Pixel 7>" arrives as "<Pixel7>".
    devices.device.uniqueIdentifier = "ab c";
    devices.device.model = "<Pixel 7>\"^`{|}\\";
    // Each UTF-8 byte is encoded separately, giving %C3%A9 for one letter. The t may follow the
    // escape directly because it is not a hex digit, which would be read as part of it.
    devices.device.processorType = "ARM64 \xC3\xA9t\xC3\xA9";  // UTF-8 "été"
    auto launch = devices.Start(&http, nullptr, server.Root(), "my folder");
    Networking::getInstance().sendUnPaidUserCurrentStatus();
    WaitForAnswers();
    ASSERT_EQ(server.Targets().size(), 1u);
    const std::string target = server.Targets()[0];
    EXPECT_EQ(target.rfind("/my%20folder/send_unpaid_user_current_status?udid=ab%20c&", 0), 0u)
        << target;
    EXPECT_NE(target.find("&c5=%3CPixel7%3E%22%5E%60%7B%7C%7D%5C&"), std::string::npos) << target;
    EXPECT_NE(target.find("&c9=ARM64%C3%A9t%C3%A9&"), std::string::npos) << target;
    const httplib::Params fields = server.Parameters()[0];
    EXPECT_EQ(fields.find("udid")->second, "ab c");
    EXPECT_EQ(fields.find("c5")->second, "<Pixel7>\"^`{|}\\");
    EXPECT_EQ(fields.find("c9")->second, "ARM64\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(devices.Lines("Link hit is successfull"), 1);
}

// The answer's body is never read: a server that streams without end or answers huge
// still gets its "Link hit is successfull" at once, and costs the game nothing.
TEST_F(TelemetryTest, AnAnswerWithoutEndIsNotReadAndLogsItsLineAtOnce) {
    net_test::MisbehavingServer misbehaving;
    // The folder becomes the request path, which is how each case picks the server's behaviour.
    for (const char* folder : {"endless", "huge/52428800"}) {
        SCOPED_TRACE(folder);
        devices.log.Clear();
        auto launch = devices.Start(&http, nullptr, misbehaving.Root(), folder);
        Session(1, "1700000000");
        Networking::getInstance().sendUserActivity("WelcomeOkTap");
        WaitForAnswers();
        EXPECT_EQ(devices.Lines("Link hit is successfull"), 1);
    }
    // The bound is 16777216, under a third of the number in the huge path. It is not zero because
    // socket buffers take in some bytes even when nobody reads them.
    EXPECT_LT(misbehaving.BytesSent(), 16u << 20);
}

// A junk answer or a reset is named for what it is in the failure lines.
TEST_F(TelemetryTest, AJunkAnswerOrAResetEndsInTheFailureLinesNamingWhatHappened) {
    // The first reply is not an HTTP status line, the second is a connection reset without a
    // reply, and each must give its own status name.
    const struct {
        std::string reply;
        bool reset;
        const char* status;
    } cases[] = {{"junk\r\n", false, "ServerProtocolViolation"}, {"", true, "ReceiveFailure"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        net_test::RawServer raw(c.reply, c.reset);
        services_test::CoutCapture out;
        auto launch = Start(raw.Root());
        Session(1, "1700000000");
        Networking::getInstance().sendUserActivity("WelcomeOkTap");
        WaitForAnswers();
        const std::string text = out.Text();
        const std::string tail = std::string("\n\nStatus:") + c.status + "\n";
        ASSERT_GE(text.size(), tail.size()) << text;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
        // One request line shows that the failed report was not sent again, and its start shows
        // that the request itself was well formed.
        ASSERT_EQ(raw.RequestLines().size(), 1u);
        EXPECT_EQ(raw.RequestLines()[0].rfind("GET /name/send_unpaid_user_session_activity?udid="
                                              "0123abcd&numberOfSessionPlayed=1&",
                                              0),
                  0u)
            << raw.RequestLines()[0];
    }
}

}  // namespace
