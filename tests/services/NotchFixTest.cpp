// Safe-area fitting: the anchors and the line for the 1080 x 2340 example, a screen
// without cut-outs, a safe area that changes while running, the panels of every scene,
// and --safe-area on the real program.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ServiceWorld.h"
#include "app/AppTestSupport.h"
#include "game/GameFixture.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "services/NotchFix.h"

namespace services_test {
namespace {

using engine::Vec2;
using services::NotchFix;

const engine::ScreenInfo kNotched{1080, 2340, {0, 63, 1080, 2214}};
constexpr const char* kNotchedLine =
    "New safe area applied to Panel: x=0, y=63, w=1080, h=2214 on full extents w=1080, h=2340";

void ExpectAnchors(const engine::RectTransform& rect, Vec2 min, Vec2 max) {
    EXPECT_NEAR(rect.anchorMin.x, min.x, 1e-6);
    EXPECT_NEAR(rect.anchorMin.y, min.y, 1e-6);
    EXPECT_NEAR(rect.anchorMax.x, max.x, 1e-6);
    EXPECT_NEAR(rect.anchorMax.y, max.y, 1e-6);
}

// A screen canvas with one full-screen panel that fits itself.
void PanelScene(engine::Engine& e) {
    engine::Node& canvas = e.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>();
    engine::Node& panel = canvas.AddChild("Panel");
    panel.AddComponent<engine::RectTransform>().Stretch();
    panel.AddComponent<NotchFix>();
}

engine::PlatformInfo OnScreen(const engine::ScreenInfo& screen) {
    engine::PlatformInfo info;
    info.screen = screen;
    return info;
}

engine::RectTransform& Panel(ServiceWorld& run) {
    return *run.world->Find("Panel")->rectTransform();
}

TEST(SafeArea, TheNotchedExampleAnchorsThePanelBetweenItsBars) {
    ServiceWorld run(PanelScene, OnScreen(kNotched));
    ExpectAnchors(Panel(run), {0, 0.026923f}, {1, 0.973077f});
    EXPECT_EQ(CountLines(run.log, kNotchedLine), 1);
    run.Wait(1);
    EXPECT_EQ(CountLines(run.log, kNotchedLine), 1) << "an unchanged safe area is applied once";
}

TEST(SafeArea, AScreenWithoutCutOutsSpansThePanelOverItAll) {
    ServiceWorld run(PanelScene, OnScreen({1080, 1920, {0, 0, 1080, 1920}}));
    run.Wait(1);
    ExpectAnchors(Panel(run), {0, 0}, {1, 1});
    EXPECT_EQ(
        CountLines(
            run.log,
            "New safe area applied to Panel: x=0, y=0, w=1080, h=1920 on full extents w=1080, "
            "h=1920"),
        1);
}

TEST(SafeArea, AChangeWhileRunningIsAppliedOnTheNextFrameAndLoggedOnce) {
    ServiceWorld run(PanelScene, OnScreen(kNotched));
    // The phone turned: the notch is now on the left.
    run.world->Device().SetScreen({2340, 1080, {81.5f, 0, 2176.5f, 1080}});
    run.Wait(kFrame);
    ExpectAnchors(Panel(run), {81.5f / 2340, 0}, {2258.0f / 2340, 1});
    const std::string turned =
        "New safe area applied to Panel: x=81.5, y=0, w=2176.5, h=1080 on full extents w=2340, "
        "h=1080";
    EXPECT_EQ(CountLines(run.log, turned), 1);

    // Nothing is written while the safe area stays as it is.
    Panel(run).SetAnchors({0.2f, 0.2f}, {0.8f, 0.8f});
    run.Wait(1);
    ExpectAnchors(Panel(run), {0.2f, 0.2f}, {0.8f, 0.8f});
    EXPECT_EQ(CountLines(run.log, turned), 1);
}

// Every scene's full-screen panels, active or not, follow the screen.
TEST(SafeArea, ThePanelsOfEveryScreenFitTheSafeArea) {
    core::LogCapture log;
    progress_test::TempFolder data;
    game_test::GameRun game(data.Path());
    for (int scene = 0; scene <= 8; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        if (scene > 0) game.Load(scene);
        game.World().Device().SetScreen(kNotched);
        game.Wait(2 * game_test::kFrame);
        std::vector<NotchFix*> fits;
        game.World().ForEachRoot([&](engine::Node& root) { root.GetComponentsInChildren(fits); });
        // The bars along the screen's edges, and the rating window's two cards.
        std::vector<std::string> expected{"BottomSafeArea", "SafeArea", "SafeArea", "TopSafeArea"};
        // The start screen's shops: the ingredient shop, its help and the upgrade shop.
        if (scene == 0) expected.insert(expected.begin() + 1, 3, "SafeArea");
        std::vector<std::string> names;
        for (NotchFix* fit : fits) {
            names.push_back(fit->node().name);
            // Panels not shown yet fit themselves when they first open.
            fit->node().SetActive(true);
            fit->node().Parent()->SetActive(true);
        }
        game.Wait(game_test::kFrame);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
        for (NotchFix* fit : fits) ExpectAnchors(*fit->Panel, {0, 0.026923f}, {1, 0.973077f});
        game.World().Device().SetScreen({1080, 1920, {0, 0, 1080, 1920}});
        game.Wait(game_test::kFrame);
        for (NotchFix* fit : fits) ExpectAnchors(*fit->Panel, {0, 0}, {1, 1});
    }
}

// The level's bars fit themselves when the level opens.
TEST(SafeArea, TheSafeAreaOnTheCommandLineReachesThePanels) {
    app_test::TempDir dir;
    const std::string script =
        dir.Write("script.txt", "tap LevelNextStart\nautoplay\nwait 3\nquit\n");
    const app_test::RunResult r = app_test::RunOrderup(
        dir, {"--headless", "--window", "1080x2340", "--safe-area", "0,63,1080,2214", "--data-dir",
              dir.File("data"), "--script", script});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
    for (const char* bar : {"TopSafeArea", "BottomSafeArea"})
        EXPECT_NE(log.find(std::string("New safe area applied to ") + bar +
                           ": x=0, y=63, w=1080, h=2214 on full extents w=1080, h=2340"),
                  std::string::npos)
            << bar << "\n"
            << log;
}

}  // namespace
}  // namespace services_test
