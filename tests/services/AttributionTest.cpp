// The attribution start: the scene's key or, when it is blank, the deployment's; one
// connect per launch; and the key in no log line, not even in part, in the game nor in
// the real program.

#include <gtest/gtest.h>

#include <string>

#include "ServiceWorld.h"
#include "app/AppTestSupport.h"
#include "services/AttrivaManager.h"

namespace services_test {
namespace {

using services::AttrivaManager;

constexpr const char* kDeploymentKey = "Q7W3E9R1T5Y2U8I4O6P0A3S7D1F9G5H2";
constexpr const char* kSceneKey = "ZX8CV6BN4MM2LK0JH9GF7DS5AP3OI1UY";

// True when `text` holds any six characters in a row of `key`.
bool HoldsPartOf(const std::string& text, const std::string& key) {
    // The window slides one character at a time, so a key of 32 characters is tried as 27 pieces.
    // The bound adds to the index because subtracting from the size would wrap around for a key
    // shorter than six; such a key, or an empty one, is never found.
    constexpr size_t kPart = 6;
    for (size_t i = 0; i + kPart <= key.size(); ++i)
        if (text.find(key.substr(i, kPart)) != std::string::npos) return true;
    return false;
}

// Only the key is set; the rest of the platform information keeps its defaults.
engine::PlatformInfo WithDeploymentKey(const std::string& key) {
    engine::PlatformInfo info;
    info.deployment.attributionApiKey = key;
    return info;
}

TEST(AttributionStart, ABlankKeyInTheSceneTakesTheDeploymentsKey) {
    struct Case {
        const char* sceneKey;
        const char* used;
    };
    // Spaces, tabs and line breaks alone count as blank. A real key in the scene wins over the
    // deployment's.
    for (const Case c : {Case{"", kDeploymentKey}, Case{"   ", kDeploymentKey},
                         Case{" \t\n", kDeploymentKey}, Case{kSceneKey, kSceneKey}}) {
        SCOPED_TRACE(std::string("scene key \"") + c.sceneKey + "\"");
        const std::string sceneKey = c.sceneKey;
        ServiceWorld run(
            [sceneKey](engine::Engine& e) {
                // The key is assigned after the component has been added, so the manager must not
                // read it while it is being constructed.
                e.CreateNode("AttrivaManager").AddComponent<AttrivaManager>().APIKey = sceneKey;
            },
            WithDeploymentKey(kDeploymentKey));
        EXPECT_EQ(AttrivaManager::Instance->APIKey, c.used) << "the key used is kept in the field";
        EXPECT_EQ(run.attribution.Connects(), 1);
        EXPECT_EQ(run.attribution.ConnectedKey(), c.used);
        EXPECT_EQ(CountLines(run.log, "inside InitAttriva"), 1);
        EXPECT_EQ(CountLines(run.log, "Attriva -> connected"), 1);
        // Both keys are searched for in every case, so the one that was passed over may not be
        // logged either.
        for (const core::LogLine& line : run.log.Lines()) {
            EXPECT_FALSE(HoldsPartOf(line.text, kDeploymentKey)) << line.text;
            EXPECT_FALSE(HoldsPartOf(line.text, kSceneKey)) << line.text;
        }
    }
}

TEST(AttributionStart, ALaterCopyGivesWayAndDoesNotConnectAgain) {
    ServiceWorld run(
        [](engine::Engine& e) { e.CreateNode("AttrivaManager").AddComponent<AttrivaManager>(); },
        WithDeploymentKey(kDeploymentKey));
    AttrivaManager* first = AttrivaManager::Instance.Get();
    run.Load(1);
    run.Load(0);
    // The first manager has to survive both scene loads as the same object, with its one connect
    // still the only one.
    EXPECT_EQ(AttrivaManager::Instance.Get(), first);
    EXPECT_EQ(run.attribution.Connects(), 1);
    int nodes = 0;
    // A destroyed node may still be listed among the roots, so it is left out of the count.
    run.world->ForEachRoot(
        [&](engine::Node& root) { nodes += root.name == "AttrivaManager" && !root.IsDestroyed(); });
    EXPECT_EQ(nodes, 1);
}

TEST(AttributionStart, AKeyTheServiceWouldRefuseIsReportedWithoutBeingShown) {
    // The deployment key from above with its letters in lower case. The search for parts is
    // case-sensitive, so the log is checked against this spelling.
    const std::string refused = "q7w3e9r1t5y2u8i4o6p0a3s7d1f9g5h2";  // lower case
    for (const std::string& key : {std::string(), refused}) {
        SCOPED_TRACE("\"" + key + "\"");
        ServiceWorld run(
            [](engine::Engine& e) {
                e.CreateNode("AttrivaManager").AddComponent<AttrivaManager>();
            },
            WithDeploymentKey(key));
        // A missing or malformed key does not stop the connect from being tried; it is tried once
        // and leaves one warning.
        EXPECT_EQ(run.attribution.Connects(), 1);
        EXPECT_EQ(run.log.Count(core::LogLevel::Warning), 1);
        for (const core::LogLine& line : run.log.Lines())
            EXPECT_FALSE(HoldsPartOf(line.text, refused)) << line.text;
    }
}

// The whole program with the key in its settings file: a launch through the first
// screens and a level, with a dump, says nothing of the key anywhere.
TEST(AttributionStart, TheProgramWritesNoPartOfTheKeyToItsLogOrOutput) {
    app_test::TempDir dir;
    const std::string settings = dir.Write(
        "settings.json", std::string(R"({"attribution": {"apiKey": ")") + kDeploymentKey + "\"}}");
    const std::string script = dir.Write("script.txt",
                                         "wait 1.5\n"
                                         "tap LevelNextStart\n"
                                         "autoplay\n"
                                         "wait 3\n"
                                         "dump\n"
                                         "quit\n");
    const app_test::RunResult r = app_test::RunOrderup(
        dir,
        {"--headless", "--data-dir", dir.File("data"), "--settings", settings, "--script", script});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
    // Shows that the key really was used in this run, without which finding no trace of it would
    // prove nothing.
    EXPECT_NE(log.find("Attriva -> connected"), std::string::npos) << log;
    EXPECT_FALSE(HoldsPartOf(log, kDeploymentKey));
    // The program's standard output and error output are searched as well as its log file.
    EXPECT_FALSE(HoldsPartOf(r.out, kDeploymentKey));
    EXPECT_FALSE(HoldsPartOf(r.err, kDeploymentKey));
}

}  // namespace
}  // namespace services_test
